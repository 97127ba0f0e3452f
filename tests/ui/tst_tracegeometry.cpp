// The trace view's arithmetic against values worked out by hand from its physical scale: a
// centimetre of the grid is dpi / 2.54 pixels, a second is (mm/s) / 10 centimetres, a microvolt
// is 1 / (10 × µV/mm) centimetres.
#include "ui/trace/tracegeometry.h"
#include "ui/trace/updatetimer.h"

#include <QSignalSpy>
#include <QtTest>

class TestTraceGeometry : public QObject
{
    Q_OBJECT
private slots:
    void pixelsPerCentimetre_data();
    void pixelsPerCentimetre();
    void sweepAt30mmPerSecond();
    void oneSecondSineAt25mmPerSecond();
    void microvoltScale_data();
    void microvoltScale();
    void laneBaselinesSnapToQuarterCentimetres();
    void secondLines();
    void texts_data();
    void texts();
    void rulerReadings_data();
    void rulerReadings();
    void rulerBoxStaysOnScreen();
    void channelColours();
    void updateTimerCoalesces();
};

// Expected results: 120 and 51 dpi pass through as dpi / 2.54 with no fallback reported. 96, 25,
// exactly 50, zero and NaN all report a fallback and give about 37.795 px, which is 96 / 2.54.
void TestTraceGeometry::pixelsPerCentimetre_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("fellBack");
    QTest::newRow("real 120 dpi") << 120.0 << 120.0 / 2.54 << false;
    QTest::newRow("Xvfb 96") << 96.0 << 37.795 << true;
    QTest::newRow("VM 25") << 25.0 << 37.795 << true;
    QTest::newRow("exactly 50") << 50.0 << 37.795 << true;
    QTest::newRow("zero") << 0.0 << 37.795 << true;
    QTest::newRow("NaN") << qQNaN() << 37.795 << true;
    QTest::newRow("just above 50") << 51.0 << 51.0 / 2.54 << false;
}

void TestTraceGeometry::pixelsPerCentimetre()
{
    QFETCH(double, dpi);
    QFETCH(double, expected);
    QFETCH(bool, fellBack);
    // Starts as the opposite of the expected flag, so the comparison fails if pixelsPerCentimetre
    // leaves it unwritten.
    bool told = !fellBack;
    const double ppcm = TraceGeometry::pixelsPerCentimetre(dpi, &told);
    QCOMPARE(told, fellBack);
    QVERIFY2(qAbs(ppcm - expected) < 1e-3, qPrintable(QString::number(ppcm, 'f', 6)));
}

void TestTraceGeometry::sweepAt30mmPerSecond()
{
    // 96 dpi is one of the fallback cases, so cm is about 37.795 px here and in every test below
    // that uses it.
    const double cm = TraceGeometry::pixelsPerCentimetre(96.0);
    // 30 mm/s is 3 cm/s, about 113.386 px/s; at 250 samples per second that is about 0.4535 px per
    // sample.
    const double pps = TraceGeometry::pixelsPerSample(30.0, cm, 250.0);
    QVERIFY(qAbs(pps - 0.4535) < 1e-4);
    // Five samples at 0.4535 px each span about 2.3 px. The fast case below is 100 cm/s at 125 Hz,
    // about 30 px per sample, and still expects 2.
    QCOMPARE(TraceGeometry::minimumPending(pps), 5);
    // 1000 / 0.4535 is about 2204.9, and the expected 2204 means the fraction is dropped, not
    // rounded; 1000 px / 113.386 px/s gives the 8.82 s.
    QCOMPARE(TraceGeometry::samplesPerScreen(1000, pps), 2204);
    QVERIFY(qAbs(TraceGeometry::visibleSeconds(1000, cm, 30.0) - 8.82) < 0.005);
    // Fast sweeps still want two samples per repaint.
    QCOMPARE(TraceGeometry::minimumPending(TraceGeometry::pixelsPerSample(1000.0, cm, 125.0)), 2);
}

void TestTraceGeometry::oneSecondSineAt25mmPerSecond()
{
    // 25 mm/s on a 40 px/cm screen: one second is 2.5 cm = 100 px, whatever the rate.
    for (double rate : {125.0, 250.0, 500.0}) {
        const double pps = TraceGeometry::pixelsPerSample(25.0, 40.0, rate);
        // The product is pixels per second, so the sample rate has to cancel out.
        QVERIFY(qFuzzyCompare(pps * rate, 100.0));
    }
}

void TestTraceGeometry::microvoltScale_data()
{
    QTest::addColumn<double>("uvPerMm");
    QTest::addColumn<float>("value");
    QTest::addColumn<double>("y");
    // At 10 µV/mm a centimetre is 100 µV, so +100 µV sits one centimetre above the 150 px baseline
    // (smaller y) and -100 µV one below. At 50 µV/mm a centimetre is 500 µV, hence cm / 5.
    const double cm = TraceGeometry::pixelsPerCentimetre(96.0);
    // Baseline 150 in a 300 px lane.
    QTest::newRow("+100 uV at 10 uV/mm") << 10.0 << 100.0f << 150.0 - cm;
    QTest::newRow("-100 uV at 10 uV/mm") << 10.0 << -100.0f << 150.0 + cm;
    QTest::newRow("+100 uV at 50 uV/mm") << 50.0 << 100.0f << 150.0 - cm / 5;
    // At 1 µV/mm, 1000 µV would be a metre away, so the expected result is held to the 0..300 px
    // lane.
    QTest::newRow("clamped at the top") << 1.0 << 1000.0f << 0.0;
    QTest::newRow("clamped at the bottom") << 1.0 << -1000.0f << 300.0;
}

void TestTraceGeometry::microvoltScale()
{
    QFETCH(double, uvPerMm);
    QFETCH(float, value);
    QFETCH(double, y);
    const double cm = TraceGeometry::pixelsPerCentimetre(96.0);
    const double ppuv = TraceGeometry::pixelsPerMicrovolt(cm, uvPerMm);
    QVERIFY(qAbs(TraceGeometry::sampleY(150.0, value, ppuv, 1.0, 300) - y) < 1e-6);
}

void TestTraceGeometry::laneBaselinesSnapToQuarterCentimetres()
{
    const double cm = TraceGeometry::pixelsPerCentimetre(96.0);
    // Two lanes in 300 px are 120 px each (300 / 2.5). The expected baselines are 9 and 21
    // quarter-centimetres of about 9.449 px, that is 85.04 and 198.43.
    const TraceGeometry::Lanes two = TraceGeometry::lanes(300, 2, cm);
    QCOMPARE(two.laneHeight, 120.0);
    QCOMPARE(two.baselines.size(), 2);
    QVERIFY(qAbs(two.baselines.at(0) - 85.04) < 0.01);
    QVERIFY(qAbs(two.baselines.at(1) - 198.43) < 0.01);
    // Lanes shorter than a centimetre are not snapped.
    const TraceGeometry::Lanes many = TraceGeometry::lanes(300, 21, cm);
    // With 21 lanes each is 300 / 21.5, about 13.95 px, less than the 37.8 px centimetre. So the
    // first baseline is the raw 0.75 of a lane, about 10.47 px.
    QVERIFY(qFuzzyCompare(many.baselines.at(0), 0.75 * 300 / 21.5));
    // Zero lanes give an empty baseline list.
    QVERIFY(TraceGeometry::lanes(300, 0, cm).baselines.isEmpty());
}

void TestTraceGeometry::secondLines()
{
    const double cm = TraceGeometry::pixelsPerCentimetre(96.0);
    // At 30 mm/s a second is about 113.386 px, so a line falls at each whole second inside the
    // 1000 px width.
    const QVector<double> xs = TraceGeometry::secondLines(1000, 30.0, cm);
    QCOMPARE(xs.size(), 8); // 113.4 × 8 = 907 < 1000 < 113.4 × 9
    QVERIFY(qAbs(xs.at(0) - 113.4) < 0.02);
    QVERIFY(qAbs(xs.at(7) - 8 * 113.386) < 0.01);
    // Labels are minutes and seconds with two digits each: 125 s is 2 min 5 s.
    QCOMPARE(TraceGeometry::timeLabel(1), QStringLiteral("00:01"));
    QCOMPARE(TraceGeometry::timeLabel(125), QStringLiteral("02:05"));
}

// Microvolts are cut toward zero: 37.9 gives 37, -12.7 gives -12, and 999.9 stays in µV as 999.
// From 1500 µV they are shown in millivolts with two decimals. Times stay in ms up to 1000, then
// show seconds with two decimals up to 60 s, and 125000 ms becomes 2m5s.
void TestTraceGeometry::texts_data()
{
    QTest::addColumn<bool>("time");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("uV") << false << 37.9 << "37 uV";
    QTest::newRow("negative uV") << false << -12.7 << "-12 uV";
    QTest::newRow("999 uV") << false << 999.9 << "999 uV";
    QTest::newRow("mV") << false << 1500.0 << "1.50 mV";
    QTest::newRow("negative mV") << false << -2345.0 << "-2.35 mV";
    QTest::newRow("ms") << true << 440.0 << "440 ms";
    QTest::newRow("1000 ms") << true << 1000.0 << "1000 ms";
    QTest::newRow("seconds") << true << 1500.0 << "1.50 s";
    QTest::newRow("60 s") << true << 60000.0 << "60.00 s";
    QTest::newRow("minutes") << true << 125000.0 << "2m5s";
}

void TestTraceGeometry::texts()
{
    QFETCH(bool, time);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(time ? TraceGeometry::timeText(value) : TraceGeometry::microvoltText(value), text);
}

// The sign of a drag is ignored. A 2 px step in both directions shows nothing, while 3 px down
// already reads a voltage and its 2 px across stays silent.
void TestTraceGeometry::rulerReadings_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<QString>("text");
    QTest::newRow("50 px right") << 50 << 0 << "440 ms";
    QTest::newRow("50 px left") << -50 << 0 << "440 ms";
    QTest::newRow("2 px: nothing") << 2 << 2 << "";
    QTest::newRow("3 px down, 2 right: only a little time") << 2 << 3 << "7 uV";
    QTest::newRow("one centimetre up") << 0 << -38 << "100 uV";
    QTest::newRow("both") << 50 << 38 << "100 uV, 440 ms";
}

void TestTraceGeometry::rulerReadings()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(QString, text);
    // With these scales, 0.4535 px per sample at 250 Hz makes 50 px about 110 samples, 0.44 s. At
    // 0.378 px per µV, 38 px is about 100.5 µV, shown as 100, and 3 px is 7.9 µV, shown as 7.
    const double cm = TraceGeometry::pixelsPerCentimetre(96.0);
    const double pps = TraceGeometry::pixelsPerSample(30.0, cm, 250.0);
    const double ppuv = TraceGeometry::pixelsPerMicrovolt(cm, 10.0);
    QCOMPARE(TraceGeometry::rulerText(dx, dy, ppuv, pps, 250.0), text);
}

void TestTraceGeometry::rulerBoxStaysOnScreen()
{
    // With a 60 × 20 box, a downward drag puts y at the second point's y minus 20. x is that
    // point's x, or its x minus 60 when dragged left. The near-edge case would give x = -30, so
    // the box sits at the first point instead. Upward, x is the first point's and y is 60 - 20.
    const QSizeF box(60, 20);
    // Dragged down-right: right of the cursor, bottom on the cursor's level.
    QCOMPARE(TraceGeometry::rulerBoxTopLeft({100, 100}, {150, 140}, box), QPointF(150, 120));
    // Dragged down-left: left of the cursor.
    QCOMPARE(TraceGeometry::rulerBoxTopLeft({100, 100}, {80, 140}, box), QPointF(20, 120));
    // Down-left near the left edge: moved to the right instead of leaving the view.
    QCOMPARE(TraceGeometry::rulerBoxTopLeft({40, 100}, {30, 140}, box), QPointF(40, 100));
    // Dragged up: above the upper point.
    QCOMPARE(TraceGeometry::rulerBoxTopLeft({100, 100}, {150, 60}, box), QPointF(100, 40));
}

void TestTraceGeometry::channelColours()
{
    // Index 6 repeats index 0's colour. A channel named exactly ECG gets its own colour whatever
    // its index, and lower-case ecg falls back to the colour for index 3.
    QCOMPARE(TraceGeometry::channelColour(0, "O1"), QColor(0x115599));
    QCOMPARE(TraceGeometry::channelColour(5, "O2"), QColor(0x661199));
    QCOMPARE(TraceGeometry::channelColour(6, "T3"), QColor(0x115599));
    QCOMPARE(TraceGeometry::channelColour(2, "ECG"), QColor(0xcc4444));
    QCOMPARE(TraceGeometry::channelColour(3, "ecg"), QColor(0x885544)); // exactly "ECG"
}

void TestTraceGeometry::updateTimerCoalesces()
{
    // Fifty back-to-back starts must yield exactly one update, and the extra 60 ms wait shows that
    // no second one trails behind.
    UpdateTimer timer(20, 4);
    QSignalSpy updates(&timer, &UpdateTimer::update);
    for (int i = 0; i < 50; ++i)
        timer.start();
    QVERIFY(updates.wait(1000));
    QTest::qWait(60);
    QCOMPARE(updates.count(), 1);
    // Cancelled after reaching the maximum: a later request must still fire (a stuck count would
    // otherwise freeze the view for good).
    for (int i = 0; i < 5; ++i)
        timer.start();
    timer.cancel();
    timer.start();
    QVERIFY(updates.wait(1000));
    QCOMPARE(updates.count(), 2);
}

QTEST_MAIN(TestTraceGeometry)
#include "tst_tracegeometry.moc"
