// FilterChain against the filters run by hand (bit for bit), the stage order of each caller's
// settings, stages that are off, and the accuracy of a whole chain under a large electrode offset
// against an independent double-precision chain.
#include "dsp/filters/butterworthfilter.h"
#include "dsp/filters/filterchain.h"
#include "dsp/filters/notchfilter.h"
#include "referencefilters.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(FilterChain::Settings)

namespace {
using Settings = FilterChain::Settings;
using Order = FilterChain::Order;

Settings makeSettings(double rate, float hp, float lp, float notch, float notch2, Order order,
                      bool notchFirst, float width = 1.0f)
{
    Settings s;
    s.sampleRate = rate;
    s.highPassHz = hp;
    s.lowPassHz = lp;
    s.notchHz = notch;
    s.notch2Hz = notch2;
    s.notchWidth = width;
    s.order = order;
    s.notchFirst = notchFirst;
    return s;
}

// "HP", "LP" or "N50" (a notch and its centre, taken from the design) for each stage.
QStringList describe(const FilterChain& chain)
{
    QStringList out;
    for (int i = 0; i < chain.size(); ++i) {
        const AbstractFilter* f = chain.filter(i);
        if (auto* b = qobject_cast<const ButterworthFilter*>(f))
            out << (b->filterType() == AbstractFilter::HighPass ? "HP" : "LP");
        else if (auto* n = qobject_cast<const NotchFilter*>(f))
            out << QStringLiteral("N%1").arg(n->hasFilter() ? "" : "-");
        else
            out << "?";
    }
    return out;
}

QVector<float> signal(int n, double rate, double offset = 0.0)
{
    QRandomGenerator rng(5);
    QVector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = float(offset + 30.0 * std::sin(2.0 * M_PI * 10.0 * i / rate) +
                     10.0 * std::sin(2.0 * M_PI * 50.0 * i / rate) + 5.0 * (rng.generateDouble() - 0.5));
    return x;
}
} // namespace

class TestFilterChain : public QObject
{
    Q_OBJECT
private slots:
    void stageOrder_data();
    void stageOrder();
    void equalsFiltersRunByHand_data();
    void equalsFiltersRunByHand();
    void resetAndRebuild();
    void accurateUnderElectrodeOffset_data();
    void accurateUnderElectrodeOffset();
};

void TestFilterChain::stageOrder_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("stages");
    const Order hpFirst = Order::HighPassFirst, lpFirst = Order::LowPassFirst;
    // the engine: high-pass, low-pass, notch, second notch
    QTest::newRow("engine") << makeSettings(250, 2, 40, 50, 100, hpFirst, false)
                            << QStringList{"HP", "LP", "N", "N"};
    // a montage channel: low-pass, high-pass, notch
    QTest::newRow("montage") << makeSettings(250, 1, 30, 50, 0, lpFirst, false, 3.0f)
                             << QStringList{"LP", "HP", "N"};
    // DataFilterTool: notch, low-pass, high-pass
    QTest::newRow("data tool") << makeSettings(250, 1, 30, 60, 0, lpFirst, true)
                               << QStringList{"N", "LP", "HP"};
    QTest::newRow("notches first, high-pass first")
        << makeSettings(250, 1, 30, 50, 60, hpFirst, true) << QStringList{"N", "N", "HP", "LP"};
    // stages at 0 Hz or below are not built
    QTest::newRow("only low-pass") << makeSettings(250, 0, 30, 0, 0, hpFirst, false) << QStringList{"LP"};
    QTest::newRow("negative values off")
        << makeSettings(250, -1, -30, -50, -60, lpFirst, false) << QStringList{};
    QTest::newRow("second notch alone") << makeSettings(250, 0, 0, 0, 60, hpFirst, false) << QStringList{"N"};
    QTest::newRow("all off") << makeSettings(250, 0, 0, 0, 0, hpFirst, false) << QStringList{};
    // without a rate there is nothing to design
    QTest::newRow("rate 0") << makeSettings(0, 1, 30, 50, 0, hpFirst, false) << QStringList{};
    QTest::newRow("negative rate") << makeSettings(-250, 1, 30, 50, 0, hpFirst, false) << QStringList{};
}

void TestFilterChain::stageOrder()
{
    QFETCH(Settings, settings);
    QFETCH(QStringList, stages);
    FilterChain chain(settings);
    QCOMPARE(describe(chain), stages);
    QCOMPARE(chain.size(), stages.size());
    QCOMPARE(chain.isEmpty(), stages.isEmpty());
    QVERIFY(chain.settings() == settings);
    // An empty chain passes samples through untouched.
    if (stages.isEmpty()) {
        const QVector<float> x = signal(500, 250.0);
        QVector<float> y = x;
        chain.process(y.data(), y.size());
        QCOMPARE(y, x);
    }
}

void TestFilterChain::equalsFiltersRunByHand_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::newRow("engine, 250 Hz") << makeSettings(250, 2, 40, 50, 60, Order::HighPassFirst, false);
    QTest::newRow("montage, 500 Hz") << makeSettings(500, 0.5f, 70, 50, 0, Order::LowPassFirst, false, 3.0f);
    QTest::newRow("data tool, 125 Hz") << makeSettings(125, 1, 30, 50, 0, Order::LowPassFirst, true);
}

// The chain must run exactly the filters its settings name, in its order, from zero state: the
// same numbers as building them by hand, whichever way the samples arrive.
void TestFilterChain::equalsFiltersRunByHand()
{
    QFETCH(Settings, settings);
    const float rate = float(settings.sampleRate);
    std::vector<std::unique_ptr<AbstractFilter>> byHand;
    auto notches = [&] {
        byHand.emplace_back(new NotchFilter(rate, settings.notchHz, settings.notchWidth));
        if (settings.notch2Hz > 0)
            byHand.emplace_back(new NotchFilter(rate, settings.notch2Hz, settings.notchWidth));
    };
    auto hp = [&] {
        byHand.emplace_back(new ButterworthFilter(AbstractFilter::HighPass, 4, rate, settings.highPassHz,
                                                  settings.highPassHz));
    };
    auto lp = [&] {
        byHand.emplace_back(
            new ButterworthFilter(AbstractFilter::LowPass, 4, rate, settings.lowPassHz, settings.lowPassHz));
    };
    if (settings.notchFirst)
        notches();
    if (settings.order == Order::HighPassFirst) {
        hp();
        lp();
    } else {
        lp();
        hp();
    }
    if (!settings.notchFirst)
        notches();

    const QVector<float> input = signal(int(rate) * 10, rate, 2000.0);
    QVector<float> expected = input;
    for (auto& f : byHand)
        f->Process(&expected, -1);

    FilterChain blocks(settings);
    QVector<float> y = input;
    for (int pos = 0, len = 1; pos < y.size(); pos += len, len = len % 17 + 1)
        blocks.process(y.data() + pos, std::min(len, y.size() - pos));
    QCOMPARE(y, expected);

    FilterChain samples(settings);
    for (int i = 0; i < input.size(); ++i)
        if (samples.process(input[i]) != expected[i])
            QFAIL(qPrintable(QStringLiteral("sample %1 differs").arg(i)));
}

void TestFilterChain::resetAndRebuild()
{
    const Settings s = makeSettings(250, 1, 40, 50, 0, Order::HighPassFirst, false);
    const QVector<float> input = signal(1000, 250.0, 500.0);
    FilterChain chain(s);
    QVector<float> first = input;
    chain.process(first.data(), first.size());

    QVector<float> again = input;
    chain.reset(); // clears the state, keeps the stages
    QCOMPARE(chain.size(), 3);
    chain.process(again.data(), again.size());
    QCOMPARE(again, first);

    // rebuild drops the old stages and their state
    again = input;
    chain.rebuild(s);
    chain.process(again.data(), again.size());
    QCOMPARE(again, first);
    chain.rebuild(makeSettings(250, 0, 40, 0, 0, Order::HighPassFirst, false));
    QCOMPARE(describe(chain), QStringList{"LP"});
    chain.clear();
    QVERIFY(chain.isEmpty());

    // nothing happens for empty or negative counts
    again = input;
    chain.rebuild(s);
    chain.process(again.data(), 0);
    chain.process(again.data(), -4);
    QCOMPARE(again, input);

    // a moved chain keeps its filters and state
    FilterChain moved(std::move(chain));
    QCOMPARE(moved.size(), 3);
    QVERIFY(moved.settings() == s);
    QVERIFY(moved.settings() != makeSettings(250, 1, 40, 50, 0, Order::LowPassFirst, false));
}

void TestFilterChain::accurateUnderElectrodeOffset_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<double>("offset");
    for (double rate : {250.0, 1000.0})
        for (double offset : {300000.0, -300000.0}) {
            QTest::addRow("engine at %g Hz, %g mV", rate, offset / 1000)
                << makeSettings(rate, 0.5f, 70, 50, 0, Order::HighPassFirst, false) << offset;
            QTest::addRow("montage at %g Hz, %g mV", rate, offset / 1000)
                << makeSettings(rate, 0.5f, 70, 50, 0, Order::LowPassFirst, false, 3.0f) << offset;
        }
}

// Regression: a whole chain with a 0.5 Hz high-pass lost tens of microvolts to rounding when the
// input carried a dry-electrode offset. Reference: the same chain designed independently and run
// in double precision throughout.
void TestFilterChain::accurateUnderElectrodeOffset()
{
    QFETCH(Settings, settings);
    QFETCH(double, offset);
    const double rate = settings.sampleRate;
    const QVector<float> input = signal(int(rate) * 30, rate, offset);

    std::vector<reference::Biquad> hp = reference::butterworth(true, 4, settings.highPassHz, rate);
    std::vector<reference::Biquad> lp = reference::butterworth(false, 4, settings.lowPassHz, rate);
    std::vector<reference::Biquad> notch{reference::notch(settings.notchHz, settings.notchWidth, rate)};
    const bool hpFirst = settings.order == Order::HighPassFirst;

    FilterChain chain(settings);
    QVector<float> y = input;
    chain.process(y.data(), y.size());
    double sum = 0.0;
    for (int i = 0; i < input.size(); ++i) {
        double v = input[i];
        v = reference::run(hpFirst ? hp : lp, v);
        v = reference::run(hpFirst ? lp : hp, v);
        v = reference::run(notch, v);
        sum += (y[i] - v) * (y[i] - v);
    }
    const double rms = std::sqrt(sum / input.size());
    QVERIFY2(rms < 0.1, qPrintable(QStringLiteral("%1 uV rms from the double-precision chain").arg(rms)));
}

QTEST_GUILESS_MAIN(TestFilterChain)
#include "tst_filterchain.moc"
