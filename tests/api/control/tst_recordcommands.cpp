// The recording, records, settings and application commands against a real engine on the signal
// generator in its own thread. Record files come back through the commands and are read by MNE
// (an independent EDF reader); HTTP bodies and downloads go through curl.

#include "controlfixture.h"

#include "api/control/controlcommandset.h"
#include "api/control/gamemanage.h"
#include "api/control/recordfiletypes.h"
#include "infra/language/languagecontext.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

#include <cmath>

namespace {

// Serializes compactly for command text and one-line failure messages.
QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Returns the "<missing>" marker, not an empty array, when the file cannot be opened, so an absent
// file never matches empty content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// True only when the whole buffer was written.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Reads an EDF file with MNE-Python; empty with the reason in failure when it cannot.
QJsonObject readWithMne(const QString& path, int maxSamples, QString* failure)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TALVIMARK_FILES_TESTS "/mne_read.py"), path, QString::number(maxSamples)});
    // On timeout failure names the script and the result is empty; callers test failure, not the
    // object.
    if (!p.waitForFinished(120000)) {
        *failure = QStringLiteral("mne_read.py did not finish");
        return {};
    }
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput());
    // Output that is not a JSON object leaves the tail of stderr in failure and returns an empty
    // object; on success failure stays empty.
    if (!doc.isObject())
        *failure = QString::fromUtf8(p.readAllStandardError().right(600));
    return doc.object();
}

} // namespace

// QtTest runs the slots in declaration order, and several depend on earlier ones: addFileOverHttp
// writes beside the record of startRecordQueuedWithEdfName, gameUpload needs the link and the
// outside folder from gameList, and closeEndsEventLoop must come last.
class TestRecordCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void categories_data();
    void categories();
    void nodeChecks_data();
    void nodeChecks();
    void argumentErrors_data();
    void argumentErrors();
    void stopRecordWhenIdle();
    void recordRoundTrip();
    void startRecordQueuedWithEdfName();
    void addFileOverHttp();
    void recordsListAndFiles();
    void recordsRefused_data();
    void recordsRefused();
    void settingsRoundTrip();
    void settingsErrors_data();
    void settingsErrors();
    void allSettings();
    void version();
    void screenInfoOverHttp();
    void userManage_data();
    void userManage();
    void userRecords();
    void gameList();
    void gameUpload_data();
    void gameUpload();
    // Ends the application's event loop: keep it last.
    void closeEndsEventLoop();

private:
    // Every command goes through the fixture as JSON text.
    QJsonObject ask(const QJsonObject& message) { return m_model->ask(json(message)); }
    // Used by plain concatenation with record names, so the folder path is expected to end with a
    // separator.
    QString records() const { return m_model->recordsFolder(); }
    // The games folder under the fixture's folder, ending with a slash for the same reason.
    QString games() const { return m_model->folder() + QStringLiteral("/web/games/"); }

    std::unique_ptr<ControlModelFixture> m_model;
    HTWSServer* m_server = nullptr;
};

void TestRecordCommands::initTestCase()
{
    // version() expects this value back from the Version command.
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    m_model = std::make_unique<ControlModelFixture>(2); // engine 1 stays without a device
    m_server = m_model->startServer();
    QVERIFY(m_server);
    QVERIFY(m_model->startGenerator(0));
    // Each GameManage command is pointed at the fixture's games folder, so gameList and gameUpload
    // work inside it.
    for (HTWSCommand* command : m_server->commands())
        if (auto* game = qobject_cast<GameManage*>(command))
            game->setGamesFolder(games());
}

void TestRecordCommands::categories_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("secret");
    // Names are lower case because categories compares them exactly with each command's name; 21
    // rows here plus the secret gamemanage.
    const char* table[][2] = {{"startrecord", "Recording"},
                              {"stoprecord", "Recording"},
                              {"pauserecord", "Recording"},
                              {"continuerecord", "Recording"},
                              {"addedfannotation", "Data samples"},
                              {"addfiletorecord", "Recording"},
                              {"addlogitem", "Miscellaneous"},
                              {"records", "Recording"},
                              {"getuserrecords", "Recording"},
                              {"startmentalstaterecognition", "Mental states"},
                              {"stopmentalstaterecognition", "Mental states"},
                              {"recordmentalstate", "Mental states"},
                              {"erasementalstate", "Mental states"},
                              {"mentalstatestatus", "Mental states"},
                              {"getmentalstatefile", "Mental states"},
                              {"getallsettings", "Miscellaneous"},
                              {"getsettings", "Miscellaneous"},
                              {"setsettings", "Miscellaneous"},
                              {"version", "Miscellaneous"},
                              {"screeninfo", "Miscellaneous"},
                              {"close", "Miscellaneous"}};
    for (const auto& row : table)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]) << false;
    QTest::newRow("gamemanage") << "gamemanage"
                                << "Miscellaneous" << true;
}

// Each command is registered under its own name, files itself under its chapter and is listed
// by Help.
void TestRecordCommands::categories()
{
    // Each row checks the command's category, its secret flag and whether Help lists it.
    QFETCH(QString, command);
    QFETCH(QString, category);
    QFETCH(bool, secret);
    // Finds the command by exact name; with duplicates the last one would be checked.
    const HTWSCommand* found = nullptr;
    for (const HTWSCommand* c : m_server->commands())
        if (c->name() == command)
            found = c;
    QVERIFY2(found, qPrintable(command));
    QCOMPARE(ControlCommandSet::categoryName(found), category);
    QCOMPARE(found->isSecret(), secret);
    bool listed = false;
    // Help is asked as plain text, and its "commands" array is searched for the name.
    for (const QJsonValue& entry :
         m_model->ask(QStringLiteral("help")).value(QStringLiteral("commands")).toArray())
        listed = listed || entry.toObject().value(QStringLiteral("command")).toString() == command;
    // Listed exactly when not secret, so gamemanage must be absent from Help.
    QCOMPARE(listed, !secret);
}

void TestRecordCommands::nodeChecks_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("error");
    // The fixture has engines 0 and 1, so node 5 does not exist while node 1 exists without a
    // device.
    const QString noNode = QStringLiteral("This node index does not exist");
    const QString noDevice = QStringLiteral("Device is not connected");
    // Nine commands times two rows, plus one row for getmentalstatefile, gives 19 rows.
    for (const char* c : {"startrecord", "stoprecord", "pauserecord", "continuerecord", "addedfannotation",
                          "addfiletorecord", "addlogitem", "mentalstatestatus", "recordmentalstate"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 node 5").arg(c)))
            << QString::fromLatin1(c) << "5" << noNode;
        QTest::newRow(qPrintable(QStringLiteral("%1 node 1 idle").arg(c)))
            << QString::fromLatin1(c) << "1" << noDevice;
    }
    // The file of a state does not need a running device.
    QTest::newRow("getmentalstatefile node -1") << "getmentalstatefile"
                                                << "-1" << noNode;
}

void TestRecordCommands::nodeChecks()
{
    QFETCH(QString, command);
    QFETCH(QString, node);
    QFETCH(QString, error);
    // Text and index are supplied so that no missing argument can be the reason, leaving the node
    // as the cause of the error.
    const QJsonObject answer = ask({{"command", command}, {"node", node}, {"text", "t"}, {"index", "1"}});
    QCOMPARE(answer.value(QStringLiteral("result")).toBool(), false);
    QCOMPARE(answer.value(QStringLiteral("error")).toString(), error);
}

void TestRecordCommands::argumentErrors_data()
{
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<QString>("error");
    QTest::newRow("annotation without text")
        << QJsonObject{{"command", "AddEDFAnnotation"}, {"pos", "5"}} << "Provide 'text' parameter";
    QTest::newRow("annotation position not a number")
        << QJsonObject{{"command", "AddEDFAnnotation"}, {"text", "a"}, {"pos", "later"}}
        << "'pos' must be a whole number of milliseconds";
    QTest::newRow("annotation duration not a number")
        << QJsonObject{{"command", "AddEDFAnnotation"}, {"text", "a"}, {"duration", "1.5"}}
        << "'duration' must be a whole number of milliseconds";
    QTest::newRow("log without text")
        << QJsonObject{{"command", "AddLogItem"}, {"type", "x"}} << "Provide 'text' parameter";
    QTest::newRow("file without extension")
        << QJsonObject{{"command", "AddFileToRecord"}, {"body", "x"}} << "Provide file 'extension' argument";
    QTest::newRow("file without body") << QJsonObject{{"command", "AddFileToRecord"}, {"extension", "txt"}}
                                       << "Provide file body in 'body' argument";
    QTest::newRow("file body not Base64") << QJsonObject{{"command", "AddFileToRecord"},
                                                         {"extension", "bin"},
                                                         {"format", "base64"},
                                                         {"body", "@@@"}}
                                          << "The 'body' is not valid Base64";
    // The expected message lists the allowed extensions from RecordFileTypes, so the rows follow
    // that list when it changes.
    const QString notAllowed = QStringLiteral("Extension '%1' is not allowed; use one of: ") +
                               RecordFileTypes::addedExtensions().join(QStringLiteral(", "));
    // Paths, the record's own file types in either case, executables and names with stray dots;
    // twelve rows, each refused with its own extension quoted.
    for (const char* ext : {"../../evil.txt", "/tmp/x.txt", "a/b.txt", "edf", "EDF", "raw.bdf", "log", "tmd",
                            "exe", "sh", "txt.", "..txt"})
        QTest::newRow(qPrintable(QStringLiteral("file extension %1").arg(ext)))
            << QJsonObject{{"command", "AddFileToRecord"}, {"extension", ext}, {"body", "x"}}
            << notAllowed.arg(QString::fromLatin1(ext));
}

void TestRecordCommands::argumentErrors()
{
    QFETCH(QJsonObject, message);
    QFETCH(QString, error);
    const QJsonObject answer = ask(message);
    QCOMPARE(answer.value(QStringLiteral("result")).toBool(), false);
    QCOMPARE(answer.value(QStringLiteral("error")).toString(), error);
}

void TestRecordCommands::stopRecordWhenIdle()
{
    // Runs before any record is started, so there is nothing to stop and no files in the answer.
    const QJsonObject answer = ask({{"command", "StopRecord"}});
    QCOMPARE(answer.value(QStringLiteral("result")).toBool(), false);
    QCOMPARE(answer.value(QStringLiteral("error")).toString(), QStringLiteral("Record has not been started"));
    QVERIFY(!answer.contains(QStringLiteral("files")));
}

void TestRecordCommands::recordRoundTrip()
{
    DeredoCore* core = m_model->engine(0);
    QVERIFY(ask({{"command", "StartRecord"}, {"path", "roundtrip"}, {"noinvoke", ""}})
                .value(QStringLiteral("result"))
                .toBool());
    QVERIFY(core->isRecording()); // "noinvoke": running when the answer comes
    // The 1.5 s wait puts the first annotation's onset at 1.0 s or later, as checked against MNE
    // below.
    QTest::qWait(1500);

    // Without a position the answer gives pos in its own units and neither pos_ms nor dur.
    const QJsonObject textOnly = ask({{"command", "AddEDFAnnotation"}, {"text", "first mark"}});
    QVERIFY2(textOnly.value(QStringLiteral("result")).toBool(), qPrintable(json(textOnly)));
    QVERIFY(textOnly.value(QStringLiteral("pos")).toInt() >= 0);
    QVERIFY(!textOnly.contains(QStringLiteral("pos_ms")));
    QVERIFY(!textOnly.contains(QStringLiteral("dur")));
    // An explicit position of 500 ms and duration of 200 ms come back as given, and MNE later
    // reads them as 0.5 s and 0.2 s.
    const QJsonObject placed =
        ask({{"command", "AddEDFAnnotation"}, {"text", "second"}, {"pos", "500"}, {"duration", "200"}});
    QVERIFY2(placed.value(QStringLiteral("result")).toBool(), qPrintable(json(placed)));
    QCOMPARE(placed.value(QStringLiteral("pos_ms")).toInt(), 500);
    QCOMPARE(placed.value(QStringLiteral("dur")).toInt(), 200);

    QVERIFY(ask({{"command", "AddLogItem"}, {"text", "hello log"}, {"type", "Note"}})
                .value(QStringLiteral("result"))
                .toBool());
    // A JSON body with a non-ASCII character, checked below as its UTF-8 bytes.
    QVERIFY(ask({{"command", "AddFileToRecord"}, {"extension", "json"}, {"body", "{\"a\":\"\u00e9\"}"}})
                .value(QStringLiteral("result"))
                .toBool());
    // Every byte value from 0 to 255, sent as Base64 so none is lost in the JSON.
    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    QVERIFY(ask({{"command", "AddFileToRecord"},
                 {"extension", "marks.bin"},
                 {"format", "base64"},
                 {"body", QString::fromLatin1(binary.toBase64())}})
                .value(QStringLiteral("result"))
                .toBool());

    // Pause and continue are checked with QTRY since the engine may change state after the answer;
    // the pause is also written to the log.
    QVERIFY(ask({{"command", "PauseRecord"}}).value(QStringLiteral("result")).toBool());
    QTRY_VERIFY(core->isRecordPaused());
    QVERIFY(ask({{"command", "ContinueRecord"}}).value(QStringLiteral("result")).toBool());
    QTRY_VERIFY(!core->isRecordPaused());
    QTest::qWait(1000);

    // The stop answer carries the record's base name and each file as a type with Base64 data.
    const QJsonObject stop = ask({{"command", "StopRecord"}});
    QVERIFY2(stop.value(QStringLiteral("result")).toBool(), qPrintable(json(stop).left(300)));
    QVERIFY(!core->isRecording());
    QCOMPARE(stop.value(QStringLiteral("baseName")).toString(), QStringLiteral("roundtrip"));
    QMap<QString, QByteArray> files;
    for (const QJsonValue& file : stop.value(QStringLiteral("files")).toArray())
        files.insert(
            file.toObject().value(QStringLiteral("type")).toString(),
            QByteArray::fromBase64(file.toObject().value(QStringLiteral("data")).toString().toLatin1()));
    // QMap sorts the types, so the comparison also proves exactly these five files came back, the
    // file named with "marks.bin" under "bin".
    QCOMPARE(files.keys(), (QStringList{"bin", "edf", "json", "log", "tmd"}));
    const QString base = records() + QStringLiteral("roundtrip");
    // The EDF and log in the answer equal the files on disk in the records folder.
    QCOMPARE(files.value("edf"), readAll(base + QStringLiteral(".edf")));
    QCOMPARE(files.value("log"), readAll(base + QStringLiteral(".log")));
    QCOMPARE(files.value("json"), QStringLiteral("{\"a\":\"\u00e9\"}").toUtf8());
    QCOMPARE(files.value("bin"), binary);
    QVERIFY(files.value("log").contains("\tNote\thello log\r\n"));
    QVERIFY(files.value("log").contains("\tRECORD_PAUSE\t"));

    // The EDF that came back, as MNE reads it: our channels, rate, signal and annotations.
    QTemporaryDir out;
    const QString edf = out.filePath(QStringLiteral("back.edf"));
    QVERIFY(writeFile(edf, files.value("edf")));
    QString failure;
    // 250 samples is 2 s at the expected 125 Hz.
    const QJsonObject mne = readWithMne(edf, 250, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(mne.value(QStringLiteral("channels")).toVariant().toStringList(),
             (QStringList{"O1", "O2", "T3", "T4"}));
    QCOMPARE(mne.value(QStringLiteral("rate")).toDouble(), 125.0);
    QVERIFY(mne.value(QStringLiteral("samples")).toInt() >= 2 * 125);
    // Channel O1 is the generator's 10 Hz sine: 20 rising zero crossings in 2 s, give or take one.
    const QJsonArray o1 = mne.value(QStringLiteral("data")).toArray().at(0).toArray();
    // MNE returns exactly the requested 250 samples of O1.
    QCOMPARE(o1.size(), 250);
    int rising = 0;
    for (int i = 1; i < o1.size(); ++i)
        rising += o1.at(i - 1).toDouble() < 0 && o1.at(i).toDouble() >= 0;
    QVERIFY2(std::abs(rising - 20) <= 1, qPrintable(QString::number(rising)));
    // Annotations are keyed by text; with repeated text only the last would be kept.
    QMap<QString, QJsonObject> annotations;
    for (const QJsonValue& a : mne.value(QStringLiteral("annotations")).toArray())
        annotations.insert(a.toObject().value(QStringLiteral("text")).toString(), a.toObject());
    QVERIFY2(annotations.contains(QStringLiteral("first mark")), qPrintable(json(mne).right(400)));
    QVERIFY(annotations.value(QStringLiteral("first mark")).value(QStringLiteral("onset")).toDouble() >= 1.0);
    QCOMPARE(annotations.value(QStringLiteral("second")).value(QStringLiteral("onset")).toDouble(), 0.5);
    QCOMPARE(annotations.value(QStringLiteral("second")).value(QStringLiteral("duration")).toDouble(), 0.2);

    // Without a record an annotation has nowhere to go.
    const QJsonObject late = ask({{"command", "AddEDFAnnotation"}, {"text", "late"}});
    QCOMPARE(late.value(QStringLiteral("result")).toBool(), false);
    // An annotation refused for lack of a record answers position -1.
    QCOMPARE(late.value(QStringLiteral("pos")).toInt(), -1);
}

// Regression: "rec.edf" named the files "rec.edf.edf"; and the queued start runs in the engine's
// thread after the answer.
void TestRecordCommands::startRecordQueuedWithEdfName()
{
    DeredoCore* core = m_model->engine(0);
    // Without "noinvoke" the start runs later, so the recording is awaited with QTRY.
    QVERIFY(
        ask({{"command", "StartRecord"}, {"path", "queued.edf"}}).value(QStringLiteral("result")).toBool());
    QTRY_VERIFY(core->isRecording());
    QTest::qWait(1200);
    const QJsonObject stop = ask({{"command", "StopRecord"}});
    QVERIFY(stop.value(QStringLiteral("result")).toBool());
    // The ".edf" given in the path is taken off the base name, so the files are named "queued"
    // with their extensions.
    QCOMPARE(stop.value(QStringLiteral("baseName")).toString(), QStringLiteral("queued"));
    QVERIFY(QFileInfo::exists(records() + QStringLiteral("queued.edf")));
    QVERIFY(!QFileInfo::exists(records() + QStringLiteral("queued.edf.edf")));
}

// A POST body is written as it is (bytes, zeros included) beside the last record.
void TestRecordCommands::addFileOverHttp()
{
    QTemporaryDir dir;
    // Fifteen bytes given by explicit length, so the embedded zeros and the 0xff byte stay in the
    // body.
    QByteArray body("\x00\x01zero\x00bytes\r\n\xff", 15);
    const QString bodyFile = dir.filePath(QStringLiteral("body"));
    QVERIFY(writeFile(bodyFile, body));
    // curl posts the file's bytes unchanged with --data-binary.
    const auto posted =
        ClientRun::curl(m_server->portHTTP(), QStringLiteral("/AddFileToRecord?extension=dat"),
                        {QStringLiteral("--data-binary"), QLatin1Char('@') + bodyFile});
    QCOMPARE(posted.status, 200);
    QVERIFY2(posted.json().value(QStringLiteral("result")).toBool(), posted.body.constData());
    // The body lands beside the last record, "queued" from the previous slot, with the requested
    // extension.
    QCOMPARE(readAll(records() + QStringLiteral("queued.dat")), body);

    // Without a POST body the text comes from the query, where %2C decodes to a comma.
    const auto text =
        ClientRun::curl(m_server->portHTTP(), QStringLiteral("/addfiletorecord?extension=csv&body=a%2Cb"));
    QVERIFY2(text.json().value(QStringLiteral("result")).toBool(), text.body.constData());
    QCOMPARE(readAll(records() + QStringLiteral("queued.csv")), QByteArray("a,b"));

    // The extension decodes to "../x.txt" and must be refused even though the body is valid.
    const auto refused =
        ClientRun::curl(m_server->portHTTP(), QStringLiteral("/addfiletorecord?extension=..%2Fx.txt"),
                        {QStringLiteral("--data-binary"), QStringLiteral("x")});
    QCOMPARE(refused.json().value(QStringLiteral("result")).toBool(), false);
    QVERIFY(!QFileInfo::exists(QFileInfo(records()).dir().filePath(QStringLiteral("x.txt"))));
}

void TestRecordCommands::recordsListAndFiles()
{
    // A records folder of its own, so the record of the round trip does not disturb the list.
    ControlModelFixture model(1);
    model.startServer();
    const QString folder = model.recordsFolder();
    // The record names include one with a dotted timestamp form and extensions of several parts
    // such as raw.bdf.
    QVERIFY(writeFile(folder + QStringLiteral("2024.03.05-14.07.09.042.edf"), "EDF bytes"));
    QVERIFY(writeFile(folder + QStringLiteral("2024.03.05-14.07.09.042.log"), "log\r\n"));
    QVERIFY(writeFile(folder + QStringLiteral("2024.03.05-14.07.09.042.raw.bdf"), "BDF"));
    QVERIFY(writeFile(folder + QStringLiteral("beta.tmd"), "tmd"));
    // An unknown type and a file with no record of its own must both stay out of the list.
    QVERIFY(writeFile(folder + QStringLiteral("notes.xyz"), "not a record"));
    QVERIFY(writeFile(folder + QStringLiteral("beta.json"), "added to beta"));
    QVERIFY(writeFile(folder + QStringLiteral("lonely.txt"), "no record of its own"));

    const QJsonObject list = model.ask(QStringLiteral("records"));
    QVERIFY(list.value(QStringLiteral("result")).toBool());
    // Only names with a record file are listed, each with its types sorted; beta counts through
    // its tmd and keeps the json added to it.
    const QJsonArray expected{
        QJsonObject{{"path", "2024.03.05-14.07.09.042"}, {"files", QJsonArray{"edf", "log", "raw.bdf"}}},
        QJsonObject{{"path", "beta"}, {"files", QJsonArray{"json", "tmd"}}}};
    QCOMPARE(list.value(QStringLiteral("files")).toArray(), expected);

    // Several extensions are separated by ";", and the answer maps each to its Base64 content.
    const QJsonObject got = model.ask(json({{"command", "records"},
                                            {"action", "get"},
                                            {"path", "2024.03.05-14.07.09.042"},
                                            {"extensions", "edf;raw.bdf"}}));
    QVERIFY(got.value(QStringLiteral("result")).toBool());
    const QJsonObject content = got.value(QStringLiteral("files")).toObject();
    QCOMPARE(QByteArray::fromBase64(content.value("edf").toString().toLatin1()), QByteArray("EDF bytes"));
    QCOMPARE(QByteArray::fromBase64(content.value("raw.bdf").toString().toLatin1()), QByteArray("BDF"));

    // "data" is written as UTF-8 text.
    QVERIFY(model
                .ask(json({{"command", "records"},
                           {"action", "set"},
                           {"path", "gamma"},
                           {"extension", "log"},
                           {"data", "written \u00e9"}}))
                .value(QStringLiteral("result"))
                .toBool());
    QCOMPARE(readAll(folder + QStringLiteral("gamma.log")), QStringLiteral("written \u00e9").toUtf8());
    // "data64" is decoded first, so the written file holds the two raw bytes, the zero included.
    QVERIFY(model
                .ask(json({{"command", "records"},
                           {"action", "set"},
                           {"path", "gamma"},
                           {"extension", "json"},
                           {"data64", QString::fromLatin1(QByteArray("\x00\x01", 2).toBase64())}}))
                .value(QStringLiteral("result"))
                .toBool());
    QCOMPARE(readAll(folder + QStringLiteral("gamma.json")), QByteArray("\x00\x01", 2));

    // The answer reports each removed extension as true.
    const QJsonObject removed = model.ask(
        json({{"command", "records"}, {"action", "remove"}, {"path", "gamma"}, {"extensions", "log;json"}}));
    QVERIFY(removed.value(QStringLiteral("result")).toBool());
    QCOMPARE(removed.value(QStringLiteral("files")).toObject(), (QJsonObject{{"log", true}, {"json", true}}));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("gamma.log")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("gamma.json")));
}

void TestRecordCommands::recordsRefused_data()
{
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<QString>("error"); // empty: fails without an error
    const QString notName =
        QStringLiteral("'path' must be the name of a record in the records folder, not a path: '%1'");
    // For each of three actions, 14 rows: six bad paths, four bad extensions, two links, and
    // missing path or extension, plus two rows at the end.
    for (const char* action : {"get", "set", "delete"}) {
        // Parent references, absolute paths, subfolders and drive or backslash forms are all
        // refused with the path quoted.
        for (const char* path : {"../outside", "/etc/passwd", "sub/rec", "..", "a\\b", "C:rec"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(action, path)))
                << QJsonObject{{"command", "records"},
                               {"action", action},
                               {"path", path},
                               {"extension", "edf"},
                               {"data", "x"}}
                << notName.arg(QString::fromLatin1(path));
        // "log" is valid and the second extension is not, so the whole request must fail without
        // touching the log file.
        for (const char* ext : {"../edf", "exe", "edf/..", "sh"})
            QTest::newRow(qPrintable(QStringLiteral("%1 extension %2").arg(action, ext)))
                << QJsonObject{{"command", "records"},
                               {"action", action},
                               {"path", "rec"},
                               {"extensions", QStringLiteral("log;%1").arg(ext)},
                               {"data", "x"}}
                << QStringLiteral("Extension '%1' is not a record file type").arg(QString::fromLatin1(ext));
        // escape.edf is a link in the records folder to a file outside it; recordsRefused creates
        // it for each row.
        QTest::newRow(qPrintable(QStringLiteral("%1 through a link out").arg(action)))
            << QJsonObject{{"command", "records"},
                           {"action", action},
                           {"path", "escape"},
                           {"extension", "edf"},
                           {"data", "x"}}
            << "'escape.edf' leads outside the folder";
        // dangling.log links to a file that does not exist, so a write through it would create a
        // file outside the folder.
        QTest::newRow(qPrintable(QStringLiteral("%1 through a dangling link").arg(action)))
            << QJsonObject{{"command", "records"},
                           {"action", action},
                           {"path", "dangling"},
                           {"extension", "log"},
                           {"data", "x"}}
            << "'dangling.log' leads outside the folder";
        // This row expects failure with an empty error text.
        QTest::newRow(qPrintable(QStringLiteral("%1 without path").arg(action)))
            << QJsonObject{{"command", "records"}, {"action", action}, {"extension", "edf"}, {"data", "x"}}
            << QString();
        QTest::newRow(qPrintable(QStringLiteral("%1 without extension").arg(action)))
            << QJsonObject{{"command", "records"}, {"action", action}, {"path", "rec"}, {"data", "x"}}
            << "Provide 'extension' or 'extensions'";
    }
    QTest::newRow("set without data")
        << QJsonObject{{"command", "records"}, {"action", "set"}, {"path", "rec"}, {"extension", "log"}}
        << "Provide 'data' or 'data64'";
    QTest::newRow("unknown action") << QJsonObject{{"command", "records"}, {"action", "rename"}}
                                    << "Unknown action 'rename': use 'files', 'get', 'delete' or 'set'";
}

// Nothing outside the records folder is read, written or deleted, whatever the names.
void TestRecordCommands::recordsRefused()
{
    // Each row runs with a file outside the folder and both links freshly created.
    QFETCH(QJsonObject, message);
    QFETCH(QString, error);
    const QString outside = m_model->folder() + QStringLiteral("/outside.edf");
    QVERIFY(writeFile(outside, "precious"));
    const QString danglingTarget = m_model->folder() + QStringLiteral("/created-through-link.log");
    // The old links are removed first because QFile::link fails when the link name already exists.
    QFile::remove(records() + QStringLiteral("escape.edf"));
    QFile::remove(records() + QStringLiteral("dangling.log"));
    QVERIFY(QFile::link(outside, records() + QStringLiteral("escape.edf")));
    QVERIFY(QFile::link(danglingTarget, records() + QStringLiteral("dangling.log")));

    const QJsonObject answer = ask(message);
    QCOMPARE(answer.value(QStringLiteral("result")).toBool(), false);
    QCOMPARE(answer.value(QStringLiteral("error")).toString(), error);
    QVERIFY(!answer.contains(QStringLiteral("files")));
    // Whatever the row, the outside file keeps its content, the dangling target is not created and
    // no rec.log is written.
    QCOMPARE(readAll(outside), QByteArray("precious"));
    QVERIFY(!QFileInfo::exists(danglingTarget));
    QVERIFY(!QFileInfo::exists(records() + QStringLiteral("rec.log"))); // no partial write
}

void TestRecordCommands::settingsRoundTrip()
{
    // Choosing whichever of 5 and 6 differs from the current value makes the set always change the
    // setting.
    const int order = m_model->settings()->getHPFOrder() == 6 ? 5 : 6;
    const QJsonObject set =
        ask({{"command", "SetSettings"}, {"key", "HPFOrder"}, {"value", QString::number(order)}});
    QVERIFY2(set.value(QStringLiteral("result")).toBool(), qPrintable(json(set)));
    const QJsonObject got = ask({{"command", "GetSettings"}, {"key", "HPFOrder"}});
    QVERIFY(got.value(QStringLiteral("result")).toBool());
    QCOMPARE(got.value(QStringLiteral("value")).toInt(), order);
    // Saved at once: a second store over the same file reads the new value.
    TalvimarkSettings reread(m_model->settings()->getFilepath());
    QVERIFY(reread.reload());
    QCOMPARE(reread.getHPFOrder(), order);

    // The "virtualdevices" type addresses the generator's settings rather than the application's.
    QVERIFY(ask({{"command", "SetSettings"},
                 {"type", "virtualdevices"},
                 {"key", "GeneratorAmplitude"},
                 {"value", "80.5"}})
                .value(QStringLiteral("result"))
                .toBool());
    // 80.5 is exact as a float, so the comparison needs no tolerance.
    QCOMPARE(m_model->virtualDeviceSettings()->getGeneratorAmplitude(), 80.5f);
    const QJsonObject amplitude =
        ask({{"command", "GetSettings"}, {"type", "virtualdevices"}, {"key", "GeneratorAmplitude"}});
    QCOMPARE(amplitude.value(QStringLiteral("value")).toDouble(), 80.5);
    // The amplitude goes back to 50 for the slots that follow.
    QVERIFY(ask({{"command", "SetSettings"},
                 {"type", "virtualdevices"},
                 {"key", "GeneratorAmplitude"},
                 {"value", "50"}})
                .value(QStringLiteral("result"))
                .toBool());
}

void TestRecordCommands::settingsErrors_data()
{
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<QString>("error");
    const QString provide = QStringLiteral("Provide 'key' and 'value'");
    // Keys are case-sensitive, internal values such as Hashed are reported as unknown, and the
    // QObject property objectName is not a setting.
    QTest::newRow("set without value")
        << QJsonObject{{"command", "SetSettings"}, {"key", "HPFOrder"}} << provide;
    QTest::newRow("set without key") << QJsonObject{{"command", "SetSettings"}, {"value", "4"}} << provide;
    QTest::newRow("set unknown key") << QJsonObject{{"command", "SetSettings"},
                                                    {"key", "NoSuch"},
                                                    {"value", "4"}}
                                     << "Unknown setting 'NoSuch'";
    QTest::newRow("set key in another case")
        << QJsonObject{{"command", "SetSettings"}, {"key", "hpforder"}, {"value", "4"}}
        << "Unknown setting 'hpforder'";
    QTest::newRow("set value that does not convert")
        << QJsonObject{{"command", "SetSettings"}, {"key", "HPFOrder"}, {"value", "four"}}
        << "Value 'four' does not fit setting 'HPFOrder'";
    QTest::newRow("set private key") << QJsonObject{{"command", "SetSettings"},
                                                    {"key", "Hashed"},
                                                    {"value", "x"}}
                                     << "Unknown setting 'Hashed'";
    QTest::newRow("get private key") << QJsonObject{{"command", "GetSettings"}, {"key", "Hashed"}}
                                     << "Unknown setting 'Hashed'";
    QTest::newRow("get without key") << QJsonObject{{"command", "GetSettings"}} << "Provide 'key'";
    QTest::newRow("get unknown key") << QJsonObject{{"command", "GetSettings"}, {"key", "objectName"}}
                                     << "Unknown setting 'objectName'";
    // Without the virtualdevices type the generator's key is not found among the application's
    // settings.
    QTest::newRow("get generator key from the application")
        << QJsonObject{{"command", "GetSettings"}, {"key", "GeneratorAmplitude"}}
        << "Unknown setting 'GeneratorAmplitude'";
}

void TestRecordCommands::settingsErrors()
{
    QFETCH(QJsonObject, message);
    QFETCH(QString, error);
    // The settings are serialized before and after, so a refused command that changed anything
    // would be caught.
    const QString before = m_model->settings()->saveToString();
    const QJsonObject answer = ask(message);
    QCOMPARE(answer.value(QStringLiteral("result")).toBool(), false);
    QCOMPARE(answer.value(QStringLiteral("error")).toString(), error);
    QVERIFY(!answer.contains(QStringLiteral("value")));
    QCOMPARE(m_model->settings()->saveToString(), before);
}

void TestRecordCommands::allSettings()
{
    const QJsonObject answer = ask({{"command", "GetAllSettings"}});
    QVERIFY(answer.value(QStringLiteral("result")).toBool());
    // Maps the entries of one array in the answer by their "name" field.
    auto names = [&](const char* key) {
        QMap<QString, QJsonObject> map;
        for (const QJsonValue& v : answer.value(QLatin1String(key)).toArray())
            map.insert(v.toObject().value(QStringLiteral("name")).toString(), v.toObject());
        return map;
    };
    const auto settings = names("settings");
    QVERIFY(settings.contains(QStringLiteral("HPFOrder")));
    QCOMPARE(settings.value(QStringLiteral("HPFOrder")).value(QStringLiteral("value")).toInt(),
             m_model->settings()->getHPFOrder());
    QVERIFY(!settings.contains(QStringLiteral("Hashed"))); // internal values are not listed
    const auto generator = names("virtualDeviceSettings");
    QVERIFY(generator.contains(QStringLiteral("GeneratorBaseFrequency")));
    // This fixture's generator is at its 10 Hz base frequency; no slot here changes it.
    QCOMPARE(
        generator.value(QStringLiteral("GeneratorBaseFrequency")).value(QStringLiteral("value")).toDouble(),
        10.0);
}

void TestRecordCommands::version()
{
    const QJsonObject answer = ask({{"command", "Version"}});
    QVERIFY(answer.value(QStringLiteral("result")).toBool());
    QCOMPARE(answer.value(QStringLiteral("version")).toString(), QStringLiteral("9.8.7"));
    QCOMPARE(answer.value(QStringLiteral("port")).toInt(), m_server->portHTTP());
    // The locale must look like two lower-case letters, an underscore and two upper-case letters,
    // as in en_US.
    QVERIFY(QRegularExpression(QStringLiteral("^[a-z]{2}_[A-Z]{2}$"))
                .match(answer.value(QStringLiteral("locale")).toString())
                .hasMatch());
}

// From an HTTP thread: the screens are read in the GUI thread.
void TestRecordCommands::screenInfoOverHttp()
{
    const auto answer = ClientRun::curl(m_server->portHTTP(), QStringLiteral("/screeninfo"));
    const QJsonArray screens = answer.json().value(QStringLiteral("screens")).toArray();
    // Same number of screens as the GUI reports, and at least one, so first() below is valid.
    QCOMPARE(screens.size(), QGuiApplication::screens().size());
    QVERIFY(!screens.isEmpty());
    const QScreen* primary = QGuiApplication::screens().first();
    const QJsonObject first = screens.first().toObject();
    QCOMPARE(first.value(QStringLiteral("width")).toInt(), primary->geometry().width());
    QCOMPARE(first.value(QStringLiteral("height")).toInt(), primary->geometry().height());
    const double dpi = first.value(QStringLiteral("dpi")).toDouble();
    QVERIFY(dpi > 0);
    // dpmm times 25.4 must give dpi back; at 96 dpi that is about 3.78 dots per millimetre.
    QVERIFY(std::abs(first.value(QStringLiteral("dpmm")).toDouble() * 25.4 - dpi) < 1e-9);
}

void TestRecordCommands::userManage_data()
{
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("key"); // the answer key, or "error"
    QTest::newRow("list") << QJsonObject{{"command", "UserManage"}, {"action", "list"}} << true << "users";
    // "Current" in mixed case must also be accepted.
    QTest::newRow("current") << QJsonObject{{"command", "UserManage"}, {"action", "Current"}} << true
                             << "currentUser";
    QTest::newRow("ping") << QJsonObject{{"command", "UserManage"}, {"action", "ping"}} << true << "response";
    // allow fails with no key checked.
    QTest::newRow("allow") << QJsonObject{{"command", "UserManage"}, {"action", "allow"}, {"value", "1"}}
                           << false << QString();
    // Each account action is sent with an email, a password and a name, and must fail with an
    // error.
    for (const char* action : {"login", "autologin", "register", "logout", "remove", "clear"})
        QTest::newRow(action) << QJsonObject{{"command", "UserManage"},
                                             {"action", action},
                                             {"email", "a@b.c"},
                                             {"password", "s3cret-Pa55"},
                                             {"name", "someone"}}
                              << false << "error";
    QTest::newRow("unknown") << QJsonObject{{"command", "UserManage"}, {"action", "become"}} << false
                             << "error";
}

// The local user only; a password given to any action is neither kept nor answered.
void TestRecordCommands::userManage()
{
    QFETCH(QJsonObject, message);
    QFETCH(bool, result);
    QFETCH(QString, key);
    const QJsonObject answer = ask(message);
    QCOMPARE(answer.value(QStringLiteral("result")).toBool(), result);
    // An empty key means only the result is checked.
    if (!key.isEmpty())
        QVERIFY2(answer.contains(key), qPrintable(json(answer)));
    const QString guid = m_model->settings()->getUserGuid();
    QVERIFY(!guid.isEmpty());
    if (key == QLatin1String("users"))
        QCOMPARE(answer.value(key).toArray().first().toObject().value(QStringLiteral("guid")).toString(),
                 guid);
    if (key == QLatin1String("currentUser"))
        QCOMPARE(answer.value(key).toObject().value(QStringLiteral("guid")).toString(), guid);
    if (key == QLatin1String("response"))
        QCOMPARE(answer.value(key).toString(), QStringLiteral("pong"));
    // The password appears neither in the answer nor in the saved settings file, whatever the
    // action.
    QVERIFY(!json(answer).contains(QStringLiteral("s3cret-Pa55")));
    QVERIFY(!readAll(m_model->settings()->getFilepath()).contains("s3cret-Pa55"));
}

void TestRecordCommands::userRecords()
{
    // A fresh fixture with its own records folder, so the earlier records stay out of the answer.
    ControlModelFixture model(1);
    model.startServer();
    const QString folder = model.recordsFolder();
    const QString guid = model.userManager()->guid();
    // Builds a tab-separated log with CRLF line ends: device, date and timestamp lines, an
    // optional GUID and User, then StopRecord.
    auto log = [](const QString& guid, const QString& user) {
        QByteArray text = "1709644029042\tDevice\t{\"name\":\"Generator\"}\r\n"
                          "1709644029042\tDate\t2024-03-05T14:07:09.042\r\n"
                          "1709644029042\tTimestamp\t1709644029042\r\n";
        if (!guid.isEmpty())
            text += "1709644029043\tGUID\t" + guid.toUtf8() + "\r\n";
        if (!user.isEmpty())
            text += "1709644029043\tUser\t" + user.toUtf8() + "\r\n";
        return text + "1709644039000\tStopRecord\t\r\n";
    };
    // mine and named belong to this user; theirs has another GUID, nolog has no log and orphan has
    // no EDF.
    QVERIFY(writeFile(folder + QStringLiteral("mine.edf"), "edf"));
    QVERIFY(writeFile(folder + QStringLiteral("mine.log"), log(guid, QString())));
    QVERIFY(writeFile(folder + QStringLiteral("named.edf"), "edf"));
    QVERIFY(writeFile(folder + QStringLiteral("named.log"), log(guid, QStringLiteral("Ann"))));
    QVERIFY(writeFile(folder + QStringLiteral("theirs.edf"), "edf"));
    QVERIFY(writeFile(folder + QStringLiteral("theirs.log"),
                      log(QStringLiteral("0b9c7f4e-0000-4000-8000-000000000000"), QString())));
    QVERIFY(writeFile(folder + QStringLiteral("nolog.edf"), "edf"));
    QVERIFY(writeFile(folder + QStringLiteral("orphan.log"), log(guid, QString()))); // no signal

    const QJsonObject answer = model.ask(QStringLiteral("GetUserRecords"));
    QVERIFY(answer.value(QStringLiteral("result")).toBool());
    // Values come from the log lines as strings, the device line included as its raw JSON text.
    const QJsonObject common{{"GUID", guid},
                             {"Device", "{\"name\":\"Generator\"}"},
                             {"Date", "2024-03-05T14:07:09.042"},
                             {"Timestamp", "1709644029042"}};
    // Only mine and named are returned, in that order; mine, with no User line, takes the user
    // manager's name.
    QJsonObject mine = common, named = common;
    mine.insert("path", "mine");
    mine.insert("User", model.userManager()->userName());
    named.insert("path", "named");
    named.insert("User", "Ann");
    QCOMPARE(answer.value(QStringLiteral("files")).toArray(), (QJsonArray{mine, named}));
}

void TestRecordCommands::gameList()
{
    // alpha has a version file, beta none, and evil's resources folder is a link to a folder
    // outside the games folder.
    QVERIFY(QDir().mkpath(games() + QStringLiteral("alpha/resources")));
    QVERIFY(QDir().mkpath(games() + QStringLiteral("beta")));
    QVERIFY(QDir().mkpath(games() + QStringLiteral("evil")));
    QVERIFY(writeFile(games() + QStringLiteral("alpha/resources/version.txt"), "1.2.3\nnotes\n"));
    const QString outside = m_model->folder() + QStringLiteral("/outside-resources");
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeFile(outside + QStringLiteral("/version.txt"), "leaked"));
    QVERIFY(QFile::link(outside, games() + QStringLiteral("evil/resources")));

    const QJsonObject answer = ask({{"command", "GameManage"}, {"action", "list"}});
    QVERIFY(answer.value(QStringLiteral("result")).toBool());
    // The version is the first line of version.txt; beta's is empty, and evil's is empty because
    // the file reached through its link is not read.
    QCOMPARE(answer.value(QStringLiteral("games")).toArray(),
             (QJsonArray{QJsonObject{{"name", "alpha"}, {"version", "1.2.3"}},
                         QJsonObject{{"name", "beta"}, {"version", ""}},
                         QJsonObject{{"name", "evil"}, {"version", ""}}}));
    // Both remote actions are refused with the same error.
    for (const char* remote : {"serverlist", "update"}) {
        const QJsonObject refused = ask({{"command", "GameManage"}, {"action", remote}});
        QCOMPARE(refused.value(QStringLiteral("result")).toBool(), false);
        QCOMPARE(refused.value(QStringLiteral("error")).toString(),
                 QStringLiteral("This build contacts no remote content service"));
    }
}

void TestRecordCommands::gameUpload_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error"); // empty: written
    // Upload bodies are Base64; five rows, with an empty error meaning the file is written.
    const QByteArray page = QByteArray("<html>game</html>").toBase64();
    QTest::newRow("new game page") << "gamma/index.html" << page << QString();
    QTest::newRow("parent folder") << "../escape.html" << page
                                   << "'../escape.html' is not a plain name inside the folder";
    QTest::newRow("absolute") << "/tmp/escape.html" << page
                              << "'/tmp/escape.html' is not a plain name inside the folder";
    // Uses the link that gameList created, so this row needs that slot to run first.
    QTest::newRow("through a link out")
        << "evil/resources/version.txt" << page << "'evil/resources/version.txt' leads outside the folder";
    QTest::newRow("not Base64") << "gamma/x.txt" << QByteArray("!!not base64!!")
                                << "The body is not valid Base64";
}

void TestRecordCommands::gameUpload()
{
    QFETCH(QString, game);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("body")), body));
    // The game name is percent-encoded into the query and the body posted from a file.
    const auto answer = ClientRun::curl(
        m_server->portHTTP(),
        QStringLiteral("/gamemanage?game=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(game))),
        {QStringLiteral("--data-binary"), QLatin1Char('@') + dir.filePath(QStringLiteral("body"))});
    const QJsonObject json = answer.json();
    // The result is true exactly when no error is expected.
    QVERIFY2(json.value(QStringLiteral("result")).toBool() == error.isEmpty(), answer.body.constData());
    QCOMPARE(json.value(QStringLiteral("error")).toString(), error);
    if (error.isEmpty()) {
        // A written file holds the decoded body, not the Base64 text.
        QCOMPARE(readAll(games() + game), QByteArray::fromBase64(body));
    }
    // Whatever the row, the file outside the games folder keeps its content and nothing lands one
    // level above it.
    QCOMPARE(readAll(m_model->folder() + QStringLiteral("/outside-resources/version.txt")),
             QByteArray("leaked"));
    QVERIFY(!QFileInfo::exists(m_model->folder() + QStringLiteral("/web/escape.html")));
}

void TestRecordCommands::closeEndsEventLoop()
{
    QVERIFY(ask({{"command", "Close"}}).value(QStringLiteral("result")).toBool());
    QTimer guard; // a Close that never arrives ends the loop with another code
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    guard.start(20000);
    // Exiting does nothing while no event loop runs, so Close's exit must arrive through the loop
    // started here; 0 means Close ended it, 3 means the guard did.
    QCOMPARE(QCoreApplication::exec(), 0);
}

// Creates the application object that screenInfoOverHttp reads screens from.
QTEST_MAIN(TestRecordCommands)
#include "tst_recordcommands.moc"
