// The data commands while the generator runs on the first of two engines (each in its own
// thread): samples, filters acting on them, spectra, rhythms and the indices. The generator's
// sine (10 Hz, 100 uV, 250 Hz) is the independent side: its amplitude, the filters' analytic
// response at its frequency and its place in the spectrum.

#include "commandclient.h"
#include "testmodel.h"

#include "api/server/talvimarkdataserver.h"
#include "core/deredocore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// The expectations below are derived from these three values; rate also turns seconds into sample
// counts (2 s gives 500 samples).
constexpr double sineHz = 10.0;
constexpr double sineUv = 100.0;
constexpr int rate = 250;

// Butterworth magnitude of the given order at f for a low-pass (or high-pass) corner fc.
double butterworth(double f, double fc, int order, bool lowPass)
{
    // Example: f = 10 Hz and a 5 Hz low-pass corner give x = 2. With order 4 that is 1/sqrt(1 +
    // 256) ≈ 0.0624. A 20 Hz high-pass gives the same x and so the same value.
    const double x = lowPass ? f / fc : fc / f;
    // The exponent is twice the order because the squared magnitude of a Butterworth filter is
    // 1/(1 + x^(2n)).
    return 1.0 / std::sqrt(1.0 + std::pow(x, 2 * order));
}

// Converts channel c of a channel-wise JSON answer ("data", "spectrum" or one spectrum frame) to
// doubles.
QVector<double> channel(const QJsonArray& data, int c)
{
    QVector<double> v;
    for (const QJsonValue& s : data.at(c).toArray())
        v << s.toDouble();
    return v;
}

// Largest absolute sample from index `from` on. It starts at 0, so an empty range gives 0 and
// fails any positive bound.
double peak(const QVector<double>& v, int from)
{
    double m = 0.0;
    for (int i = from; i < v.size(); ++i)
        m = std::max(m, std::abs(v[i]));
    return m;
}

} // namespace

// Runs against a server whose sockets are never started; every command goes in through
// processManualMessage on this thread.
class TestDataCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void rawAndFilteredSamples();
    void filtersShapeTheSamples_data();
    void filtersShapeTheSamples();
    void grabTakesEachSampleOnce();
    void spectrumPeakAtTheSine();
    void rhythms();
    void indicesAndBci();
    void controlOptions();

private:
    // The answer comes back as the call's return value, so each check sees the command's effect at
    // once.
    QJsonObject send(const QString& message) { return ask(*m_server, message); }
    // Filtered samples grabbed after the engine has run `seconds` more of the signal.
    QJsonArray grabAfter(double seconds);
    // Switches grab mode on, waits until it is on and until n more spectrum frames are done.
    bool grabFrames(int n);

    // Owned here: created in initTestCase and deleted in cleanupTestCase.
    TestModel* m_model = nullptr;
    TalvimarkDataServer* m_server = nullptr;
};

// Two engines, and only the first runs its generator. The second engine, with its own channel
// names, stays idle, and indicesAndBci relies on that for its "not connected" and -1 answers.
void TestDataCommands::initTestCase()
{
    TestModel::Generator second;
    second.channels = QStringLiteral("F3,F4,C3");
    m_model = new TestModel({TestModel::Generator(), second});
    m_server = new TalvimarkDataServer(0, m_model->folder() + QStringLiteral("/web"), m_model, nullptr, 0);
    QVERIFY(m_model->startGenerator(0));
    // Two seconds of signal: spectra, rhythms and indices have values.
    QVERIFY(QTest::qWaitFor([&] { return m_model->engine(0)->linkStatistics().samplesReceived >= 2 * rate; },
                            20000));
}

void TestDataCommands::cleanupTestCase()
{
    // The server goes first because it was built with m_model.
    delete m_server;
    delete m_model;
}

// Each grabFilteredData call returns only what arrived since the previous grab, so the parts are
// appended per channel. For example, 3.0 s gives wanted = 750. The loop polls until channel 0 has
// that many samples or 30 s pass.
QJsonArray TestDataCommands::grabAfter(double seconds)
{
    QJsonArray all;
    const int wanted = int(seconds * rate);
    const bool enough = QTest::qWaitFor(
        [&] {
            const QJsonArray part = send("grabFilteredData").value("data").toArray();
            for (int c = 0; c < part.size(); ++c) {
                if (all.size() <= c)
                    all.append(QJsonArray());
                // QJsonArray::at returns a copy, so the merged channel must be written back into
                // all.
                QJsonArray merged = all.at(c).toArray();
                for (const QJsonValue& v : part.at(c).toArray())
                    merged.append(v);
                all[c] = merged;
            }
            // Only channel 0 is counted; the channels are assumed to grow together.
            return !all.isEmpty() && all.at(0).toArray().size() >= wanted;
        },
        30000);
    // On timeout the partial data is still returned, and the caller's checks judge it.
    if (!enough)
        qWarning("only %d samples arrived", all.isEmpty() ? 0 : all.at(0).toArray().size());
    return all;
}

// The first count records the time of the newest frame that already exists (0 if none). Later
// counts only count frames strictly newer than that. The result is false if grab mode cannot be
// switched on, if the engine call fails, or after 20 s.
bool TestDataCommands::grabFrames(int n)
{
    if (!send("enableDataGrabMode").value("result").toBool())
        return false;
    // The frames are counted in the engine's thread, which appends them.
    qint64 since = -1;
    int newer = 0;
    const auto count = [&](DeredoCore* e) {
        const QVector<TimestampedData> frames = e->getSpectrumData();
        // since is fixed by the first call only, so frames that were already present never count.
        if (since < 0)
            since = frames.isEmpty() ? 0 : frames.last().time;
        // Reset on each call because the whole frame list is recounted every time.
        newer = 0;
        for (const TimestampedData& frame : frames)
            newer += frame.time > since ? 1 : 0;
    };
    // This first run sets the baseline before any polling starts.
    if (!m_model->runInEngine(0, count))
        return false;
    return QTest::qWaitFor([&] { return m_model->runInEngine(0, count) && newer >= n; }, 20000);
}

void TestDataCommands::rawAndFilteredSamples()
{
    // rawData reads without taking, unlike grabRawData.
    const QJsonObject raw = send("rawData");
    QVERIFY(raw.value("result").toBool());
    const QJsonArray data = raw.value("data").toArray();
    QCOMPARE(data.size(), 2);
    for (int c = 0; c < 2; ++c) {
        const QVector<double> v = channel(data, c);
        QVERIFY(v.size() >= 2 * rate);
        // The upper bound is 10 s of storage plus one second of slack: 2750 samples.
        QVERIFY(v.size() <= 10 * rate + rate); // the storage time (10 s) bounds it
        // The device's own samples: the sine's amplitude, cut to two decimals.
        QVERIFY2(peak(v, 0) <= sineUv && peak(v, 0) > 0.99 * sineUv, qPrintable(QString::number(peak(v, 0))));
        // Two decimals means s × 100 is a whole number. For example, 12.34 becomes 1234.0.
        for (const double s : v)
            QVERIFY(std::abs(s * 100.0 - std::round(s * 100.0)) < 1e-6);
    }
    // Reading does not take the samples away.
    QVERIFY(channel(send("rawData").value("data").toArray(), 0).size() >= channel(data, 0).size());
    // Filtered samples exist as soon as the raw ones do, for both channels.
    const QJsonArray filtered = send("filteredData").value("data").toArray();
    QCOMPARE(filtered.size(), 2);
    QVERIFY(channel(filtered, 1).size() >= 2 * rate);
}

void TestDataCommands::filtersShapeTheSamples_data()
{
    // The filter values are sent as text, exactly as a client would put them in the query.
    QTest::addColumn<QString>("lpf");
    QTest::addColumn<QString>("hpf");
    QTest::addColumn<QString>("bsf");
    QTest::addColumn<double>("low"); // bounds of the amplitude ratio at 10 Hz
    QTest::addColumn<double>("high");
    const int order = 4; // the engine's default filter order
    // At 10 Hz, a 40 Hz low-pass gives x = 0.25 and about 0.99999; a 2 Hz high-pass gives x = 0.2
    // and about 0.999999. Their product is about 0.99999, so this row's lower bound is about 0.9.
    const double pass = butterworth(sineHz, 40.0, order, true) * butterworth(sineHz, 2.0, order, false);
    // A 50 Hz band stop is far from the sine, so only the pass band corners shape it.
    QTest::newRow("pass band") << "40"
                               << "2"
                               << "50" << 0.9 * pass << 1.05;
    // 3 × 0.0624 ≈ 0.187. This allows a margin over the analytic value, because a peak is measured
    // rather than an RMS.
    QTest::newRow("low-pass below the sine") << "5"
                                             << "0"
                                             << "0" << 0.0 << 3.0 * butterworth(sineHz, 5.0, order, true);
    // Corner 20 Hz over 10 Hz gives x = 2 again, so the bound is again about 0.187.
    QTest::newRow("high-pass above the sine") << "0"
                                              << "20"
                                              << "0" << 0.0 << 3.0 * butterworth(sineHz, 20.0, order, false);
    // A notch placed on the sine's own frequency must cut it below 20 %.
    QTest::newRow("band stop on the sine") << "0"
                                           << "0"
                                           << "10" << 0.0 << 0.2;
    // This last row leaves every filter off for the tests that run after it.
    QTest::newRow("all off") << "0"
                             << "0"
                             << "0" << 0.97 << 1.03;
}

void TestDataCommands::filtersShapeTheSamples()
{
    QFETCH(QString, lpf);
    QFETCH(QString, hpf);
    QFETCH(QString, bsf);
    QFETCH(double, low);
    QFETCH(double, high);
    // A "0" turns the filter off, as the data rows assume.
    QVERIFY(send("setLPF?value=" + lpf).value("result").toBool());
    QVERIFY(send("setHPF?value=" + hpf).value("result").toBool());
    QVERIFY(send("setBSF?value=" + bsf).value("result").toBool());
    QVERIFY(send("enableDataGrabMode").value("result").toBool());
    // Running an empty task in the engine's thread waits until the filter changes posted before it
    // have taken effect.
    QVERIFY(m_model->runInEngine(0, [](DeredoCore*) {})); // everything posted has run
    // This grab throws away samples that were filtered under the previous row's settings.
    send("grabFilteredData");                             // samples of the old filters
    const QJsonArray data = grabAfter(3.0);
    QCOMPARE(data.size(), 2);
    for (int c = 0; c < 2; ++c) {
        // The first second holds the filters' transient.
        const double ratio = peak(channel(data, c), rate) / sineUv;
        QVERIFY2(ratio >= low && ratio <= high,
                 qPrintable(QStringLiteral("ratio %1 outside %2..%3").arg(ratio).arg(low).arg(high)));
    }
    // Later tests expect grab mode to be off at their start; rhythmsHistory is refused without it.
    QVERIFY(send("disableDataGrabMode").value("result").toBool());
}

// Grabbing takes what it returns: every sample the engine produced is grabbed exactly once,
// which the engine's own sample count confirms.
void TestDataCommands::grabTakesEachSampleOnce()
{
    QVERIFY(send("enableDataGrabMode").value("result").toBool());
    // Empty task used as a barrier, so the grab mode switch has reached the engine.
    QVERIFY(m_model->runInEngine(0, [](DeredoCore*) {}));
    qint64 before = 0;
    // Emptying the grab buffer and reading the counter in one engine task leaves no sample between
    // them uncounted.
    QVERIFY(m_model->runInEngine(0, [&before](DeredoCore* e) {
        e->grabOriginalData();
        before = e->linkStatistics().samplesReceived;
    }));
    qint64 grabbed = 0;
    // About one second of polling, in 20 steps of 50 ms.
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(50);
        const QJsonArray data = send("grabRawData").value("data").toArray();
        grabbed += data.isEmpty() ? 0 : data.at(0).toArray().size();
    }
    qint64 after = 0;
    qint64 rest = 0;
    QVERIFY(m_model->runInEngine(0, [&](DeredoCore* e) {
        // Takes what the polls left behind; value(0) gives an empty channel, counted as 0, if
        // nothing is left.
        rest = e->grabOriginalData().value(0).size();
        after = e->linkStatistics().samplesReceived;
    }));
    // At least 125 samples must have flowed, so an equality of zeros cannot pass.
    QVERIFY(after - before > rate / 2);
    // Every sample produced in the window was grabbed exactly once: over HTTP or in this last
    // take.
    QCOMPARE(grabbed + rest, after - before);
    QVERIFY(send("disableDataGrabMode").value("result").toBool());
}

void TestDataCommands::spectrumPeakAtTheSine()
{
    // Requires three frames made after grab mode came on, so the history is fresh.
    QVERIFY(grabFrames(3));

    const QJsonObject history = send("getSpectrum");
    QVERIFY(history.value("result").toBool());
    const double step = history.value("frequencyStepHz").toDouble();
    QCOMPARE(history.value("deviceFrequencyHz").toDouble(), double(rate));
    QCOMPARE(history.value("windowSeconds").toDouble(), double(TestModel::spectrumWindowSeconds));
    QCOMPARE(float(history.value("windowStepSeconds").toDouble()), TestModel::spectrumStepSeconds);
    QCOMPARE(history.value("hanningPercent").toDouble(), 50.0);
    // The step must be fine enough that ±step around 10 Hz singles out one or two neighbouring
    // bins.
    QVERIFY(step > 0.0 && step <= 2.0);
    const QJsonArray frames = history.value("spectrum").toArray();
    QVERIFY(frames.size() >= 3);
    qint64 previous = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const QJsonValue& f : frames) {
        const qint64 t = qint64(f.toObject().value("t").toDouble());
        // Timestamps must not decrease, must not be in the future, and must be within the last
        // minute.
        QVERIFY(t >= previous && t <= now && t > now - 60000);
        previous = t;
        const QJsonArray d = f.toObject().value("d").toArray();
        QCOMPARE(d.size(), 2);
        for (int c = 0; c < 2; ++c) {
            const QVector<double> bins = channel(d, c);
            // The index of the largest bin times the step gives the peak frequency. With a step of
            // 0.5 Hz, the sine must land in bin 19, 20 or 21.
            const int top = int(std::max_element(bins.begin(), bins.end()) - bins.begin());
            QVERIFY2(std::abs(top * step - sineHz) <= step,
                     qPrintable(QStringLiteral("peak at %1 Hz").arg(top * step)));
        }
    }
    // Reading keeps the frames, grabbing takes them.
    QVERIFY(send("getSpectrum").value("spectrum").toArray().size() >= frames.size());
    // grabSpectrum hands over the frames and removes them.
    const int grabbed = send("grabSpectrum").value("spectrum").toArray().size();
    QVERIFY(grabbed >= frames.size());
    // A second grab right afterwards has only the frames that came in since, so it must be
    // shorter.
    QVERIFY(send("grabSpectrum").value("spectrum").toArray().size() < grabbed);

    // lastSpectrum answers one frame whose channels sit directly under "spectrum".
    const QJsonObject last = send("lastSpectrum");
    QVERIFY(last.value("result").toBool());
    const QJsonArray spectrum = last.value("spectrum").toArray();
    QCOMPARE(spectrum.size(), 2);
    const QVector<double> bins = channel(spectrum, 0);
    const int top = int(std::max_element(bins.begin(), bins.end()) - bins.begin());
    QVERIFY(std::abs(top * last.value("frequencyStepHz").toDouble() - sineHz) <= step);
    QVERIFY(send("disableDataGrabMode").value("result").toBool());
}

void TestDataCommands::rhythms()
{
    const QJsonObject answer = send("rhythms");
    QVERIFY(answer.value("result").toBool());
    const QJsonArray channels = answer.value("rhythms").toArray();
    QCOMPARE(channels.size(), 2);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const QJsonValue& c : channels) {
        const QJsonObject r = c.toObject();
        double sum = 0.0;
        // Band values are percentages of the spectrum's power.
        for (const char* band : {"alpha", "beta", "theta", "delta", "gamma"})
            sum += r.value(band).toDouble();
        // The five bands tile 0.5-50 Hz, a part of the whole spectrum; a 10 Hz sine is alpha.
        QVERIFY2(sum <= 100.01 && sum >= 90.0, qPrintable(QString::number(sum)));
        QVERIFY2(r.value("alpha").toDouble() > 70.0,
                 qPrintable(QString::number(r.value("alpha").toDouble())));
        const qint64 t = qint64(r.value("t").toDouble());
        // The rhythm's timestamp must lie within the last minute.
        QVERIFY(t <= now && t > now - 60000);
    }

    QCOMPARE(send("rhythmsHistory").value("result").toBool(), false); // grab mode off
    // rhythmsHistory needs grab mode; grabFrames switches it on and waits for two new frames.
    QVERIFY(grabFrames(2));
    const QJsonArray history = send("rhythmsHistory").value("history").toArray();
    QVERIFY(history.size() >= 2);
    for (const QJsonValue& frame : history) {
        QCOMPARE(frame.toArray().size(), 2);
        QVERIFY(frame.toArray().at(0).toObject().value("alpha").toDouble() > 70.0);
    }
    // Reading the history takes it, so a second read is shorter.
    QVERIFY(send("rhythmsHistory").value("history").toArray().size() < history.size());
    QVERIFY(send("disableDataGrabMode").value("result").toBool());
}

void TestDataCommands::indicesAndBci()
{
    for (const char* index : {"meditation", "concentration"}) {
        const QJsonObject answer = send(index);
        QVERIFY(answer.value("result").toBool());
        // The -2 default makes a missing member fail the range check instead of reading as 0.
        const double v = answer.value(index).toDouble(-2);
        QVERIFY2(v >= 0.0 && v <= 100.0, qPrintable(QString::number(v)));
    }
    // Emptying both index histories in the engine's thread means the reads below only see entries
    // from the frames that grabFrames waits for.
    QVERIFY(m_model->runInEngine(0, [](DeredoCore* e) {
        e->grabMetaIndexData(DeredoCore::Meditation);
        e->grabMetaIndexData(DeredoCore::Concentration);
    }));
    // Waits for five frames but asks for at least three entries, to leave room for frames that
    // produce no index.
    QVERIFY(grabFrames(5));
    for (const char* command : {"meditationHistory", "concentrationHistory"}) {
        const QJsonArray history = send(command).value("history").toArray();
        QVERIFY2(history.size() >= 3, command);
        qint64 previous = 0;
        for (const QJsonValue& s : history) {
            const qint64 t = qint64(s.toObject().value("t").toDouble());
            const double v = s.toObject().value("v").toDouble(-2);
            // Entries come oldest first.
            QVERIFY(t >= previous);
            QVERIFY(v >= 0.0 && v <= 100.0);
            previous = t;
        }
        QVERIFY(send(command).value("history").toArray().size() < history.size());
    }
    QVERIFY(send("disableDataGrabMode").value("result").toBool());

    const QJsonObject bci = send("bci");
    QVERIFY(bci.value("result").toBool());
    QCOMPARE(bci.value("mental_state").toInt(), -1); // no mental-state controller here
    for (const char* key : {"meditation", "concentration"}) {
        const double v = bci.value(key).toDouble(-2);
        // bci reports the indices as whole numbers.
        QCOMPARE(v, std::trunc(v));
        QVERIFY(v >= 0.0 && v <= 100.0);
    }
    // Node 1 is the second engine, which was never started.
    QCOMPARE(send("bci?node=1").value("error").toString(), QStringLiteral("Device is not connected"));

    // bcis answers one entry per engine, in node order.
    const QJsonArray all = send("bcis").value("results").toArray();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0).toObject().value("node").toInt(), 0);
    QCOMPARE(all.at(1).toObject().value("node").toInt(), 1);
    // The idle engine has no values yet.
    QCOMPARE(all.at(1).toObject().value("meditation").toInt(), -1);
    QCOMPARE(all.at(1).toObject().value("concentration").toInt(), -1);
}

void TestDataCommands::controlOptions()
{
    // Two proportional controls are expected, meditation first.
    const QJsonArray controls = send("controlOptions").value("controls").toArray();
    QCOMPARE(controls.size(), 2);
    QCOMPARE(controls.at(0).toObject().value("name").toString(), QStringLiteral("meditation"));
    QCOMPARE(controls.at(1).toObject().value("name").toString(), QStringLiteral("concentration"));
    for (const QJsonValue& c : controls) {
        QCOMPARE(c.toObject().value("type").toString(), QStringLiteral("proportional"));
        QVERIFY(c.toObject().value("color").toString().startsWith('#'));
    }
}

// A core application without a GUI; its event loop drives the qWaitFor polls and the engine
// threads' signals.
QTEST_GUILESS_MAIN(TestDataCommands)
#include "tst_datacommands.moc"
