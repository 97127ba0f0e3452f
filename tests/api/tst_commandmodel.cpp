// The command model without a network client: argument helpers, node checks, the sample format,
// Help, the generated reference and the message parsing of the dispatch.

#include "apitestcommands.h"

#include "api/apireferencebuilder.h"
#include "api/help.h"
#include "api/htwscommandcategory.h"
#include "api/htwsserver.h"
#include "api/nhttpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

// Each test function gets a fresh server with two fake engines, built in init and deleted in
// cleanup.
class TestCommandModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void argumentHelpers();
    void anyArgumentMessage();
    void nodeChecks_data();
    void nodeChecks();
    void nodeCommandWithBodyFailsSilently();
    void sampleFormat_data();
    void sampleFormat();
    void helpListsVisibleCommandsSorted();
    void referencePage();
    void referenceWithoutTemplate();
    void messageParsing_data();
    void messageParsing();
    void unsupportedCommand();
    void parseUrl_data();
    void parseUrl();

private:
    // Passes an empty body. A non-empty body changes how node commands answer, as
    // nodeCommandWithBodyFailsSilently shows.
    QJsonObject run(const QString& message) { return m_server->processAnyMessage(message, QByteArray()); }

    // Lives for the whole test object; the server's web folder path is taken inside it.
    QTemporaryDir m_dir;
    FakeEngines* m_engines = nullptr;
    HTWSServer* m_server = nullptr;
    HTWSCommandCategory* m_top = nullptr;
    HTWSCommandCategory* m_sub = nullptr;
};

void TestCommandModel::init()
{
    // Two fake engines, so node 1 exists and nodes 5 and -1 do not.
    m_engines = new FakeEngines(2);
    m_server = new HTWSServer(0, 0, m_dir.path() + QStringLiteral("/web"), QStringLiteral("TM"));
    m_sub = new HTWSCommandCategory(QStringLiteral("Sub"), QString(), {}, m_server);
    // Sub is nested in Top, so the reference page shows Sub's commands under "1. Top" with an
    // unnumbered h3 heading.
    m_top =
        new HTWSCommandCategory(QStringLiteral("Top"), QStringLiteral("About <b>top</b>"), {m_sub}, m_server);
    auto* misc = new HTWSCommandCategory(QStringLiteral("Misc"), QString(), {}, m_server);
    m_server->addCategory(m_top);
    m_server->addCategory(misc);
    // Help is placed in Misc, which is why the reference lists Help under "2. Misc".
    m_server->help()->setCategory(misc);
    m_server->addCommand(new EchoArgs(m_server, m_sub));
    m_server->addCommand(new NodeData(m_engines, m_server, m_top));
    m_server->addCommand(new SecretThing(m_server, m_top));
    // Registered without a category; the reference page is expected to list it in Misc after Help.
    m_server->addCommand(new AlwaysFails(m_server, nullptr));
    // Called after every command is registered, so Help and the reference page include all of
    // them.
    m_server->updateCommandReference();
}

void TestCommandModel::cleanup()
{
    // The server goes first, taking its categories and commands with it, before the engines that
    // NodeData was given.
    delete m_server;
    delete m_engines;
}

void TestCommandModel::argumentHelpers()
{
    QMap<QString, QString> args{{QStringLiteral("Alpha"), QStringLiteral("1")},
                                {QStringLiteral("beta"), QStringLiteral("2")}};
    QString key = QStringLiteral("ALPHA");
    // The lookup ignores case, so "ALPHA" finds "Alpha"; a missing name such as "gamma" gives the
    // default.
    QCOMPARE(HTWSCommand::argumentCaseInsensitive(args, key, QStringLiteral("d")), QStringLiteral("1"));
    key = QStringLiteral("gamma");
    QCOMPARE(HTWSCommand::argumentCaseInsensitive(args, key, QStringLiteral("d")), QStringLiteral("d"));

    // Duplicate names collapse into one entry holding the last value.
    const QMap<QString, QString> created = HTWSCommand::createArgs(
        {{QStringLiteral("x"), QStringLiteral("one")}, {QStringLiteral("x"), QStringLiteral("two")}});
    QCOMPARE(created.size(), 1);
    QCOMPARE(created.value(QStringLiteral("x")), QStringLiteral("two"));

    QString found;
    QJsonObject result;
    QMap<QString, QString> present{{QStringLiteral("id"), QStringLiteral("3")},
                                   {QStringLiteral("sn"), QStringLiteral("AB")}};
    // Both names are present, so the order of the list decides which is reported.
    const QVariant value = HTWSCommand::getAnyArgumentOrErrorIfNeeded(
        {QStringLiteral("sn"), QStringLiteral("id")}, found, result, present);
    QCOMPARE(found, QStringLiteral("sn")); // the first name in the given order wins
    QCOMPARE(value.toString(), QStringLiteral("AB"));
    QVERIFY(!result.contains(QStringLiteral("error")));
}

void TestCommandModel::anyArgumentMessage()
{
    QString found;
    QJsonObject result;
    // "Sn" matches neither "sn" nor "SN" because this lookup compares case exactly, unlike
    // argumentCaseInsensitive. The result is an invalid QVariant and an error listing the names in
    // the given order.
    QMap<QString, QString> args{{QStringLiteral("Sn"), QStringLiteral("case differs")}};
    const QVariant value = HTWSCommand::getAnyArgumentOrErrorIfNeeded(
        {QStringLiteral("sn"), QStringLiteral("SN")}, found, result, args);
    QVERIFY(!value.isValid());
    QCOMPARE(result.value(QStringLiteral("error")).toString(),
             QStringLiteral("Please specify any of 'sn' or 'SN' as an argument"));
}

void TestCommandModel::nodeChecks_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("grab");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("error");
    // Expected when the device runs but grab mode is off.
    const QString grabError =
        QStringLiteral("For general optimisation this data is available in data grab mode "
                       "only. Use command 'enableDataGrabMode' to start grabbing data history");
    // A missing or non-numeric node falls to engine 0.
    QTest::newRow("no node: engine 0") << "nodedata" << true << true << true << 0 << QString();
    QTest::newRow("node=abc: engine 0") << "nodedata?node=abc" << true << true << true << 0 << QString();
    QTest::newRow("node=1") << "nodedata?node=1" << true << true << true << 1 << QString();
    // A node given as a JSON number addresses that node (it once fell back to node 0 silently).
    QTest::newRow("JSON number node: engine 1")
        << "{\"command\":\"nodeData\",\"node\":1}" << true << true << true << 1 << QString();
    QTest::newRow("JSON string node")
        << "{\"command\":\"nodeData\",\"NODE\":\"1\"}" << true << true << true << 1 << QString();
    // Both 5 and -1 lie outside the two fake engines.
    QTest::newRow("node=5 does not exist")
        << "nodedata?node=5" << true << true << false << -1 << "This node index does not exist";
    QTest::newRow("node=-1 does not exist")
        << "nodedata?node=-1" << true << true << false << -1 << "This node index does not exist";
    // Both checks fail in this row and the device error is the one reported, so the device is
    // checked before grab mode.
    QTest::newRow("device first") << "nodedata" << false << false << false << -1 << "Device is not connected";
    QTest::newRow("then grab mode") << "nodedata" << true << false << false << -1 << grabError;
}

void TestCommandModel::nodeChecks()
{
    QFETCH(QString, message);
    QFETCH(bool, started);
    QFETCH(bool, grab);
    QFETCH(bool, ok);
    QFETCH(int, engine);
    QFETCH(QString, error);
    // Both fake engines get the same state, so the chosen node does not change which check fails.
    for (int i = 0; i < 2; ++i) {
        m_engines->at(i).started = started;
        m_engines->at(i).grab = grab;
    }
    const QJsonObject answer = run(message);
    // The command name comes back lower-cased even when sent as "nodeData" in JSON.
    QCOMPARE(answer.value(QStringLiteral("result")).toBool(), ok);
    QCOMPARE(answer.value(QStringLiteral("command")).toString(), QStringLiteral("nodedata"));
    // toInt(-1) makes a missing "engine" key fail the comparison.
    if (ok)
        QCOMPARE(answer.value(QStringLiteral("engine")).toInt(-1), engine);
    else
        QCOMPARE(answer.value(QStringLiteral("error")).toString(), error);
}

void TestCommandModel::nodeCommandWithBodyFailsSilently()
{
    m_engines->at(0).started = m_engines->at(0).grab = true;
    const QJsonObject answer = m_server->processAnyMessage(QStringLiteral("nodedata"), QByteArray("body"));
    // The default of true makes a missing "result" key fail too. The node command rejects a body
    // without giving any error text.
    QCOMPARE(answer.value(QStringLiteral("result")).toBool(true), false);
    QVERIFY(!answer.contains(QStringLiteral("error")));
    // A plain command gets the body.
    const QJsonObject echoed = m_server->processAnyMessage(QStringLiteral("echoargs"), QByteArray("body"));
    // echoargs reports the four bytes of "body".
    QCOMPARE(echoed.value(QStringLiteral("bodySize")).toInt(), 4);
}

void TestCommandModel::sampleFormat_data()
{
    QTest::addColumn<float>("sample");
    QTest::addColumn<QJsonValue>("expected");
    // Two decimals are kept by cutting, so 1.239 gives 1.23, not 1.24.
    QTest::newRow("cut, not rounded") << 1.239f << QJsonValue(1.23);
    // Cutting goes toward zero: -1.239 gives -1.23, not -1.24.
    QTest::newRow("negative cut toward zero") << -1.239f << QJsonValue(-1.23);
    QTest::newRow("exact stays") << 2.5f << QJsonValue(2.5);
    QTest::newRow("zero") << 0.0f << QJsonValue(0.0);
    // Outside the 32-bit range the integer conversion would be undefined; the value survives.
    QTest::newRow("beyond int32 range") << 3.0e8f << QJsonValue(3.0e8);
    // NaN and infinity have no JSON number form and are expected as null.
    QTest::newRow("NaN becomes null") << std::numeric_limits<float>::quiet_NaN() << QJsonValue();
    QTest::newRow("infinity becomes null") << std::numeric_limits<float>::infinity() << QJsonValue();
}

void TestCommandModel::sampleFormat()
{
    QFETCH(float, sample);
    QFETCH(QJsonValue, expected);
    // The empty second channel checks that channels are kept in count and that an empty one yields
    // an empty array.
    const QJsonArray channels = BaseDeredoCoreNodeCommand::channelWiseToJson({{sample}, {}});
    QCOMPARE(channels.size(), 2);
    QCOMPARE(channels[1].toArray().size(), 0);
    const QJsonValue value = channels[0].toArray().at(0);
    // The types are compared first, so a double where null is expected fails before any value
    // comparison.
    QCOMPARE(value.type(), expected.type());
    if (expected.isDouble())
        QCOMPARE(value.toDouble(), expected.toDouble());
    // The document must stay valid JSON whatever the samples were.
    const QByteArray text = QJsonDocument(channels).toJson();
    QJsonParseError error;
    // Parsing the text back proves a non-number sample did not produce invalid JSON.
    QJsonDocument::fromJson(text, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
}

void TestCommandModel::helpListsVisibleCommandsSorted()
{
    // Command names are matched regardless of case, so "HELP" runs help.
    const QJsonObject answer = run(QStringLiteral("HELP"));
    QVERIFY(answer.value(QStringLiteral("result")).toBool());
    QStringList names;
    for (const QJsonValue& entry : answer.value(QStringLiteral("commands")).toArray())
        names << entry.toObject().value(QStringLiteral("command")).toString();
    // Names are listed lower-cased and sorted. The hidden secretthing is left out.
    QCOMPARE(names, (QStringList{"alwaysfails", "echoargs", "help", "nodedata"}));

    const QJsonObject echo = answer.value(QStringLiteral("commands")).toArray().at(1).toObject();
    // Help keeps the double quotes of the description, while the reference page writes them as
    // single quotes inside the desc attribute.
    QCOMPARE(echo.value(QStringLiteral("description")).toString(),
             QStringLiteral("Echoes \"its\" arguments"));
    const QJsonArray args = echo.value(QStringLiteral("args")).toArray();
    QCOMPARE(args.size(), 2);
    QCOMPARE(args[0].toObject(), (QJsonObject{{"name", "a"}, {"value", "first, again"}}));
    QCOMPARE(args[1].toObject(), (QJsonObject{{"name", "b"}, {"value", "second"}}));
    // Commands with no returns have no "returns" key, and nodedata has no "args" key but one
    // returns entry.
    QVERIFY(!echo.contains(QStringLiteral("returns")));
    const QJsonObject node = answer.value(QStringLiteral("commands")).toArray().at(3).toObject();
    QVERIFY(!node.contains(QStringLiteral("args")));
    QCOMPARE(node.value(QStringLiteral("returns")).toArray().size(), 1);

    // Hidden, yet it runs.
    const QJsonObject secret = run(QStringLiteral("secretthing"));
    QVERIFY(secret.value(QStringLiteral("result")).toBool());
    QVERIFY(secret.value(QStringLiteral("secret")).toBool());
}

void TestCommandModel::referencePage()
{
    // Built from the template in the Qt resources.
    const QString page =
        APIReferenceBuilder(QStringLiteral(":/API/TalvimarkProAPI.proto.html"), m_server).build();
    // Our template, with every placeholder filled.
    QVERIFY(page.contains(QStringLiteral("<title>TalvimarkPro API")));
    for (const char* placeholder :
         {"<commands/>", "$version", "$port", "$Arguments", "$Returns", "$Usage", "$or"})
        QVERIFY2(!page.contains(QLatin1String(placeholder)), placeholder);
    // The port placeholder becomes the server's HTTP port.
    QVERIFY(page.contains(QStringLiteral("localhost:") + QString::number(m_server->portHTTP())));

    // Categories are numbered by registration order. Arguments are joined with '|' as "name -
    // value", and double quotes in a description become single quotes.
    const QString expectedBody = QStringLiteral(
        "<h2>1. Top</h2>\nAbout <b>top</b><br/><br/>\n"
        "<h3>Sub</h3>\n"
        "<cmd desc=\"Echoes 'its' arguments\" arg=\"a - first, again|b - second\">EchoArgs</cmd>\n"
        "<cmd returns=\"engine - the engine's index\">NodeData</cmd>\n"
        "<h2>2. Misc</h2>\n"
        "<cmd desc=\"Returns all available commands with their descriptions and arguments\">Help</cmd>\n"
        "<cmd>AlwaysFails</cmd>\n");
    QVERIFY2(page.contains(expectedBody), qPrintable(page));
    // Hidden commands are absent from the reference as well as from Help.
    QVERIFY(!page.contains(QStringLiteral("SecretThing")));
}

void TestCommandModel::referenceWithoutTemplate()
{
    // With no template found, the page is a bare html wrapper around the same body.
    const QString page = APIReferenceBuilder(QStringLiteral(":/API/missing.html"), m_server).build();
    QVERIFY(page.startsWith(QStringLiteral("<html><head></head><body><h2>1. Top</h2>")));
    QVERIFY(page.endsWith(QStringLiteral("<cmd>AlwaysFails</cmd>\n</body></html>")));
}

void TestCommandModel::messageParsing_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QString>("error");
    const QString noCommand =
        QStringLiteral("Please specify a command (e.g. '{\"command\":\"listDevices\"}')");
    // A plain-text name is lower-cased, and no arguments are given.
    QTest::newRow("plain text") << "EchoArgs"
                                << "echoargs" << QJsonObject() << QString();
    // JSON keys are lower-cased and the command key is not echoed among the args.
    QTest::newRow("JSON, keys lower-cased") << "{\"COMMAND\":\"ECHOARGS\",\"Key\":\"v\"}"
                                            << "echoargs" << QJsonObject{{"key", "v"}} << QString();
    // Numbers and booleans keep their JSON text (a node given as a number addresses that node);
    // containers and null are empty.
    QTest::newRow("JSON numbers and booleans as text, containers empty")
        << "{\"command\":\"echoargs\",\"n\":1,\"f\":2.50,\"neg\":-3,\"b\":true,\"o\":{\"x\":1},\"a\":[1],\"z\":null}"
        << "echoargs"
        << QJsonObject{{"n", "1"}, {"f", "2.50"}, {"neg", "-3"}, {"b", "true"}, {"o", ""}, {"a", ""}, {"z", ""}}
        << QString();
    // The query text keeps key case, unlike JSON, and leaves %20 undecoded. The value ends at a
    // second '=', so "a%20b=c" gives "a%20b", unlike parseUrl. A bare key gets an empty value, and
    // the empty pieces from "&&" add nothing.
    QTest::newRow("query text, key case kept, no decoding")
        << "echoargs?node=1&x&Y=a%20b=c&&"
        << "echoargs" << QJsonObject{{"node", "1"}, {"x", ""}, {"Y", "a%20b"}} << QString();
    // Braces and quotes inside a string value do not end the object.
    QTest::newRow("JSON, braces and quotes inside strings")
        << "{\"command\":\"echoargs\",\"a\":\"}\\\"{]\"}"
        << "echoargs" << QJsonObject{{"a", "}\"{]"}} << QString();
    QTest::newRow("JSON, whitespace after the object") << "{\"command\":\"echoargs\"} \r\n\t"
                                                       << "echoargs" << QJsonObject() << QString();
    // A second '?' makes the whole message fail to yield a command.
    QTest::newRow("two question marks: no command")
        << "echoargs?a=1?b=2" << QString() << QJsonObject() << noCommand;
    QTest::newRow("empty") << "" << QString() << QJsonObject() << noCommand;
    // A command that is not a JSON string counts as no command.
    QTest::newRow("JSON command not a string")
        << "{\"command\":5}" << QString() << QJsonObject() << noCommand;
}

void TestCommandModel::messageParsing()
{
    QFETCH(QString, message);
    QFETCH(QString, command);
    QFETCH(QJsonObject, args);
    QFETCH(QString, error);
    const QJsonObject answer = run(message);
    // Every answer, failed or not, carries its time in this format.
    QVERIFY(QDateTime::fromString(answer.value(QStringLiteral("time")).toString(),
                                  QStringLiteral("yyyy.MM.dd-hh.mm.ss.zzz"))
                .isValid());
    // Rows with no expected command must fail without a "command" key.
    if (command.isEmpty()) {
        QVERIFY(!answer.contains(QStringLiteral("command")));
        QCOMPARE(answer.value(QStringLiteral("result")).toBool(true), false);
        QCOMPARE(answer.value(QStringLiteral("error")).toString(), error);
        return;
    }
    QCOMPARE(answer.value(QStringLiteral("command")).toString(), command);
    QVERIFY(answer.value(QStringLiteral("result")).toBool());
    QCOMPARE(answer.value(QStringLiteral("args")).toObject(), args);
    // Messages run through processAnyMessage are expected to report the WebSocket referrer.
    QCOMPARE(answer.value(QStringLiteral("referrer")).toInt(), int(ReferrerWebSocket));
}

void TestCommandModel::unsupportedCommand()
{
    // An unknown command still echoes its lower-cased name.
    const QJsonObject answer = run(QStringLiteral("NoSuch"));
    QCOMPARE(answer.value(QStringLiteral("command")).toString(), QStringLiteral("nosuch"));
    QCOMPARE(answer.value(QStringLiteral("result")).toBool(true), false);
    QCOMPARE(
        answer.value(QStringLiteral("error")).toString(),
        QStringLiteral(
            "Unsupported command 'nosuch'. Please use 'help' command to see the list of supported commands"));

    // Truncated JSON sets jsonError, answers false and carries an error text.
    const QJsonObject broken = run(QStringLiteral("{\"command\":"));
    QVERIFY(!broken.value(QStringLiteral("jsonError")).toString().isEmpty());
    QCOMPARE(broken.value(QStringLiteral("result")).toBool(true), false);
    QVERIFY(broken.contains(QStringLiteral("error")));

    // Qt 5.15's parser leaked the document of a message that repeats a key holding a container
    // (found by the fuzz target under LeakSanitizer); such messages are read like any other.
    const QJsonObject repeated =
        run(QStringLiteral("{\"command\":\"echoargs\",\"o\":{\"a\":[1]},\"o\":{\"b\":2},\"k\":\"v\"}"));
    QVERIFY(repeated.value(QStringLiteral("result")).toBool());
    // A repeated key holding containers is read like any other: the containers become empty text
    // and "k" keeps its value.
    QCOMPARE(repeated.value(QStringLiteral("args")).toObject(), (QJsonObject{{"o", ""}, {"k", "v"}}));
    // Trailing text, a missing colon, a trailing comma and an invalid escape are each rejected
    // with jsonError and no command.
    for (const QString& broken :
         {QStringLiteral("{\"command\":\"echoargs\"}x"), QStringLiteral("{\"a\" 1}"),
          QStringLiteral("{\"command\":\"echoargs\",}"), QStringLiteral("{\"s\":\"\\q\"}")}) {
        const QJsonObject answer = run(broken);
        QVERIFY2(!answer.value(QStringLiteral("jsonError")).toString().isEmpty(), qPrintable(broken));
        QVERIFY(!answer.contains(QStringLiteral("command")));
        QCOMPARE(answer.value(QStringLiteral("result")).toBool(true), false);
    }

    // A command's own failure message is passed through unchanged.
    const QJsonObject failed = run(QStringLiteral("alwaysfails"));
    QCOMPARE(failed.value(QStringLiteral("result")).toBool(true), false);
    QCOMPARE(failed.value(QStringLiteral("error")).toString(), QStringLiteral("It failed"));

    // processManualMessage answers the same object as indented text.
    const QString manual = m_server->processManualMessage(QStringLiteral("help"));
    // Indented with four spaces per level.
    QVERIFY(manual.contains(QStringLiteral("\n    \"commands\"")));
}

void TestCommandModel::parseUrl_data()
{
    // Unlike the message parser, parseUrl percent-decodes keys and values, keeps '+', lets a later
    // duplicate win, keeps '=' inside values and skips empty keys.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QJsonObject>("args");
    QTest::newRow("no query") << "/x" << QJsonObject();
    QTest::newRow("decoded, + kept, later wins")
        << "/x?a=1&%20b%20=x%2Fy&a=2&c=d+e" << QJsonObject{{"a", "2"}, {" b ", "x/y"}, {"c", "d+e"}};
    QTest::newRow("value keeps its =, empty key skipped")
        << "/x?k=a=b&=v&flag" << QJsonObject{{"k", "a=b"}, {"flag", ""}};
}

void TestCommandModel::parseUrl()
{
    QFETCH(QString, url);
    QFETCH(QJsonObject, args);
    // Static, so no server state takes part.
    const QMap<QString, QString> map = NHttpServer::parseUrl(url);
    QJsonObject got;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        got[it.key()] = it.value();
    QCOMPARE(got, args);
}

QTEST_GUILESS_MAIN(TestCommandModel)
#include "tst_commandmodel.moc"
