// The window as a user sees it on a real X server (Xvfb, 1600x1000 at 96 dpi): the device page
// with the signal generator running in an engine thread of its own, as the application runs it,
// and every page saved as a screenshot (the test's artefacts, also the README's pictures). The
// traces must really have been drawn where the sweep has passed.
#include "app/talvimarkappcommon.h"
#include "app/window/devicedatapanel.h"
#include "app/window/pageabout.h"
#include "app/window/pagedevice.h"
#include "app/window/pagequillarbor.h"
#include "app/window/pagesettings.h"
#include "app/window/pageviewrecord.h"
#include "app/window/talvimarkmainmenu.h"
#include "app/window/talvimarkmainwindow.h"
#include "core/deredocore.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"
#include "ui/plots/channelstatusview.h"
#include "ui/plots/rhythmbarsview.h"
#include "ui/trace/signalgraphic.h"
#include "ui/trace/signalviewerwidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QWebEngineView>

#include <cmath>
#include <memory>

namespace {
QString screenshotDir()
{
    const QString dir =
        qEnvironmentVariable("TALVIMARK_SCREENSHOT_DIR", QDir::temp().filePath("talvimark-screenshots"));
    QDir().mkpath(dir);
    return dir;
}

void save(QWidget* widget, const QString& name)
{
    QCoreApplication::processEvents();
    const QString path = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
    QVERIFY2(widget->grab().save(path), qPrintable(path));
    qInfo("screenshot %s", qPrintable(path));
}

double sum(const QVector<double>& values)
{
    double total = 0;
    for (double v : values)
        total += v;
    return total;
}

// Columns (from..to) in which some pixel of a differs from b.
int differingColumns(const QImage& a, const QImage& b, int from, int to)
{
    int columns = 0;
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < a.height(); ++y) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}
} // namespace

class TestWindowScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "run under xvfb-run with QT_QPA_PLATFORM=xcb");
        // A stand-in for the command server's record viewer: every request gets one small page.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    const QList<QByteArray> words = request.split(' ');
                    if (words.size() > 1)
                        m_requested << words.at(1);
                    const QByteArray body = "<html><head><title>Record viewer stand-in</title></head>"
                                            "<body><h1>Records</h1></body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_settings = std::make_unique<TalvimarkSettings>(m_dir.filePath(QStringLiteral("Settings.xml")));
        m_settings->setLanguage(BaseTalvimarkSettings::en_US);
        m_settings->setRecordLabels(QStringLiteral("Eyes closed\nEyes open\nBlink"));
        m_virtual =
            std::make_unique<VirtualDevicesSettings>(m_dir.filePath(QStringLiteral("VirtualDevices.xml")));
        m_virtual->setIsEnabled(true);
        m_virtual->setGeneratorChannelNames(QStringLiteral("Fp1,Fp2,F3,F4,C3,C4,O1,O2"));
        m_virtual->setGeneratorSamplingRate(250);
        m_virtual->setSignalType(GeneratorTypes::DoubleSine);
        m_virtual->setGeneratorAmplitude(40.0f);

        // Like the application: the engine in a thread of its own.
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("C1"));
        m_thread->start();
        m_engine = new DeredoCore;
        m_engine->setVirtualDeviceSettings(m_virtual.get());
        m_engine->setDataFolder(m_dir.path() + QLatin1Char('/'));
        m_engine->setEngineName(QStringLiteral("C1"));
        m_engine->moveToThread(m_thread);
        // What the application model does when a device starts: spectra and the two indices.
        DeredoCore* engine = m_engine;
        connect(m_engine, &DeredoCore::deviceStarted, m_engine, [engine] {
            engine->startSpectrumCalculation(4.0f, 0.2f, 50.0f);
            engine->startMetaIndexMetering(DeredoCore::Meditation, QStringLiteral("O1,O2"), 10, 30, 0, 45, 5,
                                           80, 2000, 1000, 100, 16, true);
            engine->startMetaIndexMetering(DeredoCore::Concentration, QStringLiteral("F3,F4,Fp1,Fp2"), 10, 30,
                                           0, 45, 5, 80, 2000, 1000, 100, 16, true);
        });

        WindowContext context;
        context.settings = m_settings.get();
        context.virtualDevices = m_virtual.get();
        context.engines << m_engine;
        context.apiPort = m_server.serverPort();
        m_window = std::make_unique<TalvimarkMainWindow>(context);
        m_window->resize(1440, 900);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The records page loads the viewer from the local server, in the language in effect.
    void recordsPageLoadsViewer()
    {
        QVERIFY(!m_window->pageViewRecord()->hasWebView()); // nothing started before it is shown
        m_window->menu()->button(m_window->pageViewRecord())->click();
        QWebEngineView* view = m_window->pageViewRecord()->webView();
        QVERIFY(view);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Record viewer stand-in"), 60000);
        QCOMPARE(m_requested.value(0), QByteArray("/edf/index.html"));
        QVERIFY(view->url().fragment().contains(QLatin1String("lang=")));
        save(m_window.get(), QStringLiteral("records"));
        m_window->menu()->button(m_window->pageDevice())->click();
    }

    void cleanupTestCase()
    {
        if (!m_thread) // initTestCase failed before the engine was made
            return;
        DeredoCore* engine = m_engine;
        QMetaObject::invokeMethod(
            engine, [engine] { engine->stopDevice(); }, Qt::BlockingQueuedConnection);
        m_window.reset();
        QMetaObject::invokeMethod(
            engine, [engine] { delete engine; }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }

    // The generator found, started from the page, and drawn by the trace view.
    void devicePageWithGenerator()
    {
        PageDevice* page = m_window->pageDevice();
        save(m_window.get(), QStringLiteral("device-idle"));
        page->startSearch();
        QTRY_VERIFY(page->foundList()->count() > 0);
        int row = -1;
        for (int i = 0; i < page->foundList()->count(); ++i)
            if (page->foundList()->item(i)->text().contains(QLatin1String("Generator")))
                row = i;
        QVERIFY(row >= 0);
        page->startFoundDevice(row);
        QTRY_VERIFY(m_engine->isDeviceStarted());
        QElapsedTimer running;
        running.start();

        SignalGraphic* graphic = page->dataPanel(0)->signalViewer()->graphic();
        QTRY_COMPARE(graphic->channels().size(), 8);
        // Let the sweep cross a third of the view, and a spectrum frame or two arrive.
        QTRY_VERIFY_WITH_TIMEOUT(graphic->sweepPosition() > graphic->width() / 3.0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(sum(page->dataPanel(0)->rhythmBars()->shares()) > 0.5, 30000);
        QTRY_VERIFY(page->statusLabel()->text().contains(QLatin1String("GeneratorDevice")));
        save(m_window.get(), QStringLiteral("device"));

        const QImage drawn = graphic->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int swept = int(graphic->sweepPosition());
        const bool wrapped = running.elapsed() / 1000.0 > graphic->visibleSeconds() * 0.9;
        graphic->clear(); // the grid alone
        const QImage grid = graphic->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(drawn.size(), grid.size());
        // Every column the sweep has passed carries trace pixels (8 sines of 40 µV); the columns
        // ahead of it are blank apart from the grid.
        const int from = 4;
        const int to = swept - 4;
        QVERIFY(to - from > 100);
        const int columns = differingColumns(drawn, grid, from, to);
        QVERIFY2(columns >= (to - from) * 9 / 10,
                 qPrintable(QStringLiteral("%1 of %2 swept columns drawn").arg(columns).arg(to - from)));
        checkSecondLines(grid, graphic);
        if (wrapped)
            return; // the sweep may have started over: nothing is ahead of it any more
        const int aheadFrom = qMin(swept + 40, grid.width());
        const int ahead = differingColumns(drawn, grid, aheadFrom, grid.width());
        QVERIFY2(ahead <= (grid.width() - aheadFrom) / 10,
                 qPrintable(QStringLiteral("%1 columns ahead").arg(ahead)));
    }

    // The one-second lines of the grid stand where the scale puts them: at k seconds x k mm/s on
    // the screen's centimetre (Xvfb derives its physical DPI from a whole number of millimetres:
    // 95.96 for 96). Each is the darkest column of its second.
    void checkSecondLines(const QImage& grid, SignalGraphic* graphic)
    {
        const double dpi = graphic->screen()->physicalDotsPerInch();
        const double pixelsPerCm = (dpi < 50.0 || dpi == 96.0 ? 96.0 : dpi) / 2.54;
        QVERIFY2(
            qAbs(graphic->pixelsPerCentimetre() - pixelsPerCm) < 0.01,
            qPrintable(QStringLiteral("%1 px/cm at %2 dpi").arg(graphic->pixelsPerCentimetre()).arg(dpi)));
        const double pixelsPerSecond = m_settings->getVisualXSeconds() / 10.0 * pixelsPerCm;
        auto darkness = [&grid](int x) {
            qint64 sum = 0;
            for (int y = 0; y < grid.height(); ++y)
                sum += 255 - qGray(grid.pixel(x, y));
            return sum;
        };
        int checked = 0;
        for (int k = 1; (k + 1) * pixelsPerSecond < grid.width(); ++k) {
            const int x = int(std::lround(k * pixelsPerSecond));
            int darkest = x - 3;
            for (int c = x - 3; c <= x + 3; ++c)
                if (darkness(c) > darkness(darkest))
                    darkest = c;
            QVERIFY2(
                qAbs(darkest - x) <= 1,
                qPrintable(QStringLiteral("second %1: line at %2, expected %3").arg(k).arg(darkest).arg(x)));
            for (int c = int(x + 0.1 * pixelsPerSecond); c < int(x + 0.9 * pixelsPerSecond); ++c)
                QVERIFY2(
                    darkness(c) < darkness(darkest),
                    qPrintable(QStringLiteral("column %1 as dark as the line at %2").arg(c).arg(darkest)));
            ++checked;
        }
        QVERIFY(checked >= 3);
    }

    void tabsAndPages()
    {
        PageDevice* page = m_window->pageDevice();
        DeviceDataPanel* panel = page->dataPanel(0);
        const QStringList tabs{"Signal quality", "Spectrum", "Rhythms", "Meditation"};
        for (const QString& tab : tabs) {
            QVERIFY(panel->showTab(tab));
            QTest::qWait(300); // a spectrum frame for the views that just became visible
            save(m_window.get(),
                 QStringLiteral("device-") + tab.toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
        }
        QVERIFY(panel->showTab(QStringLiteral("Signals")));
        const QList<std::pair<Page*, QString>> pages{{m_window->pageQuillarbor(), QStringLiteral("play")},
                                                     {m_window->pageSettings(), QStringLiteral("settings")},
                                                     {m_window->pageAbout(), QStringLiteral("about")}};
        for (const auto& item : pages) {
            m_window->menu()->button(item.first)->click();
            QCOMPARE(m_window->currentPage(), item.first);
            save(m_window.get(), item.second);
        }
        m_window->menu()->button(page)->click();
    }

private:
    QTemporaryDir m_dir;
    QTcpServer m_server;
    QList<QByteArray> m_requested;
    std::unique_ptr<TalvimarkSettings> m_settings;
    std::unique_ptr<VirtualDevicesSettings> m_virtual;
    QThread* m_thread = nullptr;
    DeredoCore* m_engine = nullptr;
    std::unique_ptr<TalvimarkMainWindow> m_window;
};

int main(int argc, char** argv)
{
    // Qt WebEngine shares OpenGL contexts with the widgets; it must be said before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TalvimarkAppCommon::registerFonts(); // the faces and the style sheet, as the program starts
    TestWindowScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowscreens.moc"
