// The mental-state panel against a real Portal living in a worker thread, as it does beside an
// engine: state rows follow the recordings on disk, recording progress, training progress and
// result, the live state, and the calls posted into the portal's thread.
#include "core/recognition/portal.h"
#include "files/edfwriter.h"
#include "ui/mentalstate/mentalstatepanel.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <random>

namespace {

constexpr int Channels = 4;
constexpr int Rate = 125;
constexpr int Block = 25; // 200 ms

} // namespace

class TestMentalStatePanel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::mt19937 m_gen{5};
    QThread m_engineThread;
    Portal* m_portal = nullptr;

    // A sine at hz on every channel (random phase per channel) plus white noise: 10 Hz and
    // 22 Hz recordings are told apart by their spectra.
    QVector<QVector<float>> signal(double seconds, double hz, double amplitude = 20)
    {
        std::normal_distribution<double> noise(0, 8);
        std::uniform_real_distribution<double> phase(0, 2 * M_PI);
        const int n = int(std::lround(seconds * Rate));
        QVector<QVector<float>> out(Channels, QVector<float>(n));
        for (int c = 0; c < Channels; ++c) {
            const double p = phase(m_gen);
            for (int i = 0; i < n; ++i)
                out[c][i] = float(amplitude * std::sin(2 * M_PI * hz * i / Rate + p) + noise(m_gen));
        }
        return out;
    }

    // Posts the recording block by block into the portal's thread, as the engine's signal does.
    void feed(const QVector<QVector<float>>& data)
    {
        Portal* portal = m_portal;
        for (int from = 0; from + Block <= data.first().size(); from += Block) {
            QVector<QVector<float>> part(data.size());
            for (int c = 0; c < data.size(); ++c)
                part[c] = data[c].mid(from, Block);
            QMetaObject::invokeMethod(
                portal, [portal, part] { portal->addFilteredBlock(part); }, Qt::QueuedConnection);
        }
    }

    // Runs fn in the portal's thread and waits for it.
    template <typename F> void inPortalThread(F fn)
    {
        QMetaObject::invokeMethod(m_portal, fn, Qt::BlockingQueuedConnection);
    }

    Portal::Status status() { return m_portal->status(); }

    QString folder() const { return m_dir.filePath(QStringLiteral("states")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_engineThread.start();
    }

    void init()
    {
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        m_portal = new Portal;
        m_portal->moveToThread(&m_engineThread);
        const QString f = folder();
        Portal* portal = m_portal;
        inPortalThread([portal, f] {
            portal->setFolder(f);
            portal->setMaxStates(2);
            portal->setDeviceFormat(Channels, Rate);
        });
    }

    void cleanup()
    {
        Portal* portal = m_portal;
        inPortalThread([portal] { delete portal; });
        m_portal = nullptr;
    }

    void cleanupTestCase()
    {
        m_engineThread.quit();
        m_engineThread.wait();
    }

    // Record button, progress while recording, the row turning "Recorded" when the file is on
    // disk, and Erase removing it again.
    void recordsAndErasesStates()
    {
        MentalStatePanel panel(m_portal);
        QCOMPARE(panel.stateRowCount(), 2);
        QCOMPARE(panel.recordedLabel(1)->text(), QStringLiteral("Not recorded"));
        QVERIFY(!panel.eraseButton(1)->isEnabled());
        QVERIFY(!panel.trainButton()->isEnabled());
        QVERIFY(!panel.stopButton()->isEnabled());
        QVERIFY(panel.messagesLabel()->text().contains("At least 2 states are required for recognition"));

        panel.recordButton(1)->click();
        QTRY_COMPARE(status().state, Portal::Recording);
        QTRY_VERIFY(!panel.recordButton(2)->isEnabled());
        QVERIFY(panel.stopButton()->isEnabled());

        // Half of the 10 s: the row's bar stands at half.
        const QVector<QVector<float>> alpha = signal(10, 10);
        QVector<QVector<float>> first(Channels), second(Channels);
        for (int c = 0; c < Channels; ++c) {
            first[c] = alpha[c].mid(0, 5 * Rate);
            second[c] = alpha[c].mid(5 * Rate);
        }
        feed(first);
        QTRY_COMPARE(panel.recordingBar(1)->value(), 50);
        QVERIFY(panel.recordingBar(1)->isVisibleTo(&panel));
        QVERIFY(!panel.recordingBar(2)->isVisibleTo(&panel));
        QCOMPARE(panel.recordedLabel(1)->text(), QStringLiteral("Recording..."));
        QCOMPARE(panel.stageLabel()->text(), QStringLiteral("Recording: 5.0 of 10 s"));

        feed(second);
        const QString file1 = QDir(folder()).filePath("1.edf");
        QTRY_COMPARE(panel.recordedLabel(1)->text(), QStringLiteral("Recorded"));
        QVERIFY(QFileInfo::exists(file1));
        QVERIFY(!panel.recordingBar(1)->isVisibleTo(&panel));
        QCOMPARE(panel.recordedLabel(2)->text(), QStringLiteral("Not recorded"));
        QVERIFY(panel.eraseButton(1)->isEnabled());
        QVERIFY(panel.recordButton(2)->isEnabled());
        QVERIFY(!panel.trainButton()->isEnabled()); // one state is not a training set

        panel.recordButton(2)->click();
        QTRY_COMPARE(status().state, Portal::Recording);
        feed(signal(10, 22));
        QTRY_COMPARE(panel.recordedLabel(2)->text(), QStringLiteral("Recorded"));
        QTRY_VERIFY(panel.trainButton()->isEnabled());
        QVERIFY(panel.messagesLabel()->text().isEmpty());

        panel.eraseButton(1)->click();
        QTRY_COMPARE(panel.recordedLabel(1)->text(), QStringLiteral("Not recorded"));
        QVERIFY(!QFileInfo::exists(file1));
        QVERIFY(!panel.trainButton()->isEnabled());
        QVERIFY(!panel.eraseButton(1)->isEnabled());
        QVERIFY(panel.messagesLabel()->text().contains("At least 2 states are required for recognition"));
    }

    // A recording cut short by Stop leaves no file and says so.
    void stoppedRecordingLeavesNoFile()
    {
        MentalStatePanel panel(m_portal);
        panel.recordButton(2)->click();
        QTRY_COMPARE(status().state, Portal::Recording);
        feed(signal(3, 10));
        QTRY_VERIFY(panel.recordingBar(2)->value() > 0);
        panel.stopButton()->click();
        QTRY_COMPARE(status().state, Portal::NotRecognizing);
        QTRY_COMPARE(panel.recordedLabel(2)->text(), QStringLiteral("Not recorded"));
        QVERIFY(!QFileInfo::exists(QDir(folder()).filePath("2.edf")));
        QVERIFY(panel.recordButton(2)->isEnabled());
    }

    // Train: the bar follows the portal's progress to 100, the result and the rates of the
    // validation appear, then the live state names the state whose signal is fed. Stop ends it.
    void trainsAndShowsLiveState()
    {
        MentalStatePanel panel(m_portal);
        // Training files written beside the panel (12 s: the recording path is the test above);
        // the portal examines the set again, and the rows follow.
        for (int state : {1, 2}) {
            EDFWriter writer(QDir(folder()).filePath(QStringLiteral("%1.edf").arg(state)), Channels, Rate,
                             {});
            QVERIFY(writer.open());
            QVERIFY(writer.writeData(signal(12, state == 1 ? 10 : 22)));
            QVERIFY(writer.close());
        }
        Portal* portal = m_portal;
        QMetaObject::invokeMethod(
            portal, [portal] { portal->validateTrainingSet(); }, Qt::QueuedConnection);
        QTRY_COMPARE(panel.recordedLabel(2)->text(), QStringLiteral("Recorded"));
        QTRY_VERIFY(panel.trainButton()->isEnabled());

        // What the bar shows each time the portal reports progress (the panel is connected
        // first, so it has already handled the report).
        QVector<int> shown, reported;
        QVariantMap rates;
        bool accepted = false, finished = false;
        connect(m_portal, &Portal::trainingProgress, &panel, [&](const QString&, int percent) {
            reported << percent;
            shown << panel.trainingBar()->value();
        });
        connect(m_portal, &Portal::trainingFinished, &panel,
                [&](bool ok, const QVariantMap& r, const QString&) {
                    accepted = ok;
                    rates = r;
                    finished = true;
                });
        panel.trainButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(finished, 120000);
        QVERIFY(!reported.isEmpty());
        QCOMPARE(shown, reported);
        QVERIFY(reported.contains(50));
        QVERIFY2(accepted, qPrintable(panel.messagesLabel()->text()));
        QCOMPARE(panel.trainingBar()->value(), 100);
        QCOMPARE(panel.resultLabel()->text(), QStringLiteral("Training accepted"));

        const QStringList lines = panel.ratesLabel()->text().split('\n');
        QCOMPARE(lines.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const long percent = std::lround(rates.value(QStringLiteral("rate_%1").arg(i)).toDouble() * 100);
            QVERIFY(percent >= 70);
            QCOMPARE(lines[i], QStringLiteral("State %1: %2 % recognised").arg(i + 1).arg(percent));
        }
        QTRY_COMPARE(status().state, Portal::Recognizing);
        QTRY_VERIFY(panel.stopButton()->isEnabled());

        feed(signal(6, 22));
        QTRY_COMPARE(panel.liveStateLabel()->text(), QStringLiteral("State 2"));
        feed(signal(6, 10));
        QTRY_COMPARE(panel.liveStateLabel()->text(), QStringLiteral("State 1"));
        QCOMPARE(status().lastState, 1);

        panel.stopButton()->click();
        QTRY_COMPARE(panel.liveStateLabel()->text(), QStringLiteral("Not recognising"));
        QCOMPARE(status().state, Portal::NotRecognizing);
        QVERIFY(!panel.stopButton()->isEnabled());
    }

    // Two recordings of the same noise cannot be told apart: the panel says the training was
    // refused, with the portal's reason, shows the low rate, and does not claim to recognise.
    void refusedTrainingIsShown()
    {
        MentalStatePanel panel(m_portal);
        for (int state : {1, 2}) {
            EDFWriter writer(QDir(folder()).filePath(QStringLiteral("%1.edf").arg(state)), Channels, Rate,
                             {});
            QVERIFY(writer.open());
            QVERIFY(writer.writeData(signal(30, 12, 0)));
            QVERIFY(writer.close());
        }
        Portal* portal = m_portal;
        QMetaObject::invokeMethod(
            portal, [portal] { portal->validateTrainingSet(); }, Qt::QueuedConnection);
        QTRY_VERIFY(panel.trainButton()->isEnabled());
        bool finished = false;
        connect(m_portal, &Portal::trainingFinished, &panel, [&] { finished = true; });
        panel.trainButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(finished, 120000);
        QTRY_COMPARE(status().state, Portal::NotRecognizing);
        QVERIFY2(panel.resultLabel()->text().startsWith(
                     "Training refused: The states could not be told apart well enough"),
                 qPrintable(panel.resultLabel()->text()));
        QVERIFY(
            panel.ratesLabel()->text().contains(QRegularExpression("State [12]: [0-6]?[0-9] % recognised")));
        QCOMPARE(panel.liveStateLabel()->text(), QStringLiteral("Not recognising"));
        QVERIFY(!panel.stopButton()->isEnabled());
        QVERIFY(panel.trainButton()->isEnabled()); // the user may record again and retry
    }

    // Rates belong to the trained states in ascending order, not to row positions.
    void ratesNameTheirStates_data()
    {
        QTest::addColumn<QVariantMap>("rates");
        QTest::addColumn<QVector<int>>("states");
        QTest::addColumn<QString>("text");
        QTest::newRow("states 1 and 2")
            << QVariantMap{{"rate_0", 0.955}, {"rate_1", 0.7}} << QVector<int>{1, 2}
            << "State 1: 96 % recognised\nState 2: 70 % recognised";
        QTest::newRow("states 2 and 3") << QVariantMap{{"rate_0", 0.5}, {"rate_1", 1.0}} << QVector<int>{2, 3}
                                        << "State 2: 50 % recognised\nState 3: 100 % recognised";
        QTest::newRow("states unknown")
            << QVariantMap{{"rate_0", 0.25}} << QVector<int>{} << "State 1: 25 % recognised";
        QTest::newRow("no validation") << QVariantMap{} << QVector<int>{1, 2} << "";
    }
    void ratesNameTheirStates()
    {
        QFETCH(QVariantMap, rates);
        QFETCH(QVector<int>, states);
        QFETCH(QString, text);
        QCOMPARE(MentalStatePanel::ratesText(rates, states), text);
    }

    // Without a portal (a slot without an engine) the panel is inert, not a crash.
    void withoutPortal()
    {
        MentalStatePanel panel(nullptr);
        QVERIFY(!panel.isEnabled());
        QCOMPARE(panel.stateRowCount(), 0);
        QVERIFY(!panel.recordButton(1));
    }
};

QTEST_MAIN(TestMentalStatePanel)
#include "tst_mentalstatepanel.moc"
