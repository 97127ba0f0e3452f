// Cursor reads of the engine and the "since" answer of the data commands: every reader gets the
// samples after its own cursor, learns when some had already left the buffers, and nobody's
// grab buffer is touched.
#include "api/basederedocorenodecommand.h"
#include "api/push/sincecursor.h"
#include "tests/core/enginefixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {
// Samples per second given to the fixture. With a storage time of one second the buffers hold this
// many samples per channel, which is why 300 fed samples leave 175..299 in answers_data.
constexpr int kRate = 125;
// Matches the three channel names given to the fixture in init; every answer's "data" array must
// have this many entries.
constexpr int kChannels = 3;

// Every device sample's value is its running index, so a sample says where it came from.
QVector<QVector<float>> countingBlock(qint64 start, int n)
{
    // One row per channel, each carrying the same values, so any channel can be checked against
    // the running index. For example, countingBlock(100, 3) gives every channel {100, 101, 102}.
    QVector<QVector<float>> block(kChannels, QVector<float>(n));
    for (int c = 0; c < kChannels; ++c)
        for (int k = 0; k < n; ++k)
            block[c][k] = float(start + k);
    return block;
}

// A map holding only the "since" key, in the shape a data command receives after the message is
// parsed.
QMap<QString, QString> sinceArgs(const QString& since)
{
    return {{QStringLiteral("since"), since}};
}
} // namespace

class TestSinceCursor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_fixture.reset(); }
    void answers_data();
    void answers();
    void filteredCursorMatchesTheBuffer();
    void readersShareSamplesAndLeaveTheGrabAlone();
    void indexSurvivesARebuildAndRestartsWithTheDevice();
    void spectrumFramesByTime();

private:
    // Splits `samples` into pieces of `block`, and the last piece may be shorter: feed(60) sends
    // 25, 25 and 10. m_fed carries the index across calls, so values keep counting between feeds.
    void feed(int samples, int block = 25);

    std::unique_ptr<EngineFixture> m_fixture;
    // Index of the next sample to be fed. It is reset in init so each test function counts from
    // zero.
    qint64 m_fed = 0;
};

void TestSinceCursor::init()
{
    m_fixture = std::make_unique<EngineFixture>(QStringLiteral("O1,O2,T3"), kRate);
    // The device must be running before the storage time is set and samples are fed.
    QVERIFY(m_fixture->startQuiet());
    m_fixture->engine->setStorageTimeSeconds(1); // kRate samples per channel
    m_fed = 0;
}

void TestSinceCursor::feed(int samples, int block)
{
    while (samples > 0) {
        const int n = std::min(block, samples);
        m_fixture->engine->addDataChannelWise(countingBlock(m_fed, n));
        m_fed += n;
        samples -= n;
    }
}

void TestSinceCursor::answers_data()
{
    QTest::addColumn<QString>("since");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("first"); // index of the first sample answered
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("dropped"); // -1: no "dropped" key
    // 300 samples fed, the buffers hold the last 125: 175..299.
    QTest::newRow("0: all that is held, the rest reported lost") << "0" << true << 175 << 125 << 175;
    QTest::newRow("the oldest held sample") << "175" << true << 175 << 125 << -1;
    QTest::newRow("inside the held samples") << "250" << true << 250 << 50 << -1;
    QTest::newRow("the previous next: nothing new") << "300" << true << 300 << 0 << -1;
    // A cursor past the newest sample still succeeds with empty data and next 300. The 300 in
    // "first" only serves the empty per-sample loop, since no "dropped" key is expected.
    QTest::newRow("far future") << "1000000000000" << true << 300 << 0 << -1;
    QTest::newRow("spaces around a number") << " 290 " << true << 290 << 10 << -1;
    // Rejected rows must fail with an error naming 'since' and must carry no "data".
    QTest::newRow("abc") << "abc" << false << 0 << 0 << -1;
    QTest::newRow("-1") << "-1" << false << 0 << 0 << -1;
    QTest::newRow("fraction") << "1.5" << false << 0 << 0 << -1;
    // The empty string still counts as a request, because isRequested is checked for every row,
    // but it is not a valid cursor.
    QTest::newRow("empty (a JSON number over WebSocket)") << "" << false << 0 << 0 << -1;
    // Larger than any qint64, so parsing fails rather than clamping to the newest sample.
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << false << 0 << 0 << -1;
}

void TestSinceCursor::answers()
{
    QFETCH(QString, since);
    QFETCH(bool, ok);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, dropped);
    feed(300);

    QJsonObject result;
    // Every row, valid or not, must count as a request, because only the key's presence matters
    // here.
    QVERIFY(SinceCursor::isRequested(sinceArgs(since)));
    QCOMPARE(SinceCursor::answer(m_fixture->engine.get(), SinceCursor::Raw, sinceArgs(since), result), ok);
    if (!ok) {
        QVERIFY(result.value(QStringLiteral("error")).toString().contains(QLatin1String("'since'")));
        QVERIFY(!result.contains(QStringLiteral("data")));
        return;
    }
    // "next" is the index after the newest sample, 300 for every accepted cursor. It is read as a
    // double because JSON numbers are doubles.
    QCOMPARE(result.value(QStringLiteral("next")).toDouble(), 300.0);
    // "dropped" and "first" appear together only when the cursor lies before the oldest held
    // sample. For since=0 the samples 0..174 were lost, so dropped is 175 and the data start at
    // 175.
    QCOMPARE(result.contains(QStringLiteral("dropped")), dropped >= 0);
    QCOMPARE(result.contains(QStringLiteral("first")), dropped >= 0);
    if (dropped >= 0) {
        QCOMPARE(result.value(QStringLiteral("dropped")).toInt(), dropped);
        QCOMPARE(result.value(QStringLiteral("first")).toInt(), first);
    }
    const QJsonArray data = result.value(QStringLiteral("data")).toArray();
    QCOMPARE(data.size(), kChannels);
    for (const QJsonValue& channel : data) {
        const QJsonArray samples = channel.toArray();
        QCOMPARE(samples.size(), count);
        for (int k = 0; k < samples.size(); ++k)
            QCOMPARE(samples[k].toDouble(), double(first + k)); // raw = the device's value = its index
    }
}

// The buffer holds 125 samples. A cursor at 260 must give the last 300 - 260 = 40 samples of each
// channel, the same values getFilteredData ends with.
void TestSinceCursor::filteredCursorMatchesTheBuffer()
{
    feed(300);
    qint64 next = -1;
    qint64 first = -1;
    const QVector<QVector<float>> since = m_fixture->engine->getFilteredDataSince(260, &next, &first);
    const QVector<QVector<float>> whole = m_fixture->engine->getFilteredData();
    QCOMPARE(next, qint64(300));
    QCOMPARE(first, qint64(260));
    QCOMPARE(since.size(), whole.size());
    for (int c = 0; c < whole.size(); ++c)
        QCOMPARE(since[c], whole[c].mid(whole[c].size() - 40));
}

void TestSinceCursor::readersShareSamplesAndLeaveTheGrabAlone()
{
    DeredoCore* engine = m_fixture->engine.get();
    // Grab mode makes the engine gather samples for grabFilteredData; the rest of the test checks
    // that cursor reads leave that gathering intact.
    engine->enableDataGrabMode(true);
    feed(50);
    QJsonObject a;
    QJsonObject b;
    QVERIFY(SinceCursor::answer(engine, SinceCursor::Filtered, sinceArgs(QStringLiteral("0")), a));
    // A second reader with the same cursor gets identical samples, so a cursor read consumes
    // nothing.
    QVERIFY(SinceCursor::answer(engine, SinceCursor::Filtered, sinceArgs(QStringLiteral("0")), b));
    QCOMPARE(a.value(QStringLiteral("data")), b.value(QStringLiteral("data")));
    QCOMPARE(a.value(QStringLiteral("data")).toArray().first().toArray().size(), 50);
    // The grab still gets everything it gathered.
    const QVector<QVector<float>> grabbed = engine->grabFilteredData();
    QCOMPARE(grabbed.size(), kChannels);
    QCOMPARE(grabbed.first().size(), 50);
    QCOMPARE(BaseDeredoCoreNodeCommand::channelWiseToJson(grabbed),
             a.value(QStringLiteral("data")).toArray());
}

void TestSinceCursor::indexSurvivesARebuildAndRestartsWithTheDevice()
{
    DeredoCore* engine = m_fixture->engine.get();
    feed(100);
    QCOMPARE(engine->sampleIndex(), qint64(100));
    // The index must not reset here, even though the buffers are emptied.
    engine->setHPF(1.0f, true); // empties the buffers
    qint64 next = -1;
    qint64 first = -1;
    // The index survives the rebuild: a cursor at 100 gets empty data and next stays 100.
    QVERIFY(engine->getRawDataSince(100, &next, &first).first().isEmpty());
    QCOMPARE(next, qint64(100));
    feed(25);
    // Cursor 50 predates everything held after the rebuild, so first reports 100 and the data are
    // the 25 new samples, values 100..124.
    const QVector<QVector<float>> raw = engine->getRawDataSince(50, &next, &first);
    QCOMPARE(next, qint64(125));
    QCOMPARE(first, qint64(100)); // 50..99 went with the rebuild
    QCOMPARE(raw.first(), countingBlock(100, 25).first());

    // A fresh device start resets sampleIndex to 0, unlike the rebuild above.
    engine->stopDevice();
    QVERIFY(m_fixture->startQuiet());
    QCOMPARE(engine->sampleIndex(), qint64(0));
    // A cursor from before the restart lies in the future: nothing, and where to resume.
    QVERIFY(engine->getRawDataSince(125, &next, &first).value(0).isEmpty());
    QCOMPARE(next, qint64(0));
}

// Spectrum frames are keyed by their time in milliseconds, not by sample index. The cursor must
// return only frames strictly newer than the given time.
void TestSinceCursor::spectrumFramesByTime()
{
    DeredoCore* engine = m_fixture->engine.get();
    engine->enableDataGrabMode(true);
    // 20 × 25 + 6 × 125 = 1250 samples, 10 s at kRate, so ten seconds of storage keeps every frame
    // fed below.
    engine->setStorageTimeSeconds(10);
    qint64 nextMs = -1;
    // Before any samples there are no frames, and nextMs reports 0.
    QVERIFY(engine->getSpectrumDataSince(0, &nextMs).isEmpty());
    QCOMPARE(nextMs, qint64(0));
    for (int i = 0; i < 20; ++i) {
        // Twenty blocks of a fifth of a second each (25 samples).
        feed(kRate / 5, kRate / 5);
        QTest::qWait(2); // frames a few ms apart, as a live device delivers them
    }
    // Six more seconds in the default 25-sample blocks, fed without waits.
    feed(6 * kRate);
    const QVector<TimestampedData> all = engine->getSpectrumData();
    QVERIFY(all.size() > 3);
    const QVector<TimestampedData> since0 = engine->getSpectrumDataSince(0, &nextMs);
    QCOMPARE(since0.size(), all.size());
    QCOMPARE(nextMs, all.last().time);
    // Only frames stamped after the middle frame are counted. A frame at exactly the cursor time
    // is not repeated to a reader who already has it.
    const qint64 middle = all[all.size() / 2].time;
    int newer = 0;
    for (const TimestampedData& frame : all)
        newer += frame.time > middle ? 1 : 0;
    QCOMPARE(engine->getSpectrumDataSince(middle, &nextMs).size(), newer);
    // A cursor at the newest frame's time yields nothing and leaves nextMs at that time.
    QVERIFY(engine->getSpectrumDataSince(all.last().time, &nextMs).isEmpty());
    QCOMPARE(nextMs, all.last().time);
}

QTEST_GUILESS_MAIN(TestSinceCursor)
#include "tst_sincecursor.moc"
