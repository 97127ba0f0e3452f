// Pushes of real engines (the generator, in their own threads) through the command server to
// real WebSocket clients (python3-websockets): consecutive sample indices, nodes kept apart,
// unsubscribe, slow readers, every topic, and the Python client of clients/python.
#include "pushfixture.h"
#include "tests/api/clientprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QtTest>

namespace {
// The literal is joined at compile time to the directory macro, so the script path is fixed when
// the test is built.
const QString script = QStringLiteral(TALVIMARK_PUSH_TEST_DIR "/pushclient.py");
}

// QtTest runs these slots in declaration order against one fixture, so the engines keep streaming
// between tests and sample indices never start again from zero.
class TestEnginePush : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Destroying the fixture deletes the bridge first, then the server, then each engine inside
    // its own thread.
    void cleanupTestCase() { m_fixture.reset(); }
    void topicsInTheReference();
    void topics_data();
    void topics();
    void unsubscribeStops();
    void slowReaderDropped();
    void deviceAndRecordEvents();
    void pythonClient();
    void alphaExample();
    void noGapsForAMinute();

private:
    // Runs the script while this thread's event loop keeps serving; one JSON object per line.
    QList<QJsonObject> client(const QStringList& args, int timeoutMs = 60000);

    // Null until initTestCase; every other slot relies on it.
    std::unique_ptr<PushFixture> m_fixture;
};

QList<QJsonObject> TestEnginePush::client(const QStringList& args, int timeoutMs)
{
    // The script always receives its own path and the WebSocket port first, then the mode and its
    // arguments.
    return jsonLines(runClientProcess(QStringLiteral("/usr/bin/python3"),
                                      QStringList{script, m_fixture->wsPort()} + args, timeoutMs));
}

void TestEnginePush::initTestCase()
{
    m_fixture = std::make_unique<PushFixture>();
    // Fails if the server cannot listen or if either generator refuses to start.
    QVERIFY(m_fixture->start());
    // An engine counts its device as started with the first block.
    QTRY_VERIFY_WITH_TIMEOUT(m_fixture->engine(0)->isDeviceStarted(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_fixture->engine(1)->isDeviceStarted(), 20000);
    // Confirms that node 0 is the 21-channel engine, which the channel counts in topics_data rely
    // on.
    QCOMPARE(m_fixture->engine(0)->getCurrentMontage().size(), 21);
}

void TestEnginePush::topicsInTheReference()
{
    const QString help = m_fixture->server->processManualMessage(QStringLiteral("help"));
    // Every topic the bridge describes must be registered in the hub and must appear in the help
    // as "topic (".
    for (const QString& topic : EnginePushBridge::topicDescriptions().keys()) {
        QVERIFY2(m_fixture->server->pushHub()->hasTopic(topic), qPrintable(topic));
        QVERIFY2(help.contains(topic + QStringLiteral(" (")), qPrintable(topic));
    }
    // The C++ literal is the text {\"push\":\"filtered\" with a backslash before each quote, so
    // the help must carry an escaped filtered-push example.
    QVERIFY(help.contains(QLatin1String("{\\\"push\\\":\\\"filtered\\\"")));
}

void TestEnginePush::topics_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<int>("node");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("channels"); // length of the per-channel array under keys[0], -1: none
    // Rows alternate between the nodes, so each push's channel count (21 or 3) also shows which
    // engine it came from.
    QTest::newRow("filtered 0") << "filtered" << 0 << QStringList{"data"} << 21;
    QTest::newRow("raw 1") << "raw" << 1 << QStringList{"data"} << 3;
    QTest::newRow("rhythms 0") << "rhythms" << 0 << QStringList{"rhythms"} << 21;
    QTest::newRow("spectrum 1") << "spectrum" << 1 << QStringList{"spectra", "step", "channels"} << 3;
    QTest::newRow("quality 0") << "quality" << 0 << QStringList{"quality"} << 21;
    // -1 skips the length check for topics that carry no per-channel array.
    QTest::newRow("indices 1") << "indices" << 1 << QStringList{"custom"} << -1;
    QTest::newRow("link 1") << "link" << 1 << QStringList{"link"} << -1;
}

void TestEnginePush::topics()
{
    QFETCH(QString, topic);
    QFETCH(int, node);
    QFETCH(QStringList, keys);
    QFETCH(int, channels);
    const QList<QJsonObject> lines = client(
        {QStringLiteral("collect"), topic, QString::number(node), QStringLiteral("3"), QStringLiteral("20")});
    // One line holds the subscribe answer and three lines hold the pushes requested by "3".
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0].value(QStringLiteral("answer")).toObject().value(QStringLiteral("result")),
             QJsonValue(true));
    // Starting at -1 lets the first push pass the ordering check.
    qint64 previous = -1;
    for (int i = 1; i < lines.size(); ++i) {
        const QJsonObject& push = lines[i];
        QCOMPARE(push.value(QStringLiteral("node")).toInt(), node);
        // A missing index becomes -1 and fails the next check.
        const qint64 index = qint64(push.value(QStringLiteral("index")).toDouble(-1));
        QVERIFY(index >= 0);
        // The engine's index is read after the pushes arrived, so no push can be ahead of it.
        QVERIFY(index <= m_fixture->engine(node)->sampleIndex());
        // Consecutive pushes may repeat an index but must never go back.
        QVERIFY(index >= previous);
        previous = index;
        // The timestamp must be large enough to be wall-clock milliseconds, not seconds or a
        // sample count.
        QVERIFY(push.value(QStringLiteral("t")).toDouble() > 1.6e12);
        for (const QString& key : keys)
            QVERIFY2(push.contains(key), qPrintable(key));
        if (channels >= 0)
            QCOMPARE(push.value(keys.first()).toArray().size(), channels);
    }
    if (topic == QLatin1String("rhythms")) {
        const QJsonObject first = lines[1].value(QStringLiteral("rhythms")).toArray().first().toObject();
        // The first entry follows the montage order, whose first channel is Fp1.
        QCOMPARE(first.value(QStringLiteral("channel")).toString(), QStringLiteral("Fp1"));
        QVERIFY(first.value(QStringLiteral("alpha")).toDouble() >= 0.0);
    }
    if (topic == QLatin1String("link")) {
        const QJsonObject link = lines[1].value(QStringLiteral("link")).toObject();
        QVERIFY(link.value(QStringLiteral("samplesReceived")).toDouble() > 0);
        // A link push reports as many received samples as its own index.
        QCOMPARE(link.value(QStringLiteral("samplesReceived")).toDouble(),
                 lines[1].value(QStringLiteral("index")).toDouble());
    }
}

void TestEnginePush::unsubscribeStops()
{
    // The spy records each change in demand that the hub signals to the bridge.
    QSignalSpy demand(m_fixture->server->pushHub(), &HTWSPushHub::demandChanged);
    const QList<QJsonObject> lines =
        client({QStringLiteral("unsubscribe"), QStringLiteral("filtered"), QStringLiteral("1")});
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].value(QStringLiteral("before")).toInt(), 3);
    QCOMPARE(lines[0].value(QStringLiteral("answer")).toObject().value(QStringLiteral("removed")).toInt(), 1);
    QCOMPARE(lines[0].value(QStringLiteral("after")).toInt(), 0);
    // The bridge was told that the topic is wanted and then that it is not.
    QCOMPARE(demand.size(), 2);
    // The third signal argument is the wanted flag.
    QCOMPARE(demand[0].value(2).toBool(), true);
    QCOMPARE(demand[1].value(2).toBool(), false);
    // Node 1 must be left with no filtered subscribers, so later tests start clean.
    QCOMPARE(m_fixture->server->pushHub()->subscriberCount(QStringLiteral("filtered"), 1), 0);
}

void TestEnginePush::slowReaderDropped()
{
    HTWSPushHub* hub = m_fixture->server->pushHub();
    const qint64 limit = hub->pushBacklogLimit();
    // With the backlog limit lowered to 64 KiB, a slow reader overflows quickly.
    hub->setPushBacklogLimit(64 * 1024);
    const QList<QJsonObject> lines =
        client({QStringLiteral("slow"), QStringLiteral("12"), QStringLiteral("spectrum:0"),
                QStringLiteral("filtered:0"), QStringLiteral("raw:0")});
    // The limit is restored before any check, so a failing comparison cannot leave the small limit
    // in place for later tests.
    hub->setPushBacklogLimit(limit);
    QCOMPARE(lines.size(), 1);
    const QJsonObject dropped = lines[0].value(QStringLiteral("dropped")).toObject();
    QCOMPARE(dropped.value(QStringLiteral("push")).toString(), QStringLiteral("dropped"));
    // The dropped notice lists all three subscriptions the client held.
    QCOMPARE(dropped.value(QStringLiteral("subscriptions")).toArray().size(), 3);
    QCOMPARE(lines[0].value(QStringLiteral("pushesAfterDrop")).toInt(), 0);
    // Dropping the client removed all of its subscriptions from the hub.
    for (const QString& topic :
         {QStringLiteral("spectrum"), QStringLiteral("filtered"), QStringLiteral("raw")})
        QCOMPARE(hub->subscriberCount(topic, 0), 0);
    // The engine went on at its own pace meanwhile.
    QVERIFY(m_fixture->engine(0)->linkStatistics().measuredRate > 200.0f);
}

void TestEnginePush::deviceAndRecordEvents()
{
    EngineThread& e = *m_fixture->engines[1];
    DeredoCore* engine = m_fixture->engine(1);
    HTWSPushHub* hub = m_fixture->server->pushHub();
    const QString folder = m_fixture->dir.path() + QStringLiteral("/records");
    // Records go under the fixture's temporary folder so their paths can be checked against it.
    e.run([engine, folder] { engine->setDataFolder(folder); });

    auto collect = [this](const QString& topic) {
        // Unlike client(), this starts the process without waiting, so the test can act while both
        // clients listen; parenting to this deletes the process with the test object.
        auto* process = new QProcess(this);
        process->start(QStringLiteral("/usr/bin/python3"),
                       {script, m_fixture->wsPort(), QStringLiteral("collect"), topic, QStringLiteral("1"),
                        QStringLiteral("2"), QStringLiteral("30")});
        return process;
    };
    // A device client's output is its answer followed by the two events it waits for, hence the
    // three lines checked below.
    QProcess* deviceClient = collect(QStringLiteral("device"));
    QProcess* recordClient = collect(QStringLiteral("record"));
    // Once both listen: a record started and stopped, the device stopped and started.
    bool triggered = false;
    QTimer poll;
    // Triggering before both subscriptions exist on node 1 would lose events, so the timer keeps
    // polling the hub until both appear.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (triggered || hub->subscriberCount(QStringLiteral("device"), 1) == 0 ||
            hub->subscriberCount(QStringLiteral("record"), 1) == 0)
            return;
        // The flag makes the sequence run only once, even though the timer keeps firing.
        triggered = true;
        // Each run blocks until the engine thread has finished, so the events occur strictly in
        // this order.
        e.run([engine] { engine->startRecord(); });
        e.run([engine] { engine->stopRecord(); });
        e.run([engine] { engine->stopDevice(); });
        // Restarting the generator leaves node 1 streaming for the tests that follow.
        e.startGenerator();
    });
    // The timer only fires while the wait below spins this thread's event loop.
    poll.start(50);
    // The server lives in this thread: wait with its event loop running.
    QTRY_VERIFY_WITH_TIMEOUT(deviceClient->state() == QProcess::NotRunning &&
                                 recordClient->state() == QProcess::NotRunning,
                             60000);
    // Without this check, clients that timed out before the sequence ran would not be reported as
    // such.
    QVERIFY(triggered);
    const QList<QJsonObject> device = jsonLines(deviceClient->readAllStandardOutput());
    const QList<QJsonObject> record = jsonLines(recordClient->readAllStandardOutput());

    QCOMPARE(device.size(), 3);
    QCOMPARE(device[1].value(QStringLiteral("event")).toString(), QStringLiteral("stopped"));
    QCOMPARE(device[2].value(QStringLiteral("event")).toString(), QStringLiteral("started"));
    // The device reported after the restart is the engine's current device.
    QCOMPARE(device[2].value(QStringLiteral("device")).toObject().value(QStringLiteral("name")).toString(),
             engine->getCurrentDevice().name);
    QCOMPARE(record.size(), 3);
    QCOMPARE(record[1].value(QStringLiteral("event")).toString(), QStringLiteral("started"));
    QVERIFY(record[1].value(QStringLiteral("path")).toString().startsWith(folder));
    QCOMPARE(record[2].value(QStringLiteral("event")).toString(), QStringLiteral("stopped"));
    QVERIFY(!record[2].value(QStringLiteral("paths")).toArray().isEmpty());
}

void TestEnginePush::pythonClient()
{
    // The HTTP port lets the script try the same commands over plain HTTP as well.
    const QList<QJsonObject> lines = client({QStringLiteral("client"), m_fixture->httpPort()});
    QCOMPARE(lines.size(), 1);
    const QJsonObject r = lines[0];
    QCOMPARE(r.value(QStringLiteral("httpHelp")).toBool(), true);
    QCOMPARE(r.value(QStringLiteral("httpSubscribeError")).toString(),
             QStringLiteral("Pushes need a WebSocket connection: send this command over WebSocket"));
    QCOMPARE(r.value(QStringLiteral("wsHelp")).toBool(), true);
    // The default of true makes a missing key fail the check.
    QCOMPARE(r.value(QStringLiteral("unknownTopic")).toBool(true), false);
    QCOMPARE(r.value(QStringLiteral("pushes")).toInt(), 10);
    QCOMPARE(r.value(QStringLiteral("consecutive")).toBool(), true);
    // Ten pushes give nine gaps between consecutive indices, and every gap must be zero.
    QCOMPARE(r.value(QStringLiteral("gaps")).toArray(), QJsonArray({0, 0, 0, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(r.value(QStringLiteral("nodes")).toArray(), QJsonArray({1}));
    QCOMPARE(r.value(QStringLiteral("callbackPushes")).toBool(), true);
    QCOMPARE(r.value(QStringLiteral("trackerGaps")).toArray(), QJsonArray({0, 0, 5, -35}));
    // The expected loss of 5 matches the sum of the positive tracker gaps alone; the step of -35
    // adds nothing.
    QCOMPARE(r.value(QStringLiteral("trackerLost")).toInt(), 5);
}

void TestEnginePush::alphaExample()
{
    const QList<QJsonObject> lines = client({QStringLiteral("example"), QStringLiteral("3")});
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].value(QStringLiteral("code")).toInt(), 0);
    const QJsonArray printed = lines[0].value(QStringLiteral("lines")).toArray();
    QCOMPARE(printed.size(), 3);
    for (const QJsonValue& line : printed) {
        const QStringList parts = line.toString().split(QLatin1Char('\t'));
        QCOMPARE(parts.size(), 3);
        QVERIFY(parts[2].startsWith(QLatin1String("alpha ")));
        // mid(6) skips "alpha " and section keeps text up to the next space, so "alpha 42.5 %"
        // would give 42.5.
        const double share = parts[2].mid(6).section(QLatin1Char(' '), 0, 0).toDouble();
        QVERIFY2(share >= 0.0 && share <= 100.0, qPrintable(line.toString()));
    }
}

void TestEnginePush::noGapsForAMinute()
{
    // An unset, zero or non-numeric variable reads as 0 and falls back to 60 seconds.
    const int seconds = qEnvironmentVariableIntValue("TALVIMARK_PUSH_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("TALVIMARK_PUSH_SECONDS")
                            : 60;
    // Read before subscribing, so every streamed sample must come at or after this index.
    const qint64 startIndex = m_fixture->engine(0)->sampleIndex();
    const QList<QJsonObject> lines =
        client({QStringLiteral("streams"), QString::number(seconds), QStringLiteral("filtered:0"),
                QStringLiteral("raw:0"), QStringLiteral("filtered:1")},
               (seconds + 60) * 1000);
    QCOMPARE(lines.size(), 1);
    const QJsonObject streams = lines[0].value(QStringLiteral("streams")).toObject();
    const QList<QPair<QString, int>> expected{
        {QStringLiteral("filtered:0"), 21}, {QStringLiteral("raw:0"), 21}, {QStringLiteral("filtered:1"), 3}};
    for (const auto& [key, channels] : expected) {
        const QJsonObject s = streams.value(key).toObject();
        const QByteArray text = QJsonDocument(s).toJson(QJsonDocument::Compact);
        // A missing count reads as -1 and fails just like a gap.
        QVERIFY2(s.value(QStringLiteral("gaps")).toInt(-1) == 0, text.constData());
        QVERIFY2(s.value(QStringLiteral("missingFields")).toInt(-1) == 0, text.constData());
        // The reported channel counts must be exactly the single expected value.
        QCOMPARE(s.value(QStringLiteral("channels")).toArray(), QJsonArray({channels}));
        // What arrived is what the engine counted over the same span (no block skipped at the ends).
        const double samples = s.value(QStringLiteral("samples")).toDouble();
        // For example, first 1000 and end 16000 must come with 15000 samples; a block lost at
        // either end would break this equality.
        QCOMPARE(s.value(QStringLiteral("end")).toDouble() - s.value(QStringLiteral("first")).toDouble(),
                 samples);
        QVERIFY2(s.value(QStringLiteral("end")).toDouble() <=
                     double(m_fixture->engine(key.endsWith('0') ? 0 : 1)->sampleIndex()),
                 text.constData());
    }
    // 21 channels at 250 Hz for the whole span (the generator keeps real time).
    const double samples0 =
        streams.value(QStringLiteral("filtered:0")).toObject().value(QStringLiteral("samples")).toDouble();
    // At least 90% of real time, e.g. 13500 samples over 60 seconds.
    QVERIFY2(samples0 >= 0.9 * 250 * seconds, qPrintable(QString::number(samples0)));
    QVERIFY(
        streams.value(QStringLiteral("filtered:0")).toObject().value(QStringLiteral("first")).toDouble() >=
        startIndex);
    // The raw stream's gaps were checked above; here it must also have delivered something.
    QCOMPARE(streams.value(QStringLiteral("raw:0")).toObject().value(QStringLiteral("samples")).toDouble() >
                 0,
             true);
}

// A core application without a GUI supplies the event loop the server needs in this thread.
QTEST_GUILESS_MAIN(TestEnginePush)
#include "tst_enginepush.moc"
