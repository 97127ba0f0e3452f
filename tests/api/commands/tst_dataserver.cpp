// The application's command server on real sockets: curl for HTTP, python3-websockets
// (tests/api/wsclient.py) for WebSocket, and the generated reference page, whose chapters and
// commands are checked against the published list of the API.

#include "testmodel.h"
#include "tests/api/clientprocess.h"

#include "api/help.h"
#include "api/htwscommandcategory.h"
#include "api/server/talvimarkdataserver.h"
#include "core/deredocore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// The directory comes from a compile-time definition, pasted onto the script name as one string
// literal.
const QString clientScript = QStringLiteral(TALVIMARK_API_TEST_DIR "/wsclient.py");

// The chapters of the reference in their order, each with the commands it lists.
struct Chapter
{
    // Literal HTML searched for in the page, so the tags and entities must match exactly.
    QString heading;
    // Listed in the order the page shows them, which referencePage checks within the chapter.
    QStringList commands;
};

// The order of the chapters matters. referencePage finds each heading after the one before it,
// while registry uses only the commands, lower-cased and sorted.
QList<Chapter> publishedChapters()
{
    return {
        {"<h2>1. Intro</h2>", {}},
        {"<h2>2. Device</h2>",
         {"SetMontage", "GetFavoriteDeviceName", "MakeFavorite", "CurrentDevicesInfo", "CurrentDeviceInfo",
          "StartDevice", "GetDeviceInfo", "DeviceCount", "ListDevices", "StopSearch", "StartSearch"}},
        {"<h2>3. Storage time and 'Data grab mode'</h2>", {}},
        {"<h3></h3>",
         {"GetDataStorageTime", "SetDataStorageTime", "DisableDataGrabMode", "EnableDataGrabMode"}},
        {"<h3>Filters</h3>", {"SetHPF", "SetBSF", "SetLPF", "SetFilters", "GetFilters"}},
        {"<h3>Data samples</h3>",
         {"AddEDFAnnotation", "GrabRawData", "RawData", "GrabFilteredData", "FilteredData"}},
        {"<h3>Spectrum</h3>", {"GetSpectrum", "GrabSpectrum", "LastSpectrum"}},
        {"<h3>Rhythms</h3>", {"RhythmsHistory", "Rhythms"}},
        {"<h3>Recording</h3>",
         {"Records", "GetUserRecords", "AddFileToRecord", "ContinueRecord", "PauseRecord", "StopRecord",
          "StartRecord"}},
        {"<h2>4. BCI: meditation, concentration, mental&nbsp;states</h2>", {}},
        {"<h3>Meditation</h3>", {"MeditationHistory", "Meditation"}},
        {"<h3>Concentration</h3>", {"ConcentrationHistory", "Concentration"}},
        {"<h3>Mental states</h3>",
         {"GetMentalStateFile", "StopMentalStateRecognition", "StartMentalStateRecognition",
          "EraseMentalState", "RecordMentalState", "MentalStateStatus"}},
        {"<h3>Shorthand</h3>", {"BCIs", "BCI"}},
        {"<h2>5. Miscellaneous</h2>",
         {"Help", "SetSettings", "GetSettings", "GetAllSettings", "ScreenInfo", "AddLogItem", "Close",
          "ControlOptions", "Version"}},
        {"<h2>6. Streaming</h2>", {"Subscribe", "Unsubscribe"}},
    };
}

} // namespace

class TestDataServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void referencePage();
    void registry();
    void httpAnswers_data();
    void httpAnswers();
    void webSocketAnswers();

private:
    // Returns only curl's standard output, which is empty if the request fails. curl's own 10 s
    // limit ends it before the 15 s process timeout.
    QByteArray curlBody(const QString& target);

    TestModel* m_model = nullptr;
    TalvimarkDataServer* m_server = nullptr;
    // The bound ports as text, ready to be spliced into URLs and client arguments.
    QString m_httpPort;
    QString m_wsPort;
};

QByteArray TestDataServer::curlBody(const QString& target)
{
    return runClientProcess(QStringLiteral("curl"),
                            {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("10"),
                             QStringLiteral("http://127.0.0.1:") + m_httpPort + target},
                            15000);
}

void TestDataServer::initTestCase()
{
    m_model = new TestModel();
    // Unlike the data command tests, this server is started, so real clients can connect.
    m_server = new TalvimarkDataServer(0, m_model->folder() + QStringLiteral("/web"), m_model, nullptr, 0);
    QVERIFY(m_server->start());
    m_httpPort = QString::number(m_server->portHTTP());
    m_wsPort = QString::number(m_server->portWebSocket());
    // A port of "0" means nothing usable was bound for that protocol.
    QVERIFY(m_httpPort != QLatin1String("0") && m_wsPort != QLatin1String("0"));
    // The reference page must then show this port in its URL, which referencePage checks.
    m_model->setApiPort(m_server->portHTTP());
    QVERIFY(m_model->startGenerator(0));
}

void TestDataServer::cleanupTestCase()
{
    // Server first, because it was built with m_model.
    delete m_server;
    delete m_model;
}

// Every chapter in order, each command in its chapter, the template's placeholders filled.
void TestDataServer::referencePage()
{
    const QString page = QString::fromUtf8(curlBody("/api"));
    // The first 200 characters are printed on failure to show what came back instead.
    QVERIFY2(page.contains("<html") || page.contains("<!DOCTYPE html>"), qPrintable(page.left(200)));
    QVERIFY(page.contains("http://localhost:" + m_httpPort + "/"));
    // Template placeholders that are still present would mean the substitution did not run.
    QVERIFY(!page.contains("$port") && !page.contains("$version"));
    const QList<Chapter> chapters = publishedChapters();
    QList<int> at;
    for (const Chapter& c : chapters) {
        // Each search starts one past the previous heading. A heading that is missing, or that
        // appears only earlier in the page, gives -1 and fails.
        at << page.indexOf(c.heading, at.isEmpty() ? 0 : at.last() + 1);
        QVERIFY2(at.last() >= 0, qPrintable("missing or out of order: " + c.heading));
    }
    int listed = 0;
    for (int i = 0; i < chapters.size(); ++i) {
        // A chapter runs from its heading to the next heading, or to the end of the page for the
        // last one.
        const int end = i + 1 < chapters.size() ? at[i + 1] : page.size();
        int previous = at[i];
        for (const QString& command : chapters[i].commands) {
            // In its chapter, in registration order.
            const int pos = page.indexOf(">" + command + "</cmd>", previous);
            // pos > previous also rejects a match sitting at the heading's own position.
            QVERIFY2(pos > previous && pos < end, qPrintable(command + " not under " + chapters[i].heading));
            previous = pos;
            ++listed;
        }
    }
    // No command may appear on the page beyond the listed ones.
    QCOMPARE(page.count("</cmd>"), listed);
    // The chapters' texts.
    QVERIFY(page.contains("All commands are case insensitive (e.g. \"RAWDATA\", \"rawData\", \"RawData\")."));
    QVERIFY(page.contains("O1, P3, C3, F3, F4, C4, P4, O2"));
    QVERIFY2(page.contains("If a filter value is \"0\" - it is turned off."),
             qPrintable(page.mid(page.indexOf("<h3>Filters</h3>"), 400)));
    // The storage chapter links to commands, which the page gives anchors by name.
    QVERIFY(page.contains("<a href=\"#RawData\">RawData</a>"));
    QVERIFY(page.contains("<a href=\"#CurrentDeviceInfo\">CurrentDeviceInfo</a>"));
    QVERIFY(page.contains("section.id = name;"));
    // A command with arguments and returns.
    QVERIFY(page.contains(
        "<cmd desc=\"Get device information about a single device\" arg=\"SN - Serial number of "
        "Talvimark device|index - Index of Talvimark device (from 'listDevices' command)\" "
        "returns=\"info - device information\">GetDeviceInfo</cmd>"));
}

// Help and the registry agree with the published list; categories are found by name.
void TestDataServer::registry()
{
    // The help listing is compared in full and in order, so the expected list is lower-cased and
    // sorted to match it.
    QStringList expected;
    for (const Chapter& c : publishedChapters())
        for (const QString& command : c.commands)
            expected << command.toLower();
    std::sort(expected.begin(), expected.end());
    const QJsonObject help = QJsonDocument::fromJson(curlBody("/help")).object();
    QStringList listed;
    for (const QJsonValue& c : help.value("commands").toArray())
        listed << c.toObject().value("command").toString();
    QCOMPARE(listed, expected);
    // The help command belongs to the Miscellaneous category.
    QCOMPARE(m_server->help()->category(), m_server->category("Miscellaneous"));
    for (const char* name : {"Intro", "Device", "Filters", "Recording", "Mental states", "Shorthand", ""})
        QVERIFY2(m_server->category(name), name);
    // An unknown name finds no category.
    QVERIFY(!m_server->category("Nothing"));
    QCOMPARE(m_server->referenceTemplatePath(), QStringLiteral(":/API/TalvimarkProAPI.proto.html"));
}

void TestDataServer::httpAnswers_data()
{
    QTest::addColumn<QString>("target");
    // Only these members are compared; the answer may contain others.
    QTest::addColumn<QJsonObject>("expected"); // members the answer must have
    // The command and argument names are mixed-case here, while the answer's command is echoed in
    // lower case.
    QTest::newRow("SN over HTTP") << "/GetDeviceInfo?SN=generator"
                                  << QJsonObject{{"result", true}, {"command", "getdeviceinfo"}};
    QTest::newRow("index over HTTP") << "/startDevice?index=0" << QJsonObject{{"result", true}};
    // A one-character serial number is refused by length before any lookup.
    QTest::newRow("sn too short") << "/getdeviceinfo?sn=x"
                                  << QJsonObject{{"result", false},
                                                 {"error", "Provided serial number is too short"}};
    // "nan" must be rejected by name, not accepted as a number.
    QTest::newRow("nan refused")
        << "/sethpf?value=nan"
        << QJsonObject{{"result", false},
                       {"error", "Filter value should be between 0 (off) and 100 Hz, 'nan' given"}};
    QTest::newRow("missing value")
        << "/SetHPF"
        << QJsonObject{{"result", false},
                       {"error",
                        "Please specify 'value' as an argument (e.g. 'sethpf?value=XXX or {\"command\": "
                        "\"sethpf\", \"value\": \"XXX\"}"}};
    // One second over the 3600 s maximum.
    QTest::newRow("storage time 3601")
        << "/setDataStorageTime?value=3601"
        << QJsonObject{{"result", false}, {"error", "Provide a number between 1 and 3600 seconds"}};
    // Only node 0 exists in this model.
    QTest::newRow("node that does not exist")
        << "/rhythms?node=3" << QJsonObject{{"result", false}, {"error", "This node index does not exist"}};
}

void TestDataServer::httpAnswers()
{
    QFETCH(QString, target);
    QFETCH(QJsonObject, expected);
    const QJsonObject answer = QJsonDocument::fromJson(curlBody(target)).object();
    // QCOMPARE inside the loop ends the row at the first mismatch.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QCOMPARE(answer.value(it.key()), it.value());
    // When device info is returned, it must equal the engine's first found device.
    if (answer.contains("info"))
        QCOMPARE(answer.value("info").toObject(), m_model->engine(0)->getFoundDevices().first().toJson());
}

// WebSocket keys arrive in lower case: the documented "SN" and "index" still work.
void TestDataServer::webSocketAnswers()
{
    const QList<QJsonObject> answers = jsonLines(runClientProcess(
        QStringLiteral("/usr/bin/python3"),
        {clientScript, m_wsPort, QStringLiteral("send"),
         QStringLiteral("{\"command\":\"getDeviceInfo\",\"SN\":\"GENERATOR\"}"),
         QStringLiteral("{\"command\":\"startDevice\",\"Index\":\"0\"}"),
         QStringLiteral("{\"command\":\"setLPF\",\"value\":\"inf\"}"), QStringLiteral("rawData")},
        30000));
    // One answer line for each of the four messages, the plain-text "rawData" included.
    QCOMPARE(answers.size(), 4);
    QCOMPARE(answers[0].value("command").toString(), QStringLiteral("getdeviceinfo"));
    QCOMPARE(answers[0].value("info").toObject(), m_model->engine(0)->getFoundDevices().first().toJson());
    // The argument key "Index" is matched in spite of its case.
    QCOMPARE(answers[1].value("result").toBool(), true);
    QCOMPARE(answers[2].value("error").toString(),
             QStringLiteral("Filter value should be between 0 (off) and 100 Hz, 'inf' given"));
    // rawData answers both generator channels.
    QCOMPARE(answers[3].value("data").toArray().size(), 2);
}

QTEST_GUILESS_MAIN(TestDataServer)
#include "tst_dataserver.moc"
