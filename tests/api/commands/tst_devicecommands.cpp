// The device, storage and filter commands over two engines in their own threads (the first with
// the generator offered and started, the second idle). The engines are checked directly, as the
// independent side of every answer.

#include "commandclient.h"
#include "testmodel.h"

#include "api/server/talvimarkdataserver.h"
#include "core/deredocore.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

// Drives the device, storage, filter and montage commands through the data server and checks each
// answer against the engines themselves. QtTest runs the slots in declaration order and each data
// row in table order, so later rows and slots rely on the state earlier ones leave behind: engine
// 0 running the generator, engine 1 idle, and grab mode off.
class TestDeviceCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void nodeChecks_data();
    void nodeChecks();
    void listAndCount();
    void searchRequests();
    void startDevice_data();
    void startDevice();
    void getDeviceInfo_data();
    void getDeviceInfo();
    void currentDeviceInfo();
    void favourite_data();
    void favourite();
    void storageTime_data();
    void storageTime();
    void setFilter_data();
    void setFilter();
    void setFiltersRestoresDefaults();
    void grabModeSwitch();
    void setMontage_data();
    void setMontage();

private:
    // Every test reaches the server only through this. The tables mix HTTP-style query strings
    // with WebSocket-style JSON text, and both come back as one answer object.
    QJsonObject send(const QString& message) { return ask(*m_server, message); }
    // Gives the name of the first device engine 0 found, or an empty string if it found none. The
    // tests expect this name on any device that a start command accepts.
    QString generatorName() const;

    // Created in initTestCase and deleted in cleanupTestCase; no slot replaces it.
    TestModel* m_model = nullptr;
    // Holds a pointer to m_model, so it is created after the model and deleted before it.
    TalvimarkDataServer* m_server = nullptr;
};

// Sets up two generators. The first uses the defaults, which the later checks expect to be 250 Hz
// with channels O1 and O2. The second has three channels at 125 Hz. Only engine 0 is started,
// which keeps engine 1 idle for the "no device" rows.
void TestDeviceCommands::initTestCase()
{
    TestModel::Generator second;
    second.channels = QStringLiteral("F3,F4,C3");
    second.rate = 125;
    m_model = new TestModel({TestModel::Generator(), second});
    m_server = new TalvimarkDataServer(0, m_model->folder() + QStringLiteral("/web"), m_model, nullptr, 0);
    // If this fails, every later slot that expects a running engine 0 would fail for an unrelated
    // reason, so the case stops here.
    QVERIFY(m_model->startGenerator(0));
}

void TestDeviceCommands::cleanupTestCase()
{
    // The server goes first because it still points at the model.
    delete m_server;
    delete m_model;
}

QString TestDeviceCommands::generatorName() const
{
    // Reads engine 0's list straight from the test thread, not through the server, so it serves as
    // the independent side of the comparison.
    const QList<DeviceInfo> found = m_model->engine(0)->getFoundDevices();
    return found.isEmpty() ? QString() : found.first().name;
}

void TestDeviceCommands::nodeChecks_data()
{
    // An accepted row has result true and an empty error; a missing "error" key also reads as an
    // empty string.
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");
    const QString noNode = QStringLiteral("This node index does not exist");
    const QString noDevice = QStringLiteral("Device is not connected");
    const QString noGrab =
        QStringLiteral("For general optimisation this data is available in data grab mode only. "
                       "Use command 'enableDataGrabMode' to start grabbing data history");
    // These rows address node 1, the idle engine, so each command stops at the device check.
    QTest::newRow("rhythms without device") << "rhythms?node=1" << false << noDevice;
    QTest::newRow("meditation without device")
        << "{\"command\":\"meditation\",\"node\":\"1\"}" << false << noDevice;
    QTest::newRow("data without device") << "rawData?node=1" << false << noDevice;
    QTest::newRow("montage without device") << "setMontage?node=1&channelnames=a,b,c" << false << noDevice;
    // Only nodes 0 and 1 exist, so both 5 and -1 are refused with the node error.
    QTest::newRow("node beyond the engines") << "getFilters?node=5" << false << noNode;
    QTest::newRow("negative node") << "deviceCount?node=-1" << false << noNode;
    // The text "abc" is not refused; the row expects it to reach node 0 and succeed.
    QTest::newRow("node not a number addresses the first") << "getFilters?node=abc" << true << QString();
    // These rows go to node 0, which runs but is not in grab mode, so they hit the grab-mode
    // check.
    QTest::newRow("grab without grab mode") << "grabRawData" << false << noGrab;
    QTest::newRow("filtered grab without grab mode") << "grabFilteredData" << false << noGrab;
    QTest::newRow("spectrum without grab mode") << "getSpectrum" << false << noGrab;
    QTest::newRow("spectrum grab without grab mode") << "grabSpectrum" << false << noGrab;
    QTest::newRow("history without grab mode") << "meditationHistory" << false << noGrab;
    QTest::newRow("rhythm history without grab mode") << "rhythmsHistory" << false << noGrab;
    QTest::newRow("raw data needs no grab mode") << "rawData" << true << QString();
    QTest::newRow("last spectrum needs no grab mode") << "lastSpectrum" << true << QString();
}

void TestDeviceCommands::nodeChecks()
{
    QFETCH(QString, message);
    QFETCH(bool, result);
    QFETCH(QString, error);
    // These are the preconditions the rows depend on. grabModeSwitch runs later and turns grab
    // mode off again before it ends.
    QVERIFY(!m_model->engine(1)->isDeviceStarted());
    QVERIFY(!m_model->engine(0)->isDataGrabModeEnabled());
    const QJsonObject answer = send(message);
    // For accepted rows, comparing the error against an empty QString also proves that no error
    // text was sent.
    QCOMPARE(answer.value("result").toBool(), result);
    QCOMPARE(answer.value("error").toString(), error);
}

void TestDeviceCommands::listAndCount()
{
    // The search inside startGenerator filled this list, so it cannot be empty here.
    const QList<DeviceInfo> found = m_model->engine(0)->getFoundDevices();
    QVERIFY(!found.isEmpty());
    const QJsonObject list = send("listDevices");
    QVERIFY(list.value("result").toBool());
    const QJsonArray devices = list.value("devices").toArray();
    QCOMPARE(devices.size(), found.size());
    // The comparison is element by element, so the server must keep the engine's order as well as
    // the count.
    for (int i = 0; i < found.size(); ++i)
        QCOMPARE(devices.at(i).toObject(), found.at(i).toJson());
    QCOMPARE(send("deviceCount").value("deviceCount").toInt(), found.size());
    // The idle engine has searched for nothing yet: there is nothing to start or describe.
    QCOMPARE(send("listDevices?node=1").value("devices").toArray().size(), 0);
    // On an empty list, both the index route and the serial route give the same refusal.
    for (const char* message : {"startDevice?node=1&sn=Gen", "getDeviceInfo?node=1&id=0"}) {
        const QJsonObject answer = send(message);
        QCOMPARE(answer.value("result").toBool(), false);
        QCOMPARE(answer.value("error").toString(), QStringLiteral("There are no devices to choose from"));
    }
}

// StartSearch goes through the model to the engine's thread, where the search offers the
// generator; StopSearch ends a search there.
void TestDeviceCommands::searchRequests()
{
    // Engine 1 is used so the search does not disturb the running generator on engine 0.
    DeredoCore* core = m_model->engine(1);
    // These counters are atomic because the lambdas have no context object. They run in the
    // engine's thread as it emits, while the test thread reads them.
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    // Direct connections: counted in the engine's thread as it emits.
    const QMetaObject::Connection a =
        connect(core, &DeredoCore::deviceSearchStarted, [&started] { ++started; });
    const QMetaObject::Connection b =
        connect(core, &DeredoCore::deviceSearchFinished, [&finished] { ++finished; });
    // The model counts search requests itself, so the check does not depend on the search's
    // timing.
    const int before = m_model->searchRequests(1);
    // The model's counter rises by one as soon as the answer arrives, as the next line checks.
    QVERIFY(send("startSearch?node=1").value("result").toBool());
    QCOMPARE(m_model->searchRequests(1), before + 1);
    // An empty job works as a barrier: once it has run in the engine's thread, the search posted
    // before it has started.
    QVERIFY(m_model->runInEngine(1, [](DeredoCore*) {}));
    QCOMPARE(started.load(), 1);
    // The search has offered at least the generator, and the server's count must match the
    // engine's own count.
    QVERIFY(core->getDeviceCount() > 0);
    QCOMPARE(send("deviceCount?node=1").value("deviceCount").toInt(), core->getDeviceCount());
    // The search may already have finished on its own, so only the increase caused by stopSearch
    // is checked.
    const int finishedBefore = finished.load();
    QVERIFY(send("stopSearch?node=1").value("result").toBool());
    QVERIFY(m_model->runInEngine(1, [](DeredoCore*) {}));
    QCOMPARE(finished.load(), finishedBefore + 1);
    QVERIFY(!core->isSearchingDevices());
    // Both lambdas capture locals of this function by reference. Leaving them connected would let
    // a later search write into a dead stack frame.
    disconnect(a);
    disconnect(b);
}

void TestDeviceCommands::startDevice_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error"); // empty: accepted, the generator runs afterwards
    QTest::newRow("id 0") << "startDevice?id=0" << QString();
    QTest::newRow("id -1 starts the first") << "startDevice?id=-1" << QString();
    QTest::newRow("id not a number is the first") << "startDevice?id=x" << QString();
    // %count is replaced in startDevice with engine 0's device count, one past the last valid
    // index. With one device, the message becomes id=1.
    QTest::newRow("id equal to the count") << "startDevice?id=%count"
                                           << "Index is out of range";
    // Beyond int it is not a number, so 0: the first device.
    QTest::newRow("id far beyond") << "startDevice?id=99999999999" << QString();
    // The documented keys "index" and "SN" are accepted alongside "id" and "sn", and the serial is
    // matched whatever the case of its letters.
    QTest::newRow("documented index over HTTP") << "startDevice?index=0" << QString();
    QTest::newRow("documented index over WebSocket")
        << "{\"command\":\"startDevice\",\"index\":\"0\"}" << QString();
    QTest::newRow("documented SN over HTTP") << "startDevice?SN=generator" << QString();
    QTest::newRow("documented SN over WebSocket")
        << "{\"command\":\"startDevice\",\"SN\":\"GENERATOR\"}" << QString();
    QTest::newRow("sn and channels") << "startDevice?sn=Gen&channels=2" << QString();
    // A single letter is refused as too short before any lookup, whichever key spelling is used.
    QTest::newRow("sn too short") << "startDevice?sn=G"
                                  << "Provided serial number is too short";
    QTest::newRow("SN too short") << "startDevice?SN=G"
                                  << "Provided serial number is too short";
    QTest::newRow("sn not found") << "startDevice?sn=Headset"
                                  << "Device with serial number 'Headset' not found";
    // "serial" is not a recognised key, so the command sees neither an index nor a serial.
    QTest::newRow("neither") << "startDevice?serial=Gen"
                             << "Please specify any of 'sn' or 'id' as an argument";
}

void TestDeviceCommands::startDevice()
{
    QFETCH(QString, message);
    QFETCH(QString, error);
    // The count is read before the device is stopped and used to fill in the %count placeholder.
    const int count = m_model->engine(0)->getDeviceCount();
    message.replace(QStringLiteral("%count"), QString::number(count));
    // Stopping first means an accepted row can only pass if the command itself starts the device
    // again.
    QVERIFY(m_model->stopDevice(0));
    QVERIFY(!m_model->engine(0)->isDeviceStarted());
    const QJsonObject answer = send(message);
    QCOMPARE(answer.value("error").toString(), error);
    QCOMPARE(answer.value("result").toBool(), error.isEmpty());
    if (error.isEmpty()) {
        // The start happens in the engine's thread, so the test polls for up to 5 seconds instead
        // of reading the state once.
        QVERIFY(QTest::qWaitFor([&] { return m_model->engine(0)->isDeviceStarted(); }, 5000));
        // Every accepted row ends on the generator, including id=-1, id=x and the oversized id,
        // which all resolve to the first device.
        QCOMPARE(m_model->engine(0)->getCurrentDevice().name, generatorName());
    } else {
        // Refused: nothing was started behind the answer's back (anything posted has run by now).
        QVERIFY(m_model->runInEngine(0, [](DeredoCore*) {}));
        QVERIFY(!m_model->engine(0)->isDeviceStarted());
    }
    // The generator is restarted after every row, so the next row and the later slots find engine
    // 0 running in its usual format.
    QVERIFY(m_model->startGenerator(0));
}

void TestDeviceCommands::getDeviceInfo_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    QTest::newRow("id") << "getDeviceInfo?id=0" << QString();
    QTest::newRow("index") << "getDeviceInfo?index=0" << QString();
    // Both serial rows must resolve to the first found device, as getDeviceInfo checks, whatever
    // the case of their letters.
    QTest::newRow("SN") << "getDeviceInfo?SN=GeNeRaToR" << QString();
    QTest::newRow("sn over WebSocket")
        << "{\"command\":\"getDeviceInfo\",\"SN\":\"generatordevice\"}" << QString();
    // Negative indexes are refused with this text, and no "info" key may be present in the answer.
    QTest::newRow("negative id") << "getDeviceInfo?id=-1"
                                 << "Index must be greater than zero";
    QTest::newRow("negative index") << "getDeviceInfo?index=-3"
                                    << "Index must be greater than zero";
    // The same %count placeholder as in startDevice, filled in before sending.
    QTest::newRow("out of range") << "getDeviceInfo?id=%count"
                                  << "Index is out of range";
    QTest::newRow("too short") << "getDeviceInfo?sn=x"
                               << "Provided serial number is too short";
    QTest::newRow("not found") << "getDeviceInfo?sn=xyz"
                               << "Device with serial number 'xyz' not found";
    QTest::newRow("neither") << "getDeviceInfo"
                             << "Please specify any of 'sn' or 'id' as an argument";
}

void TestDeviceCommands::getDeviceInfo()
{
    QFETCH(QString, message);
    QFETCH(QString, error);
    message.replace(QStringLiteral("%count"), QString::number(m_model->engine(0)->getDeviceCount()));
    const QJsonObject answer = send(message);
    QCOMPARE(answer.value("error").toString(), error);
    QCOMPARE(answer.value("result").toBool(), error.isEmpty());
    // Each accepted row is checked against the first found device, so every valid id, index and
    // serial in the table points to it.
    if (error.isEmpty())
        QCOMPARE(answer.value("info").toObject(), m_model->engine(0)->getFoundDevices().first().toJson());
    else
        QVERIFY(!answer.contains("info"));
}

void TestDeviceCommands::currentDeviceInfo()
{
    DeredoCore* core = m_model->engine(0);
    // The quality comes with the first spectrum frame after the (re)start.
    int channels = 0;
    // Quality is read inside engine 0's thread and may be empty until a spectrum frame arrives
    // after startDevice's last restart. The test polls for up to 10 seconds until there is one
    // value per generator channel, 2 here.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return m_model->runInEngine(0, [&channels](DeredoCore* e) {
                channels = e->getSignalQuality().size();
            }) && channels == 2;
        },
        10000));
    const QJsonObject running = send("currentDeviceInfo");
    QVERIFY(running.value("result").toBool());
    // These are the default generator's format and names. setMontage runs later, so no rename has
    // happened yet.
    QCOMPARE(running.value("currentFrequency").toDouble(), 250.0);
    QCOMPARE(running.value("currentChannels").toInt(), 2);
    QCOMPARE(running.value("currentChannelsNames").toArray(), (QJsonArray{"O1", "O2"}));
    QCOMPARE(running.value("quality").toArray().size(), 2);
    for (const QJsonValue& q : running.value("quality").toArray())
        QVERIFY(q.isDouble() && q.toInt() >= 0 && q.toInt() <= 100);
    QCOMPARE(running.value("device").toObject().value("name").toString(), generatorName());
    // The device object in this answer must not carry channelModes.
    QVERIFY(!running.value("device").toObject().contains("channelModes"));
    float lpf, hpf, bsf, bsf2;
    // The filters are read directly from the engine, so the answer is checked against live values,
    // not against settings.
    core->getFilters(lpf, hpf, bsf, bsf2);
    QCOMPARE(running.value("LPF").toDouble(), double(lpf));
    QCOMPARE(running.value("HPF").toDouble(), double(hpf));
    QCOMPARE(running.value("BSF").toDouble(), double(bsf));
    // The "BSF2" key is present only when the engine's second notch is above zero.
    QCOMPARE(running.contains("BSF2"), bsf2 > 0.0f);
    QCOMPARE(running.value("isRecording").toBool(), false);
    QVERIFY(running.value("searching").isBool());

    // No device: the keys are there, the result is false and there is no error.
    const QJsonObject idle = send("currentDeviceInfo?node=1");
    QCOMPARE(idle.value("result").toBool(), false);
    QVERIFY(!idle.contains("error"));
    QCOMPARE(idle.value("currentChannels").toInt(), 0);

    // The answer holds one entry per engine, each tagged with its node index; only node 0 reports
    // channels.
    const QJsonArray all = send("currentDevicesInfo").value("devices").toArray();
    QCOMPARE(all.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(all.at(i).toObject().value("node").toInt(), i);
        QCOMPARE(all.at(i).toObject().value("currentChannels").toInt(), i == 0 ? 2 : 0);
    }
}

void TestDeviceCommands::favourite_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("stored"); // the favourite afterwards
    // The stored column follows the rows in order. The refused rows leave "Belt", which the "four
    // letters" row stored.
    QTest::newRow("name") << "makeFavorite?value=Headset-12" << QString() << "Headset-12";
    // The lower-case command name is accepted, and four letters is the shortest value allowed.
    QTest::newRow("four letters") << "{\"command\":\"makefavorite\",\"value\":\"Belt\"}" << QString()
                                  << "Belt";
    QTest::newRow("three letters") << "makeFavorite?value=abc"
                                   << "Please provide a string of minimum 4 letters long"
                                   << "Belt";
    // "name" is not the expected key, so the "value" usage text comes back and nothing changes.
    QTest::newRow("missing") << "makeFavorite?name=Headset"
                             << "Please specify 'value' as an argument (e.g. 'makefavorite?value=XXX or "
                                "{\"command\": \"makefavorite\", \"value\": \"XXX\"}"
                             << "Belt";
}

void TestDeviceCommands::favourite()
{
    QFETCH(QString, message);
    QFETCH(QString, error);
    QFETCH(QString, stored);
    const QJsonObject answer = send(message);
    QCOMPARE(answer.value("error").toString(), error);
    QCOMPARE(answer.value("result").toBool(), error.isEmpty());
    // The settings are checked directly, and then read back through the server's getter.
    QCOMPARE(m_model->settings()->getFavoriteDevice(), stored);
    const QJsonObject read = send("getFavoriteDeviceName");
    QCOMPARE(read.value("device").toString(), stored);
}

void TestDeviceCommands::storageTime_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("stored"); // 0: refused, the previous value stays
    // The rows below probe each bound. 0 and 3601 fall just outside the range, while 1 and 3600
    // are accepted as inclusive bounds. A fraction, text, a negative or an empty value is refused.
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("3601") << "3601" << 0;
    QTest::newRow("abc") << "abc" << 0;
    QTest::newRow("-5") << "-5" << 0;
    QTest::newRow("fraction") << "2.5" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("3600") << "3600" << 3600;
    QTest::newRow("10") << "10" << 10;
}

void TestDeviceCommands::storageTime()
{
    QFETCH(QString, value);
    QFETCH(int, stored);
    // The previous value comes from whichever earlier row last succeeded, so a refusal is checked
    // against that value.
    const int before = m_model->engine(0)->getStorageTimeSeconds();
    const QJsonObject answer = send("setDataStorageTime?value=" + value);
    QCOMPARE(answer.value("result").toBool(), stored != 0);
    // For example, the "abc" row after the "3600" row expects 3600 to stay.
    const int expected = stored != 0 ? stored : before;
    if (stored == 0)
        QCOMPARE(answer.value("error").toString(),
                 QStringLiteral("Provide a number between 1 and 3600 seconds"));
    // Every engine follows, not only the one that answers the getter.
    QCOMPARE(m_model->engine(0)->getStorageTimeSeconds(), expected);
    QCOMPARE(m_model->engine(1)->getStorageTimeSeconds(), expected);
    QCOMPARE(send("getDataStorageTime").value("storageTime").toInt(), expected);
}

void TestDeviceCommands::setFilter_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    // The range error quotes the value as given, so "NaN" and "nan" produce different texts.
    const QString range = QStringLiteral("Filter value should be between 0 (off) and 100 Hz, '%1' given");
    QTest::newRow("HPF 100") << "setHPF"
                             << "100" << QString();
    QTest::newRow("HPF 0 turns it off") << "setHPF"
                                        << "0" << QString();
    QTest::newRow("HPF 1.5") << "setHPF"
                             << "1.5" << QString();
    QTest::newRow("HPF 100.5") << "setHPF"
                               << "100.5" << range.arg("100.5");
    QTest::newRow("HPF -1") << "setHPF"
                            << "-1" << range.arg("-1");
    // nan, inf and -inf parse as floats but fail the range check, so they get the range error, not
    // the parse error.
    QTest::newRow("HPF nan") << "setHPF"
                             << "nan" << range.arg("nan");
    QTest::newRow("HPF inf") << "setHPF"
                             << "inf" << range.arg("inf");
    QTest::newRow("HPF -inf") << "setHPF"
                              << "-inf" << range.arg("-inf");
    QTest::newRow("HPF abc") << "setHPF"
                             << "abc"
                             << "Could not parse 'abc' as float";
    // 1e40 exceeds float's range, so it is refused at parsing, not at the range check.
    QTest::newRow("HPF 1e40 beyond float") << "setHPF"
                                           << "1e40"
                                           << "Could not parse '1e40' as float";
    QTest::newRow("LPF 30") << "setLPF"
                            << "30" << QString();
    QTest::newRow("LPF NaN") << "setLPF"
                             << "NaN" << range.arg("NaN");
    QTest::newRow("BSF 60") << "setBSF"
                            << "60" << QString();
    QTest::newRow("BSF nan") << "setBSF"
                             << "nan" << range.arg("nan");
    // A null value means the message is the bare command, with no "?value=" part.
    QTest::newRow("HPF missing") << "setHPF" << QString()
                                 << "Please specify 'value' as an argument (e.g. 'sethpf?value=XXX or "
                                    "{\"command\": \"sethpf\", \"value\": "
                                    "\"XXX\"}";
    // The command is accepted in mixed case, and its usage text names it in lower case.
    QTest::newRow("BSF missing") << "SetBSF" << QString()
                                 << "Please specify 'value' as an argument (e.g. 'setbsf?value=XXX or "
                                    "{\"command\": \"setbsf\", \"value\": "
                                    "\"XXX\"}";
}

void TestDeviceCommands::setFilter()
{
    QFETCH(QString, command);
    QFETCH(QString, value);
    QFETCH(QString, error);
    DeredoCore* core = m_model->engine(0);
    TalvimarkSettings* settings = m_model->settings();
    // Known starting values, different from every accepted value of the table.
    QVERIFY(m_model->runInEngine(0, [](DeredoCore* e) { e->setFilters(45.0f, 3.0f, 55.0f, 0.0f); }));
    settings->setLPF(45.0f);
    settings->setHPF(3.0f);
    settings->setBSF(55.0f);
    // The spy is created after the baseline, so it only records announcements caused by the
    // command.
    QSignalSpy changed(settings, &NTSettings::changedProperty);

    const QJsonObject answer = send(command + (value.isNull() ? QString() : "?value=" + value));
    QCOMPARE(answer.value("error").toString(), error);
    QCOMPARE(answer.value("result").toBool(), error.isEmpty());

    // The filter name is the command's last three letters in upper case; for example, "SetBSF"
    // becomes "BSF".
    const QString which = command.right(3).toUpper();
    float expected[3] = {45.0f, 3.0f, 55.0f}; // LPF, HPF, BSF
    if (error.isEmpty()) {
        const int slot = which == "LPF" ? 0 : which == "HPF" ? 1 : 2;
        // For example, "1.5" becomes 1.5f in the HPF slot, and "0" becomes 0, which turns that
        // filter off.
        expected[slot] = value.toFloat();
        // An accepted value is announced exactly once, under the filter's name.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), which);
    } else {
        QCOMPARE(changed.count(), 0);
    }
    // The engine takes the new value in its own thread; the other filters stay.
    QVERIFY(m_model->runInEngine(0, [](DeredoCore*) {}));
    // BSF2 starts at -1, so the check against 0 can only pass if getFilters wrote it.
    float lpf = 0, hpf = 0, bsf = 0, bsf2 = -1;
    core->getFilters(lpf, hpf, bsf, bsf2);
    QCOMPARE(lpf, expected[0]);
    QCOMPARE(hpf, expected[1]);
    QCOMPARE(bsf, expected[2]);
    QCOMPARE(bsf2, 0.0f);
    QCOMPARE(settings->getLPF(), expected[0]);
    QCOMPARE(settings->getHPF(), expected[1]);
    QCOMPARE(settings->getBSF(), expected[2]);
    const QJsonObject read = send("getFilters");
    QCOMPARE(read.value("LPF").toDouble(), double(expected[0]));
    QCOMPARE(read.value("HPF").toDouble(), double(expected[1]));
    QCOMPARE(read.value("BSF").toDouble(), double(expected[2]));
    QCOMPARE(read.value("BSF2").toDouble(), 0.0);
}

void TestDeviceCommands::setFiltersRestoresDefaults()
{
    DeredoCore* core = m_model->engine(0);
    TalvimarkSettings* settings = m_model->settings();
    // The engine's HPF is 1 while the settings already hold 2, so the engine changes even though
    // the settings announce nothing for HPF.
    QVERIFY(m_model->runInEngine(0, [](DeredoCore* e) { e->setFilters(30.0f, 1.0f, 60.0f, 25.0f); }));
    settings->setLPF(30.0f);
    settings->setHPF(2.0f); // already the default: not announced again
    settings->setBSF(60.0f);
    settings->setBSF2(25.0f);
    QSignalSpy changed(settings, &NTSettings::changedProperty);
    // With no arguments, the command restores 40, 2, 50 and 0, as the answer shows.
    const QJsonObject answer = send("setFilters");
    QVERIFY(answer.value("result").toBool());
    QCOMPARE(answer.value("LPF").toDouble(), 40.0);
    QCOMPARE(answer.value("HPF").toDouble(), 2.0);
    QCOMPARE(answer.value("BSF").toDouble(), 50.0);
    QCOMPARE(answer.value("BSF2").toDouble(), 0.0);
    QStringList keys;
    for (const QList<QVariant>& call : changed)
        keys << call.first().toString();
    // Only the values that actually changed are announced, in this order.
    QCOMPARE(keys, (QStringList{"LPF", "BSF", "BSF2"}));
    // An empty job ensures the posted restore has reached the engine before its filters are read.
    QVERIFY(m_model->runInEngine(0, [](DeredoCore*) {}));
    float lpf, hpf, bsf, bsf2;
    core->getFilters(lpf, hpf, bsf, bsf2);
    QCOMPARE(lpf, 40.0f);
    QCOMPARE(hpf, 2.0f);
    QCOMPARE(bsf, 50.0f);
    QCOMPARE(bsf2, 0.0f);
}

void TestDeviceCommands::grabModeSwitch()
{
    DeredoCore* core = m_model->engine(0);
    QVERIFY(send("enableDataGrabMode").value("result").toBool());
    QVERIFY(m_model->runInEngine(0, [](DeredoCore*) {})); // the switch is posted to the engine
    QVERIFY(core->isDataGrabModeEnabled());
    // In grab mode, grabRawData is accepted.
    QVERIFY(send("grabRawData").value("result").toBool());
    QVERIFY(send("disableDataGrabMode").value("result").toBool());
    QVERIFY(!core->isDataGrabModeEnabled()); // switched off at once
    // Grab commands are refused again, and engine 0 is left out of grab mode as nodeChecks found
    // it.
    QCOMPARE(send("grabRawData").value("result").toBool(), false);
}

void TestDeviceCommands::setMontage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("names"); // afterwards
    // Engine 0 has two channels, so exactly two names are accepted.
    QTest::newRow("rename") << "setMontage?channelnames=A1,A2" << QString() << QStringList{"A1", "A2"};
    // The names column follows the rows in order: after this row the names are O1 and O2, so every
    // refused row below expects those names.
    QTest::newRow("over WebSocket") << "{\"command\":\"setmontage\",\"channelNames\":\"O1,O2\"}" << QString()
                                    << QStringList{"O1", "O2"};
    // The count in the error is the number of names given, counted by splitting on commas.
    QTest::newRow("too few names") << "setMontage?channelnames=X1"
                                   << "Provide 2 channel names separated by ',', 1 given"
                                   << QStringList{"O1", "O2"};
    QTest::newRow("too many names") << "setMontage?channelnames=X1,X2,X3"
                                    << "Provide 2 channel names separated by ',', 3 given"
                                    << QStringList{"O1", "O2"};
    QTest::newRow("missing")
        << "setMontage"
        << "Please specify 'channelnames' as an argument (e.g. 'setmontage?channelnames=XXX or "
           "{\"command\": \"setmontage\", \"channelnames\": \"XXX\"}"
        << QStringList{"O1", "O2"};
}

void TestDeviceCommands::setMontage()
{
    QFETCH(QString, message);
    QFETCH(QString, error);
    QFETCH(QStringList, names);
    const QJsonObject answer = send(message);
    QCOMPARE(answer.value("error").toString(), error);
    QCOMPARE(answer.value("result").toBool(), error.isEmpty());
    QVERIFY(m_model->runInEngine(0, [](DeredoCore*) {})); // the rename, if any, has run
    // The montage is read directly from the engine after the barrier above.
    QCOMPARE(m_model->engine(0)->getCurrentMontageChannelNames(), names);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication with no GUI. Its event loop keeps
// serving the engines' queued calls while the test polls with qWaitFor.
QTEST_GUILESS_MAIN(TestDeviceCommands)
#include "tst_devicecommands.moc"
