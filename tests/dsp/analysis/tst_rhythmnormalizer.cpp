// Rhythm normalizer: the worked example, clamping, flat input, smoothing, setters, partial values,
// and a long random run against a straightforward second implementation.
#include "dsp/analysis/rhythmnormalizer.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

// Plain re-statement of the rules with standard containers.
struct ReferenceNormalizer
{
    // Sliding window of clamped inputs, oldest at the front, seeded with alternating initial low
    // and top values so that the first windows already have a spread.
    std::deque<float> history;
    std::vector<int> scores;
    // Current floor and ceiling. Once recomputed they stay inside [lowMin, lowMax] and [topMin,
    // topMax]; the constructor only raises them to their minimums.
    float low, top, lowMin, lowMax, topMin, topMax;
    // lowSize and topSize count the newest history entries each bound is taken from. historySize
    // caps the history, and smoothing is how many integer scores are averaged.
    int lowSize, topSize, historySize, smoothing;
    bool limit;

    ReferenceNormalizer(float iLow, float iTop, float lMin, float lMax, int lSize, float tMin, float tMax,
                        int tSize, int hSize, int s, bool lim)
        : low(std::max(iLow, lMin)), top(std::max(iTop, tMin)), lowMin(lMin), lowMax(lMax), topMin(tMin),
          topMax(tMax), lowSize(lSize), topSize(tSize), historySize(hSize), smoothing(s), limit(lim)
    {
        // One low/top pair per half of the size, rounded up, so an odd size seeds one entry too
        // many: hSize 7 gives 4 pairs and 8 entries, and the extra entry is trimmed only on the
        // first add.
        for (int i = 0; i < (hSize + 1) / 2; ++i) {
            history.push_back(iLow);
            history.push_back(iTop);
        }
    }

    // Returns the smoothed score. It clamps the value and pushes it into the history, recomputes
    // the floor and ceiling from the newest entries and maps the value to 0..100 between them.
    // Then it truncates the score to an integer and averages the newest scores with integer
    // division.
    float add(float value)
    {
        // Negatives become 0; values above 100 are cut only when the limit is on.
        float v = value < 0 ? 0 : value;
        if (limit && v > 100)
            v = 100;
        history.push_back(v);
        // Trimming happens after the push, so the seeded history is held at its capacity from the
        // first add on.
        while (static_cast<int>(history.size()) > historySize)
            history.pop_front();
        const int n = static_cast<int>(history.size());
        // Until the history holds lowSize entries, the floor keeps its previous value.
        if (lowSize <= n) {
            float m = 0;
            for (int i = n - lowSize; i < n; ++i)
                m += history[i] / lowSize;
            float s = 0;
            int c = 0;
            for (int i = n - lowSize; i < n; ++i)
                if (history[i] < m) {
                    s += history[i];
                    ++c;
                }
            if (c > 0)
                low = std::min(std::max(s / c, lowMin), lowMax);
        }
        if (topSize <= n) {
            float m = 0;
            for (int i = n - topSize; i < n; ++i)
                m += history[i] / topSize;
            float s = 0;
            int c = 0;
            for (int i = n - topSize; i < n; ++i)
                if (history[i] >= m) {
                    s += history[i];
                    ++c;
                }
            if (c > 0)
                top = std::min(std::max(s / c, topMin), topMax);
        }
        // Keeps the divisor below positive when the ceiling is clamped to or under the floor.
        if (top <= low)
            top = low + 0.01f;
        float score = (v - low) * 100 / (top - low);
        if (limit && score > 100)
            score = 100;
        if (score < 0)
            score = 0;
        // Truncated before averaging, so a score of 49.95 counts as 49.
        scores.push_back(static_cast<int>(score));
        if (static_cast<int>(scores.size()) > smoothing)
            scores.erase(scores.begin());
        int sum = 0;
        for (int x : scores)
            sum += x;
        // Integer division truncates again: scores 49 and 60 average to 54.
        return static_cast<float>(sum / static_cast<int>(scores.size()));
    }
};

} // namespace

class TestRhythmNormalizer : public QObject
{
    Q_OBJECT
private slots:
    void initialHistory();
    void workedExample();
    void inputClamping_data();
    void inputClamping();
    void equalValuesKeepTopAboveLow();
    void noUpperLimit();
    void integerSmoothing();
    void setterLimits();
    void partialValues();
    void matchesReference_data();
    void matchesReference();
};

void TestRhythmNormalizer::initialHistory()
{
    // Initial low 0, top 100 and history 1000 give 500 pairs of 0 and 100, starting with 0 and
    // ending with 100.
    RhythmNormalizer n(0, 100, 0, 100, 1000, 0, 100, 10, 1000, 16, true);
    const QList<float> h = n.getValueHistory();
    QCOMPARE(h.size(), 1000);
    QCOMPARE(h.first(), 0.0f);
    QCOMPARE(h.last(), 100.0f);
    QCOMPARE(std::count(h.begin(), h.end(), 100.0f), 500L);
    RhythmNormalizer odd(5, 50, 0, 100, 10, 0, 100, 10, 7, 4, true);
    QCOMPARE(odd.getValueHistory().size(), 8); // one more for an odd size
    QCOMPARE(odd.getLow(), 5.0f);
    QCOMPARE(odd.getTop(), 50.0f);
    // The initial low of -5 is raised to its minimum 2, and the initial top of 1 to its minimum 3.
    RhythmNormalizer raised(-5, 1, 2, 100, 10, 3, 100, 10, 10, 4, true);
    QCOMPARE(raised.getLow(), 2.0f); // initial values are raised to their minimums
    QCOMPARE(raised.getTop(), 3.0f);
}

void TestRhythmNormalizer::workedExample()
{
    RhythmNormalizer n(0, 100, 0, 100, 1000, 0, 100, 10, 1000, 16, true);
    // Trace: the push drops one leading 0, so the 1000-entry low window holds 499 zeros, 500
    // hundreds and the 50, with mean 50.05. Below that mean lie the zeros and the 50, which
    // average 50/500 = 0.1. The newest ten entries are five 100s, four 0s and the 50, mean 55, so
    // top is 100. The score (50 - 0.1) * 100 / 99.9 = 49.95 truncates to 49.
    QCOMPARE(n.addValue(50, 1000), 49.0f);
    QVERIFY(qAbs(n.getLow() - 0.1f) < 1e-5f);
    QCOMPARE(n.getTop(), 100.0f);
    QVERIFY(qAbs(n.getLastValue() - 49.95f) < 1e-3f);

    // Now a leading 100 is dropped, so the low window's mean is exactly 50 and only the 499 zeros
    // lie below it: low becomes 0. The newest ten are four 100s, four 0s and two 50s, mean 50; the
    // six at or above it give 500/6 = 250/3. The score is 60, and (49 + 60) / 2 = 54.
    QCOMPARE(n.addValue(50, 2000), 54.0f);
    QCOMPARE(n.getLow(), 0.0f);
    QVERIFY(qAbs(n.getTop() - 250.0f / 3.0f) < 1e-3f);
    QVERIFY(qAbs(n.getLastValue() - 60.0f) < 1e-3f);

    const RhythmNormSample s = n.getLastSample();
    QCOMPARE(s.value, 50.0f);
    QCOMPARE(s.low, 0.0f);
    QCOMPARE(s.top, n.getTop());
    QCOMPARE(s.smoothed, 54.0f);
    QCOMPARE(s.timestamp, qint64(2000));
    QCOMPARE(s.valid, false);
    // The histories of low, top and score gain one entry per added value.
    QCOMPARE(n.getHistoryOfLow().size(), 2);
    QCOMPARE(n.getHistoryOfTop().last(), n.getTop());
    QCOMPARE(n.getHistoryOfValues().last(), n.getLastValue());
}

void TestRhythmNormalizer::inputClamping_data()
{
    QTest::addColumn<float>("input");
    QTest::addColumn<bool>("limit");
    QTest::addColumn<float>("stored");
    QTest::newRow("negative") << -7.0f << true << 0.0f;
    QTest::newRow("above 100, limited") << 250.0f << true << 100.0f;
    QTest::newRow("above 100, unlimited") << 250.0f << false << 250.0f;
    // NaN is stored as 0, like a negative input.
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << true << 0.0f;
}

void TestRhythmNormalizer::inputClamping()
{
    QFETCH(float, input);
    QFETCH(bool, limit);
    QFETCH(float, stored);
    // Bounds of 1000 keep the floor and ceiling clamps out of the way, so only the input clamp is
    // tested.
    RhythmNormalizer n(0, 100, 0, 1000, 1000, 0, 1000, 10, 1000, 16, limit);
    n.addValue(input, 1);
    QCOMPARE(n.getLastSample().value, stored);
    QCOMPARE(n.getValueHistory().last(), stored);
    QVERIFY(n.getLastValue() >= 0.0f);
    if (limit)
        QVERIFY(n.getLastValue() <= 100.0f);
}

void TestRhythmNormalizer::equalValuesKeepTopAboveLow()
{
    RhythmNormalizer n(0, 100, 0, 100, 20, 0, 100, 10, 20, 4, true);
    for (int i = 0; i < 40; ++i)
        n.addValue(30, i);
    // The floor settled at 30 while older values were still above it; now the ceiling (mean of
    // the values at or above the mean) is 30 as well and is lifted just above the floor.
    QCOMPARE(n.getLow(), 30.0f);
    QCOMPARE(n.getTop(), 30.0f + 0.01f);
    // The value equals the floor, so its score is 0.
    QCOMPARE(n.getLastValue(), 0.0f);
    // Bounds that force the ceiling onto the floor.
    RhythmNormalizer flat(0, 100, 40, 45, 20, 5, 40, 10, 20, 4, true);
    for (int i = 0; i < 40; ++i)
        flat.addValue(42, i);
    QCOMPARE(flat.getLow(), 42.0f);
    QCOMPARE(flat.getTop(), 42.0f + 0.01f); // the ceiling, limited to 40, fell below the floor
    QVERIFY(std::isfinite(flat.getLastValue()));
}

void TestRhythmNormalizer::noUpperLimit()
{
    // Top is capped at 10 and there is no limit, so a value of 100 scores far above 100. Smoothing
    // 1 keeps the next score from being averaged with it.
    RhythmNormalizer n(0, 10, 0, 5, 20, 0, 10, 10, 20, 1, false);
    n.addValue(100, 1);
    QVERIFY(n.getLastValue() > 100.0f);
    n.addValue(0, 2);
    QCOMPARE(n.getLastValue(), 0.0f);
}

void TestRhythmNormalizer::integerSmoothing()
{
    // low 0 and top 100 held fixed by their bounds: the score is the value itself.
    RhythmNormalizer n(0, 100, 0, 0, 10, 100, 100, 10, 10, 2, true);
    // 10.9 truncates to 10.
    QCOMPARE(n.addValue(10.9f, 1), 10.0f);
    QCOMPARE(n.addValue(11.9f, 2), 10.0f);                              // (10 + 11) / 2
    QCOMPARE(n.addValue(13.0f, 3), 12.0f);                              // only the newest two: (11 + 13) / 2
    RhythmNormalizer zero(0, 100, 0, 0, 10, 100, 100, 10, 10, 0, true); // length 0 acts as 1
    QCOMPARE(zero.addValue(33.3f, 1), 33.0f);
}

void TestRhythmNormalizer::setterLimits()
{
    RhythmNormalizer n;
    // Sizes are held within 1 and 100000.
    n.setHistorySize(0);
    QCOMPARE(n.getHistorySize(), 1);
    n.setHistorySize(200000);
    QCOMPARE(n.getHistorySize(), 100000);
    n.setHistorySizeLow(-3);
    QCOMPARE(n.getHistorySizeLow(), 1);
    n.setHistorySizeTop(100001);
    QCOMPARE(n.getHistorySizeTop(), 100000);
    n.setLimitTo100(false);
    QVERIFY(!n.isLimitedTo100());
    // The same limits apply to init: a zero or absurd size must neither divide by zero nor
    // allocate without bound.
    RhythmNormalizer odd(0, 100, 0, 100, 0, 0, 100, 0, 2000000000, 16, true);
    QCOMPARE(odd.getHistorySize(), 100000);
    QCOMPARE(odd.getHistorySizeLow(), 1);
    QVERIFY(std::isfinite(odd.addValue(50, 1)));
}

void TestRhythmNormalizer::partialValues()
{
    RhythmNormalizer n;
    // With no partial values nothing is added, and neither a sample nor a history entry appears.
    QVERIFY(!n.addValueFromPartial(5));
    QVERIFY(n.getHistoryOfValues().isEmpty());
    QCOMPARE(n.getLastSample().timestamp, qint64(0));

    RhythmNormalizer direct;
    // The mean and the median of these three partials are both 50. The result is compared with
    // adding 50 directly to a fresh normalizer.
    n.addPartialValue(40);
    n.addPartialValue(60);
    n.addPartialValue(50);
    QCOMPARE(n.partialValuesCount(), 3);
    QVERIFY(n.addValueFromPartial(7));
    // Turning the partial values into a value consumes them.
    QCOMPARE(n.partialValuesCount(), 0);
    QCOMPARE(n.getLastSample().smoothed, direct.addValue(50, 7));
    QCOMPARE(n.getLastSample().timestamp, qint64(7));

    n.addPartialValue(1);
    n.clearPartialValues();
    QVERIFY(!n.addValueFromPartial(8));
}

void TestRhythmNormalizer::matchesReference_data()
{
    QTest::addColumn<bool>("limit");
    QTest::addColumn<float>("scale");
    QTest::newRow("limited") << true << 150.0f;
    QTest::newRow("unlimited") << false << 300.0f;
}

void TestRhythmNormalizer::matchesReference()
{
    QFETCH(bool, limit);
    QFETCH(float, scale);
    // Initial low 10 and top 60; floor within [0, 45] over 50 entries; ceiling within [5, 80] over
    // 10 entries; history 100; smoothing 4. Both implementations get the same arguments.
    RhythmNormalizer n(10, 60, 0, 45, 50, 5, 80, 10, 100, 4, limit);
    ReferenceNormalizer r(10, 60, 0, 45, 50, 5, 80, 10, 100, 4, limit);
    // The fixed seed makes every run see the same values.
    QRandomGenerator rng(42);
    QList<float> lows, tops;
    for (int i = 0; i < 500; ++i) {
        // Values run from -20 up to scale - 20. Negatives hit the zero clamp, and with scale 150
        // and the limit on, values up to 130 hit the cap at 100.
        const float v = static_cast<float>(rng.generateDouble() * scale - 20.0);
        QCOMPARE(n.addValue(v, i), r.add(v));
        QCOMPARE(n.getLow(), r.low);
        QCOMPARE(n.getTop(), r.top);
        lows << r.low;
        tops << r.top;
    }
    QCOMPARE(n.getValueHistory().size(), 100);
    // Regression: the histories of low, top and score grew by an entry per value for as long as
    // the engine ran; they hold the last history-size entries.
    QCOMPARE(n.getHistoryOfLow(), lows.mid(400));
    QCOMPARE(n.getHistoryOfTop(), tops.mid(400));
    QCOMPARE(n.getHistoryOfValues().size(), 100);
    QCOMPARE(n.getHistoryOfValues().last(), n.getLastValue());
}

QTEST_GUILESS_MAIN(TestRhythmNormalizer)
#include "tst_rhythmnormalizer.moc"
