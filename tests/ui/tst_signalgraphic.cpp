// The trace view drawn offscreen at a known scale: where the grid lines and the trace land in
// pixels, the sweep, the pending-sample cap, hidden lanes, freezing and the ruler overlay.
#include "ui/trace/signalgraphic.h"
#include "ui/trace/tracegeometry.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

const QRgb kFirstChannel = 0x115599;

QVector<QVector<float>> sine(int channels, int samples, double rate, double hz, double microvolts)
{
    QVector<QVector<float>> block(channels, QVector<float>(samples));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            block[c][i] = float(microvolts * std::sin(2 * M_PI * hz * i / rate));
    return block;
}

// Columns and rows that hold a pixel of exactly this colour.
QRect extentOf(const QImage& image, QRgb colour)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == colour)
                r |= QRect(x, y, 1, 1);
    return r;
}

QRgb rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xffffff;
}

} // namespace

class TestSignalGraphic : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void gridLinesStandWhereTheScalePutsThem();
    void oneSecondSineSpansTheScale();
    void widgetShowsTheTrace();
    void sweepWrapsAtTheRightEdge();
    void pendingSamplesAreCapped();
    void hiddenChannelIsNotDrawn();
    void frozenViewKeepsItsPicture();
    void rulerIsDrawnWhileDragging();
    void annotationMarksTheSweep();
    void visibleSecondsFollowTheScale();

private:
    SignalGraphic* m_view = nullptr;
};

void TestSignalGraphic::init()
{
    m_view = new SignalGraphic;
    m_view->resize(800, 400);
    m_view->setPixelsPerCentimetre(40.0); // 25 mm/s: a second is 100 px
    m_view->setXScale(25.0);
    m_view->setYScale(10.0); // 100 uV per centimetre
    m_view->setAntialiasing(false);
    m_view->setRawGraphicMode(false);
    m_view->setChannels({"A"});
    m_view->setSamplingRate(250.0);
}

void TestSignalGraphic::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void TestSignalGraphic::gridLinesStandWhereTheScalePutsThem()
{
    const QImage image = m_view->composedImage();
    QCOMPARE(image.size(), QSize(800, 400));
    // Centimetre lines every 40 px, one-second lines every 100 px, white between.
    QCOMPARE(rgb(image, 440, 5), QRgb(0xe0e0e0));
    QCOMPARE(rgb(image, 520, 5), QRgb(0xe0e0e0));
    QCOMPARE(rgb(image, 500, 5), QRgb(0xb9b9b9));
    QCOMPARE(rgb(image, 300, 5), QRgb(0xb9b9b9));
    QCOMPARE(rgb(image, 430, 5), QRgb(0xffffff));
    QCOMPARE(rgb(image, 430, 40), QRgb(0xe0e0e0)); // horizontal centimetre line
    QCOMPARE(rgb(image, 430, 30), QRgb(0xffffff));
    // The half-centimetre line is dashed: some of its pixels are grid, some are paper.
    int dash = 0, gap = 0;
    for (int y = 1; y < 39; ++y)
        (rgb(image, 460, y) == 0xe0e0e0 ? dash : gap)++;
    QVERIFY(dash > 5 && gap > 5);
    // The lane tick on the snapped baseline (400 / 1.5 × 0.75 = 200, on a quarter centimetre).
    QCOMPARE(m_view->baselines(), QVector<double>{200.0});
    QCOMPARE(rgb(image, 3, 200), QRgb(0x333333));
}

void TestSignalGraphic::oneSecondSineSpansTheScale()
{
    m_view->addData(sine(1, 250, 250.0, 5.0, 100.0));
    m_view->drawPending();
    const QRect trace = extentOf(m_view->composedImage(), kFirstChannel);
    QVERIFY(!trace.isEmpty());
    // One second at 25 mm/s is 2.5 cm = 100 px; 100 uV at 10 uV/mm is one centimetre = 40 px.
    QVERIFY2(trace.left() <= 1 && qAbs(trace.right() - 100) <= 1, qPrintable(QString::number(trace.right())));
    QVERIFY2(qAbs(trace.top() - 160) <= 1 && qAbs(trace.bottom() - 240) <= 1,
             qPrintable(QStringLiteral("%1..%2").arg(trace.top()).arg(trace.bottom())));
    QVERIFY(qAbs(m_view->sweepPosition() - 100.0) < 1e-6);
    // The cursor stands just ahead of the sweep.
    const QRect cursor = extentOf(m_view->composedImage(), 0x00ccff);
    QVERIFY(cursor.left() >= 101 && cursor.right() <= 102);
    QCOMPARE(cursor.height(), 400);
}

void TestSignalGraphic::widgetShowsTheTrace()
{
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    m_view->addData(sine(1, 250, 250.0, 5.0, 100.0));
    // No explicit drawing: the paint timer coalesces and draws.
    QTRY_VERIFY(m_view->framesDrawn() > 0);
    const QImage shown = m_view->grab().toImage();
    QVERIFY(!extentOf(shown, kFirstChannel).isEmpty());
    QCOMPARE(rgb(shown, 440, 5), QRgb(0xe0e0e0));
}

void TestSignalGraphic::sweepWrapsAtTheRightEdge()
{
    for (int s = 0; s < 8; ++s) {
        m_view->addData(sine(1, 250, 250.0, 1.0, 100.0));
        m_view->drawPending();
    }
    QVERIFY(qAbs(m_view->sweepPosition() - 800.0) < 1e-6 || m_view->sweepPosition() < 1.0);
    // Half a second of silence: drawn from the left edge over the old trace.
    m_view->addData(QVector<QVector<float>>{QVector<float>(125, 0.0f)});
    m_view->drawPending();
    QVERIFY2(m_view->sweepPosition() < 51.0, qPrintable(QString::number(m_view->sweepPosition())));
    const QImage image = m_view->composedImage();
    QRect overwritten;
    QRect kept;
    for (int y = 0; y < 400; ++y) {
        if (y == 200)
            continue; // the flat new trace
        for (int x = 2; x < 45; ++x)
            if (rgb(image, x, y) == kFirstChannel)
                overwritten |= QRect(x, y, 1, 1);
        for (int x = 60; x < 90; ++x)
            if (rgb(image, x, y) == kFirstChannel)
                kept |= QRect(x, y, 1, 1);
    }
    QVERIFY(overwritten.isEmpty()); // the old sine was erased where the sweep passed
    QVERIFY(!kept.isEmpty());       // and is still there beyond the cursor
}

void TestSignalGraphic::pendingSamplesAreCapped()
{
    const int screen = m_view->samplesPerScreen();
    QCOMPARE(screen, 2000); // 800 px / 0.4 px per sample
    m_view->addData(sine(1, 3 * screen, 250.0, 1.0, 50.0));
    QCOMPARE(m_view->pendingCount(0), 2 * screen);
    // More than a screen pending: only the newest screen is drawn, from the left edge.
    m_view->drawPending();
    QCOMPARE(m_view->pendingCount(0), 0);
    QVERIFY(m_view->sweepPosition() < 1.0 || qAbs(m_view->sweepPosition() - 800.0) < 1e-6);
}

void TestSignalGraphic::hiddenChannelIsNotDrawn()
{
    m_view->setChannels({"A", "B"});
    m_view->setVisibleChannels({"B"});
    QCOMPARE(m_view->baselines().size(), 1);
    m_view->addData(sine(2, 250, 250.0, 5.0, 100.0));
    m_view->drawPending();
    const QImage image = m_view->composedImage();
    QVERIFY(extentOf(image, kFirstChannel).isEmpty());
    QVERIFY(!extentOf(image, 0x119999).isEmpty()); // "B" keeps its own colour
}

void TestSignalGraphic::frozenViewKeepsItsPicture()
{
    m_view->addData(sine(1, 250, 250.0, 5.0, 100.0));
    m_view->drawPending();
    const QImage before = m_view->composedImage();
    m_view->setFrozen(true);
    m_view->addData(sine(1, 250, 250.0, 5.0, 100.0));
    m_view->drawPending();
    QCOMPARE(m_view->composedImage(), before);
    m_view->setFrozen(false);
    // The samples that came while frozen were drawn all the same.
    QVERIFY(extentOf(m_view->composedImage(), kFirstChannel).right() > 150);
}

void TestSignalGraphic::rulerIsDrawnWhileDragging()
{
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QTest::mousePress(m_view, Qt::LeftButton, {}, QPoint(200, 100));
    // QTest's own move carries no button state on every platform; say it as the window would.
    QMouseEvent move(QEvent::MouseMove, QPointF(250, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view, &move);
    QTRY_VERIFY(!extentOf(m_view->composedImage(), 0xff3300).isEmpty());
    QTest::mouseRelease(m_view, Qt::LeftButton, {}, QPoint(250, 100));
    QTRY_VERIFY(extentOf(m_view->composedImage(), 0xff3300).isEmpty());
}

void TestSignalGraphic::annotationMarksTheSweep()
{
    m_view->addData(sine(1, 250, 250.0, 5.0, 10.0));
    m_view->drawPending();
    m_view->addAnnotation("E");
    const QImage image = m_view->composedImage();
    // A two-pixel line at x - 2 = 98.
    QCOMPARE(rgb(image, 98, 300), QRgb(0xcc3300));
    // At a recorded time: 3 s at 25 mm/s is 300 px.
    m_view->addAnnotation("R", 3000);
    QCOMPARE(rgb(m_view->composedImage(), 298, 300), QRgb(0xcc3300));
}

void TestSignalGraphic::visibleSecondsFollowTheScale()
{
    QSignalSpy seconds(m_view, &SignalGraphic::visibleSecondsChanged);
    m_view->setXScale(50.0);
    QCOMPARE(seconds.count(), 1);
    QCOMPARE(seconds.first().first().toDouble(), 4.0); // 800 px / 200 px per second
    QCOMPARE(m_view->samplesPerScreen(), 1000);
}

QTEST_MAIN(TestSignalGraphic)
#include "tst_signalgraphic.moc"
