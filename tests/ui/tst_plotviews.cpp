// The plotting base and the data views: scale arithmetic and tick choice, the history ring,
// and each view drawn offscreen from plain values (peaks where the axes put them, bands shaded,
// values held inside their ranges).
#include "dsp/analysis/deredocommon.h"
#include "ui/plots/channelstatusview.h"
#include "ui/plots/customvaluesview.h"
#include "ui/plots/gaugeview.h"
#include "ui/plots/historybuffer.h"
#include "ui/plots/linkstatsview.h"
#include "ui/plots/plotscale.h"
#include "ui/plots/rhythmbarsview.h"
#include "ui/plots/rhythmhistoryview.h"
#include "ui/plots/spectrumview.h"

#include <QtTest>

#include <cmath>

namespace {

// A pixel counts as blue when blue exceeds red by more than 40 and is above 100; the spectrum test
// takes the topmost such pixel as the tip of the drawn peak.
bool bluish(QRgb p)
{
    return qBlue(p) > qRed(p) + 40 && qBlue(p) > 100;
}

// Pixels inside `r` that are not the white paper.
int inked(const QImage& image, const QRect& r)
{
    // Masking to the RGB bits ignores alpha; the loops include r.right() and r.bottom(), matching
    // QRect's inclusive edges.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (image.pixel(x, y) & 0xffffff) != 0xffffff;
    return n;
}

} // namespace

// Tests of the plotting helpers and the views, each view grabbed into an image without being
// shown.
class TestPlotViews : public QObject
{
    Q_OBJECT
private slots:
    void niceTicks_data();
    void niceTicks();
    void scaleMapsBothWays();
    void historyKeepsTheNewest();
    void spectrumPeakStandsAtItsFrequency();
    void rhythmBarsHoldTheirRange();
    void rhythmHistoryScrolls();
    void gaugeClampsAndSkipsMissingValues();
    void statusAndLinkViews();
    void customValuesDrawn();
};

void TestPlotViews::niceTicks_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("max");
    QTest::addColumn<QVector<double>>("ticks");
    // At most max round ticks inside [low, high]: for 0..100 with max 4, step 20 would give 6
    // ticks and step 25 would give 5, so step 50 gives 0, 50, 100; for 0.3..1.7, step 0.5 gives
    // 0.5, 1.0, 1.5.
    QTest::newRow("0..60 Hz") << 0.0 << 60.0 << 4 << QVector<double>{0, 20, 40, 60};
    QTest::newRow("0..100 %") << 0.0 << 100.0 << 4 << QVector<double>{0, 50, 100};
    QTest::newRow("fractions") << 0.3 << 1.7 << 5 << QVector<double>{0.5, 1.0, 1.5};
    QTest::newRow("across zero") << -3.0 << 3.0 << 6 << QVector<double>{-3, -2, -1, 0, 1, 2, 3};
    // Empty, reversed and NaN ranges must all give an empty list.
    QTest::newRow("empty range") << 5.0 << 5.0 << 4 << QVector<double>{};
    QTest::newRow("reversed range") << 5.0 << 1.0 << 4 << QVector<double>{};
    QTest::newRow("not a number") << 0.0 << qQNaN() << 4 << QVector<double>{};
}

void TestPlotViews::niceTicks()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, max);
    QFETCH(QVector<double>, ticks);
    const QVector<double> got = PlotScale::niceTicks(low, high, max);
    QCOMPARE(got.size(), ticks.size());
    // Compared with a 1e-9 tolerance, since steps such as 0.5 built by arithmetic need not hit the
    // exact doubles; the failing tick is printed.
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(qAbs(got.at(i) - ticks.at(i)) < 1e-9, qPrintable(QString::number(got.at(i))));
}

void TestPlotViews::scaleMapsBothWays()
{
    // Value 0 maps to pixel 200 and 100 to pixel 0, so 25 lands at 200 - 25 * 2 = 150; mapClamped
    // pins 150 to the top edge and -5 and NaN to the bottom edge.
    const PlotScale y(0, 100, 200, 0); // a y axis: larger values higher up
    QCOMPARE(y.map(25), 150.0);
    QCOMPARE(y.mapClamped(150), 0.0);
    QCOMPARE(y.mapClamped(-5), 200.0);
    QCOMPARE(y.mapClamped(qQNaN()), 200.0);
    QCOMPARE(PlotScale(3, 3, 10, 20).map(3), 10.0); // degenerate range: no division by zero
}

void TestPlotViews::historyKeepsTheNewest()
{
    // With capacity 3, appending 1..5 leaves 3, 4, 5, with the oldest at index 0.
    HistoryBuffer h(3);
    QCOMPARE(h.size(), 0);
    for (int i = 1; i <= 5; ++i)
        h.append(i);
    QCOMPARE(h.size(), 3);
    QCOMPARE(h.at(0), 3.0);
    QCOMPARE(h.at(2), 5.0);
    QCOMPARE(h.last(), 5.0);
    h.clear();
    QCOMPARE(h.size(), 0);
}

void TestPlotViews::spectrumPeakStandsAtItsFrequency()
{
    SpectrumView view;
    view.resize(400, 300);
    view.setChannels({"O1"});
    view.setFrequencyRange(40);
    view.setAmplitude(20);
    // 0.25 Hz bins, a 15 uV peak at 10 Hz on a 1 uV floor.
    QVector<float> s(200, 1.0f);
    // 200 bins of 0.25 Hz span 0..50 Hz, and bin 40 is 40 * 0.25 = 10 Hz.
    s[40] = 15.0f;
    view.setSpectra({s}, 0.25);
    const QImage image = view.grab().toImage();
    const QRect panel = view.panelRect(0);
    // Starts below every pixel, so the first blue pixel replaces it; the smallest y found is the
    // highest point drawn.
    QPoint top(-1, 10000);
    for (int y = panel.top(); y <= panel.bottom(); ++y)
        for (int x = panel.left(); x <= panel.right(); ++x)
            if (bluish(image.pixel(x, y)) && y < top.y())
                top = QPoint(x, y);
    const QPointF expected = view.pointAt(0, 10.0, 15.0);
    // The peak is checked against the view's own pointAt for 10 Hz at 15 uV, within two pixels,
    // rather than against fixed coordinates.
    QVERIFY2(qAbs(top.x() - expected.x()) <= 2 && qAbs(top.y() - expected.y()) <= 2,
             qPrintable(QStringLiteral("peak at %1,%2, expected %3,%4")
                            .arg(top.x())
                            .arg(top.y())
                            .arg(expected.x())
                            .arg(expected.y())));
    // The alpha band (8..14 Hz) is shaded in alpha's colour, not the beta band's.
    const int yProbe = int(view.pointAt(0, 0, 18).y());
    // The probe row is at 18 uV, above the 15 uV peak, so the trace cannot cover it; 12.5 Hz lies
    // inside alpha's 8..14 Hz and 20.5 Hz lies outside it.
    const QRgb alphaShade = image.pixel(int(view.pointAt(0, 12.5, 0).x()), yProbe);
    const QRgb betaShade = image.pixel(int(view.pointAt(0, 20.5, 0).x()), yProbe);
    QVERIFY((alphaShade & 0xffffff) != 0xffffff);
    QVERIFY(alphaShade != betaShade);

    // Auto amplitude lifts the ceiling above the peak.
    view.setAutoAmplitude(true);
    // A 180 uV peak is far above the 20 uV ceiling; auto amplitude must raise the ceiling to at
    // least 180 but no higher than 500.
    s[40] = 180.0f;
    view.setSpectra({s}, 0.25);
    QVERIFY(view.amplitude() >= 180.0 && view.amplitude() <= 500.0);
}

void TestPlotViews::rhythmBarsHoldTheirRange()
{
    RhythmBarsView view;
    view.resize(400, 300);
    const int n = DeredoCommon::StandardRhythms().size();
    QCOMPARE(n, 5);
    // Shares come in as fractions: 0.5 becomes 50 %, 2.0 is held at 100, and NaN and -1 both
    // become 0.
    view.setShares({0.5, 2.0, qQNaN(), -1.0, 0.25});
    QCOMPARE(view.shares(), (QVector<double>{50, 100, 0, 0, 25}));
    const double plotHeight = view.barRect(1).height();
    // Bar 1 at 100 % fills the whole plot height, so bar 0 at 50 % must be half of it, within one
    // pixel.
    QVERIFY(qAbs(view.barRect(0).height() - plotHeight / 2) < 1.0);
    QCOMPARE(view.barRect(2).height(), 0.0);
    const QImage image = view.grab().toImage();
    // The first bar is filled in the first rhythm's colour.
    const QPointF mid = view.barRect(0).center();
    // An exact colour match at the bar's centre means the fill must be the rhythm's colour with
    // nothing drawn over it there.
    QCOMPARE(QColor(image.pixel(mid.toPoint())), DeredoCommon::StandardRhythms().at(0).color);
}

void TestPlotViews::rhythmHistoryScrolls()
{
    // Holds 4 frames; six appends of 0.1 * i keep i = 2..5, so frame 0 reads 0.2 as 20 % and frame
    // 3 reads 0.5 as 50 %.
    RhythmHistoryView view(4);
    view.resize(300, 200);
    for (int i = 0; i < 6; ++i)
        view.appendShares({0.1 * i, 0, 0, 0, 0});
    QCOMPARE(view.frameCount(), 4);
    QVERIFY(qAbs(view.shareAt(0, 3) - 50.0) < 1e-9);
    QVERIFY(qAbs(view.shareAt(0, 0) - 20.0) < 1e-9);
    // The rectangle lies inside the 300x200 view and must hold some non-white pixels.
    QVERIFY(inked(view.grab().toImage(), QRect(60, 40, 200, 120)) > 0);
}

void TestPlotViews::gaugeClampsAndSkipsMissingValues()
{
    GaugeView gauge("Meditation", QColor(0x119944), 10);
    gauge.resize(240, 240);
    // Readings are held to 0..100: 150 reads 100 and -3 reads 0.
    gauge.setValue(150);
    QCOMPARE(gauge.value(), 100.0);
    gauge.setValue(-3);
    QCOMPARE(gauge.value(), 0.0);
    gauge.setValue(qQNaN());
    QVERIFY(!gauge.hasValue());
    // NaN leaves no reading and adds nothing to the history, which keeps only the two held values.
    QCOMPARE(gauge.history().size(), 2); // no reading is not a zero
    gauge.setValue(60);
    const QImage image = gauge.grab().toImage();
    int green = 0;
    const QRect dial = gauge.dialRect();
    for (int y = dial.top(); y <= dial.bottom(); ++y)
        for (int x = dial.left(); x <= dial.right(); ++x)
            green += (image.pixel(x, y) & 0xffffff) == 0x119944;
    // Counts pixels in the dial that exactly match the colour given to the constructor, so the 60
    // reading must be drawn in the gauge's own colour.
    QVERIFY(green > 50);
}

void TestPlotViews::statusAndLinkViews()
{
    ChannelStatusView status;
    status.resize(300, 200);
    status.setChannels({"O1", "O2"});
    status.setQuality({90, 10});
    status.setBattery(150);
    // A battery level of 150 is held at 100.
    QCOMPARE(status.battery(), 100);
    QCOMPARE(ChannelStatusView::qualityColour(90), QColor(0x44aa55));
    QCOMPARE(ChannelStatusView::qualityColour(10), QColor(0xcc4444));
    const QImage image = status.grab().toImage();
    auto hasColour = [&image](const QRect& r, QRgb c) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if ((image.pixel(x, y) & 0xffffff) == c)
                    return true;
        return false;
    };
    // Each row must show its own quality colour: row 0 the colour for 90 and row 1 the colour for
    // 10.
    QVERIFY(hasColour(status.rowRect(0), 0x44aa55));
    QVERIFY(hasColour(status.rowRect(1), 0xcc4444));

    LinkStatsView link;
    link.resize(300, 150);
    link.setPackets(990, 10);
    link.setRate(248.0, 250.0);
    // 990 received and 10 lost give 10 of 1000, which is 1 %; with no packets at all the loss
    // reads 0.
    QCOMPARE(link.lossPercent(), 1.0);
    QVERIFY(link.summaryText().contains("10 packets lost of 1000"));
    link.setPackets(0, 0);
    QCOMPARE(link.lossPercent(), 0.0);
}

void TestPlotViews::customValuesDrawn()
{
    CustomValuesView view;
    view.resize(300, 120);
    // The second colour text cannot be parsed, yet the view must still draw; the first colour,
    // #F00, is pure red and is counted below.
    view.setAlgorithms({"Relax", "Focus"}, {"#F00", "not a colour"});
    view.setValues({50, qQNaN()});
    QCOMPARE(view.values().at(0), 50.0);
    // A NaN value stays NaN in values() instead of being clamped.
    QVERIFY(std::isnan(view.values().at(1)));
    const QImage image = view.grab().toImage();
    int red = 0;
    const QRect row = view.rowRect(0);
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            red += (image.pixel(x, y) & 0xffffff) == 0xff0000;
    QVERIFY(red > 20);
}

// QTEST_MAIN, because grabbing widgets needs a QApplication.
QTEST_MAIN(TestPlotViews)
#include "tst_plotviews.moc"
