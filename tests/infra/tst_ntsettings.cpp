// The settings store: change flow, files (read back with an independent DOM parser or written
// by hand), load errors, capability descriptions, and the protection of the user's file
// against interrupted saves and against being overwritten after a failed parse.
#include "infra/settings/metadescription.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QPointF>
#include <QSignalSpy>
#include <QSize>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

// Types that no application setting uses yet but the file format must carry.
class SpecialSettings : public NTSettings
{
    Q_OBJECT
public:
    using NTSettings::NTSettings;
    // Each NT_SETTING line gives a setting with its type, its name (used for the get and set
    // accessors called below) and its default value; specialTypesAndDefaults checks these defaults
    // through metaDescription.
    NT_SETTING(QPoint, Point, QPoint(1, 2))
    NT_SETTING(QPointF, PointF, QPointF(0.5, -2.25))
    NT_SETTING(QSize, Size, QSize(640, 480))
    NT_SETTING(QByteArray, Bytes, QByteArray())
    NT_SETTING(QStringList, List, QStringList())
    NT_SETTING(StringMap, Map, StringMap())
    NT_SETTING(char, Char, 'a')
    NT_SETTING(QDateTime, Time, QDateTime())
    NT_SETTING(QString, Word, QString("abc"))
    NT_SETTING(double, Tiny, 1e-7)
};

namespace {

// An unopenable file gives an empty array, so a missing file and an empty file compare the same.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On failure QVERIFY and QCOMPARE only return from this helper, so the calling test carries on
// after a failed write.
void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), qint64(data.size()));
}

// The text of <root><name> read with QDom, not with our own reader.
QString domValue(const QString& path, const QString& name)
{
    // A parse failure returns a marker text that no expected value equals, so the comparison fails
    // instead of seeing an empty value.
    QDomDocument doc;
    if (!doc.setContent(readAll(path)))
        return QStringLiteral("<unparsable>");
    // A missing child element yields a null element whose text is empty.
    return doc.documentElement().firstChildElement(name).text();
}

// Linear search on the "name" field; an empty object means not found, which the tests use with
// isEmpty() to assert that a capability is absent.
QJsonObject capability(const QJsonArray& all, const QString& name)
{
    for (const QJsonValue& v : all) {
        if (v.toObject().value(QStringLiteral("name")).toString() == name)
            return v.toObject();
    }
    return QJsonObject();
}

} // namespace

// Each slot is run by QtTest in declaration order; the slots ending in _data supply rows for the
// slot of the same name.
class TestNTSettings : public QObject
{
    Q_OBJECT
private slots:
    void changeWritesOnceAndAnnounces();
    void badTextIsRefused();
    void reloadFromHandWrittenXml();
    void reloadFromHandWrittenJson();
    void jsonLoadErrors_data();
    void jsonLoadErrors();
    void reloadWithoutPath();
    void loadDefaultsKeepsNoDefault();
    void roundTrip_data();
    void roundTrip();
    void specialTypesAndDefaults();
    void components();
    void capabilities();
    void interruptedSaveKeepsOldFile();
    void corruptFileIsKeptAside_data();
    void corruptFileIsKeptAside();
    void unreadableFileIsNotReplaced();
    void toogleItem_data();
    void toogleItem();
};

// With autosave on, one accepted change must emit the setting's own signal, the generic
// propertyChanged with its name, and saved, each exactly once.
void TestNTSettings::changeWritesOnceAndAnnounces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cfg/Settings.xml"));
    TalvimarkSettings s(path);
    // The constructor creates the missing cfg directory, before any value is set.
    QVERIFY(QDir(dir.filePath(QStringLiteral("cfg"))).exists());

    QSignalSpy own(&s, &TalvimarkSettings::changedHPF);
    QSignalSpy named(&s, &NTSettings::propertyChanged);
    QSignalSpy saved(&s, &NTSettings::saved);

    QVERIFY(s.setTextValue(QStringLiteral("HPF"), QStringLiteral("0.5")));
    QCOMPARE(s.getHPF(), 0.5f);
    QCOMPARE(own.count(), 1);
    QCOMPARE(own.at(0).at(0).toFloat(), 0.5f);
    QCOMPARE(named.count(), 1);
    QCOMPARE(named.at(0).at(0).toString(), QStringLiteral("HPF"));
    QCOMPARE(saved.count(), 1);
    // The file is read with QDom, so the check does not depend on the store's own reader.
    QCOMPARE(domValue(path, QStringLiteral("HPF")).toDouble(), 0.5);
    // Language was never set, yet the written file holds its ru_RU value, so a save writes every
    // setting, not only the changed one.
    QCOMPARE(domValue(path, QStringLiteral("Language")), QStringLiteral("ru_RU"));

    // The same value again: no signal and no write (the removed file stays removed).
    QVERIFY(QFile::remove(path));
    QVERIFY(s.setTextValue(QStringLiteral("HPF"), QStringLiteral("0.5")));
    // Both the text path and the typed setter are given the unchanged value.
    s.setHPF(0.5f);
    QCOMPARE(own.count(), 1);
    QCOMPARE(named.count(), 1);
    QCOMPARE(saved.count(), 1);
    QVERIFY(!QFile::exists(path));

    // Without autoSave the change is announced but not written.
    s.setAutoSave(false);
    // LPF changes, so named goes from 1 to 2, but saved stays at 1 and no file appears.
    s.setLPF(30);
    QCOMPARE(named.count(), 2);
    QVERIFY(!QFile::exists(path));
}

// Each refused input must leave the value and the signals untouched.
void TestNTSettings::badTextIsRefused()
{
    TalvimarkSettings s;
    QSignalSpy named(&s, &NTSettings::propertyChanged);
    QVERIFY(!s.setTextValue(QStringLiteral("HPF"), QStringLiteral("abc")));
    QVERIFY(!s.setTextValue(QStringLiteral("HPF"), QStringLiteral("nan")));
    // 1e99 is beyond the largest float, so it is refused rather than stored as infinity.
    QVERIFY(!s.setTextValue(QStringLiteral("HPF"), QStringLiteral("1e99")));
    // HPFOrder takes only whole numbers, so 4.5 is refused, not rounded.
    QVERIFY(!s.setTextValue(QStringLiteral("HPFOrder"), QStringLiteral("4.5")));
    QVERIFY(!s.setTextValue(QStringLiteral("Language"), QStringLiteral("de_DE")));
    // Unlike setValue with the integer 1 below, the text "7" is not accepted for the Language
    // enum.
    QVERIFY(!s.setTextValue(QStringLiteral("Language"), QStringLiteral("7")));
    QVERIFY(!s.setTextValue(QStringLiteral("AdvancedSettings"), QStringLiteral("yes")));
    QVERIFY(!s.setTextValue(QStringLiteral("NoSuchKey"), QStringLiteral("1")));
    QVERIFY(!s.setValue(QStringLiteral("HPF"), QVariant()));
    QCOMPARE(named.count(), 0);
    // HPF is still at its default of 2 after all the refused calls.
    QCOMPARE(s.getHPF(), 2.0f);

    QVERIFY(s.setTextValue(QStringLiteral("Language"), QStringLiteral("en_US")));
    QCOMPARE(s.getLanguage(), BaseTalvimarkSettings::en_US);
    // An integer is taken as the enum's number: 1 gives ru_RU.
    QVERIFY(s.setValue(QStringLiteral("Language"), 1));
    QCOMPARE(s.getLanguage(), BaseTalvimarkSettings::ru_RU);
    // Boolean text is matched without regard to case.
    QVERIFY(s.setTextValue(QStringLiteral("AdvancedSettings"), QStringLiteral("TRUE")));
    QVERIFY(s.getAdvancedSettings());

    // The engine stores learned thresholds by name plus node number.
    const int node = 2;
    // The key is built at run time as "MeditationLowThreshold2" and must reach the same setting as
    // the generated getter.
    QVERIFY(s.setValue(QStringLiteral("MeditationLowThreshold") + QString::number(node), 12.5f));
    QCOMPARE(s.getMeditationLowThreshold2(), 12.5f);
    QCOMPARE(s.getValue(QStringLiteral("MeditationLowThreshold2")).toFloat(), 12.5f);
}

// A hand-written file mixes valid values, escaped markup, an unknown key and a bad value, so the
// reader is tested apart from the writer.
void TestNTSettings::reloadFromHandWrittenXml()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.xml"));
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<TalvimarkSettings>\n"
                            "  <HPF>1.5</HPF>\n"
                            "  <Language>en_US</Language>\n"
                            "  <AdvancedSettings>true</AdvancedSettings>\n"
                            "  <MeditationChannels>C3, &lt;C4&gt; &amp; Cz</MeditationChannels>\n"
                            "  <LPFOrder>6</LPFOrder>\n"
                            "  <NotASetting>7</NotASetting>\n"
                            "  <BSF>oops</BSF>\n"
                            "</TalvimarkSettings>\n";
    writeAll(path, text);
    TalvimarkSettings s(path);
    QSignalSpy reloaded(&s, &NTSettings::reloaded);
    QSignalSpy saved(&s, &NTSettings::saved);
    QSignalSpy named(&s, &NTSettings::propertyChanged);
    // The expected debug line must be registered before the call that prints it; only BSF, whose
    // text is not a number, is logged, while the unknown NotASetting passes silently.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Ignoring setting \"BSF\"")));
    QVERIFY(s.reload());
    QCOMPARE(reloaded.count(), 1);
    QCOMPARE(saved.count(), 0);
    // Five changes: HPF, Language, AdvancedSettings, MeditationChannels and LPFOrder; the refused
    // BSF keeps its default of 50.
    QCOMPARE(named.count(), 5);
    QCOMPARE(s.getHPF(), 1.5f);
    QCOMPARE(s.getLanguage(), BaseTalvimarkSettings::en_US);
    QVERIFY(s.getAdvancedSettings());
    QCOMPARE(s.getMeditationChannels(), QStringLiteral("C3, <C4> & Cz"));
    QCOMPARE(s.getLPFOrder(), 6);
    QCOMPARE(s.getBSF(), 50.0f);
    // The byte-identical file shows that reload did not write anything back.
    QCOMPARE(readAll(path), text);

    // A missing file leaves the values as they are.
    VirtualDevicesSettings v(dir.filePath(QStringLiteral("VirtualDevices.xml")));
    // A missing file still counts as a successful reload, and the generator channel names keep
    // their default.
    QVERIFY(v.reload());
    QCOMPARE(v.getGeneratorChannelNames(), QStringLiteral("O1,T3,Fp1,Fp2,T4,O2"));
}

void TestNTSettings::reloadFromHandWrittenJson()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VirtualDevices.json"));
    writeAll(path, R"({"SignalType": "ECG", "GeneratorAmplitude": 100.5, "GeneratorSamplingRate": 250,
                       "IsEnabled": true, "GeneratorChannelNames": "A,B", "GeneratorECGHRV": 0.3,
                       "Other": [1, 2]})");
    VirtualDevicesSettings v(path);
    // The format is set before reload; the file is read as JSON.
    v.setFormat(NTSettingsFormat::JSON);
    QVERIFY(v.reload());
    // The enum is given by name here; the unknown "Other" array is ignored.
    QCOMPARE(v.getSignalType(), GeneratorTypes::ECG);
    QCOMPARE(v.getGeneratorAmplitude(), 100.5f);
    QCOMPARE(v.getGeneratorSamplingRate(), 250);
    QVERIFY(v.getIsEnabled());
    QCOMPARE(v.getGeneratorChannelNames(), QStringLiteral("A,B"));
    QCOMPARE(v.getGeneratorECGHRV(), 0.3f);

    // An enumeration may also come as its number.
    QVERIFY(v.loadFromJson(QByteArray(R"({"SignalType": 3})")));
    QCOMPARE(v.getSignalType(), GeneratorTypes::Meander);
    // The enum is accepted as an enum variant as well as by its name as text.
    QVERIFY(v.setValue(QStringLiteral("SignalType"), QVariant::fromValue(GeneratorTypes::Saw)));
    QCOMPARE(v.getSignalType(), GeneratorTypes::Saw);
    QVERIFY(v.setValue(QStringLiteral("SignalType"), QStringLiteral("Meander")));
    // A number of another type is converted to the property's.
    QVERIFY(v.setValue(QStringLiteral("GeneratorECGbpm"), 72.5));
    QCOMPARE(v.getValue(QStringLiteral("GeneratorECGbpm")).toFloat(), 72.5f);
    // and the saved JSON shows floats in their short form.
    QVERIFY(v.save());
    const QJsonObject saved = QJsonDocument::fromJson(readAll(path)).object();
    // GeneratorECGHRV holds the float 0.3f; widened in full it would be 0.30000001192..., so
    // reading back exactly 0.3 shows the value was written in its shortest form.
    QCOMPARE(saved.value(QStringLiteral("GeneratorECGHRV")).toDouble(), 0.3);
    // The enum is saved by name, not by number.
    QCOMPARE(saved.value(QStringLiteral("SignalType")).toString(), QStringLiteral("Meander"));
}

void TestNTSettings::jsonLoadErrors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    // Each row gives the exact debug text expected for one way the input fails.
    QTest::newRow("not JSON") << QByteArray("{\"HPF\": 3,") << QStringLiteral("Failed to create JSON doc.");
    QTest::newRow("empty text") << QByteArray() << QStringLiteral("Failed to create JSON doc.");
    QTest::newRow("array") << QByteArray("[]") << QStringLiteral("JSON is not an object.");
    QTest::newRow("empty object") << QByteArray("{}") << QStringLiteral("JSON object is empty");
}

void TestNTSettings::jsonLoadErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    TalvimarkSettings s;
    // The JSON taken before is compared after the failure, showing no value was changed even in
    // part.
    const QByteArray before = s.saveToJsonByteArray();
    QSignalSpy named(&s, &NTSettings::propertyChanged);
    // Given as a plain string, the message must match the whole debug line exactly.
    QTest::ignoreMessage(QtDebugMsg, message.toUtf8().constData());
    QVERIFY(!s.loadFromJson(json));
    QCOMPARE(named.count(), 0);
    QCOMPARE(s.saveToJsonByteArray(), before);
}

// Built without a path, the store keeps values in memory only.
void TestNTSettings::reloadWithoutPath()
{
    TalvimarkSettings s;
    s.setHPF(7);
    QSignalSpy reloaded(&s, &NTSettings::reloaded);
    // reload fails without emitting reloaded and leaves the value set before; save fails as well.
    QVERIFY(!s.reload());
    QCOMPARE(reloaded.count(), 0);
    QCOMPARE(s.getHPF(), 7.0f);
    QVERIFY(!s.save());
}

// Three values are changed with autosave off, so that only the reset itself is counted as a save.
void TestNTSettings::loadDefaultsKeepsNoDefault()
{
    QTemporaryDir dir;
    TalvimarkSettings s(dir.filePath(QStringLiteral("Settings.xml")));
    s.setAutoSave(false);
    s.setHPF(9);
    s.setLanguage(BaseTalvimarkSettings::en_US);
    s.setMeditationChannels(QStringLiteral("Cz"));
    s.setAutoSave(true);
    QSignalSpy saved(&s, &NTSettings::saved);
    s.loadDefaults();
    // Resetting all values produces one save, not one per changed setting.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(s.getHPF(), 2.0f);
    QCOMPARE(s.getMeditationChannels(), QStringLiteral("O1,O2"));
    // Language has no default (see capabilities), so loadDefaults leaves the en_US set above.
    QCOMPARE(s.getLanguage(), BaseTalvimarkSettings::en_US);
}

void TestNTSettings::roundTrip_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("XML") << int(NTSettingsFormat::XML);
    QTest::newRow("JSON") << int(NTSettingsFormat::JSON);
}

void TestNTSettings::roundTrip()
{
    QFETCH(int, format);
    QTemporaryDir dir;
    // One path with no extension serves both formats, so the format set on each object decides how
    // the file is read.
    const QString path = dir.filePath(QStringLiteral("Settings"));
    // The text holds CRLF, leading and trailing spaces, markup characters, both quote kinds and
    // non-ASCII characters including one outside the Basic Multilingual Plane; all must come back
    // exactly.
    const QString text = QStringLiteral("line 1\r\n  <tag attr=\"x\"> & 'q' \u00b5V \u0416\U0001F600\n\r ");
    {
        TalvimarkSettings s(path);
        s.setFormat(NTSettingsFormat(format));
        s.setAutoSave(false);
        s.setCustomAlgorithms(text);
        // 0.1f and 0.30000000000000004 are chosen because they are not exact in binary; they read
        // back equal only if enough digits are written.
        s.setVisualYOfflineScaleMKVPerMM(0.1f);
        s.setSpectrumWindowOverlapSeconds(0.30000000000000004);
        s.setMeditationLowThreshold3(12.345678f);
        s.setLanguage(BaseTalvimarkSettings::en_US);
        s.setMultipleDevices(3);
        s.setSyncRecords(false);
        // The writer is destroyed at the end of this scope, before a new object reads the file.
        QVERIFY(s.save());
    }
    TalvimarkSettings r(path);
    r.setFormat(NTSettingsFormat(format));
    QVERIFY(r.reload());
    QCOMPARE(r.getCustomAlgorithms(), text);
    QCOMPARE(r.getVisualYOfflineScaleMKVPerMM(), 0.1f);
    QCOMPARE(r.getSpectrumWindowOverlapSeconds(), 0.30000000000000004);
    QCOMPARE(r.getMeditationLowThreshold3(), 12.345678f);
    QCOMPARE(r.getLanguage(), BaseTalvimarkSettings::en_US);
    QCOMPARE(r.getMultipleDevices(), 3);
    QVERIFY(!r.getSyncRecords());
}

void TestNTSettings::specialTypesAndDefaults()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Special.xml"));
    // The two objects built from this path share the file: one saves it, the other reloads it.
    SpecialSettings s(path, false);
    // Defaults as the metadata parser reads them from the declaration's text.
    QCOMPARE(s.metaDescription(QStringLiteral("Point"))->getDefault().toPoint(), QPoint(1, 2));
    QCOMPARE(s.metaDescription(QStringLiteral("PointF"))->getDefault().toPointF(), QPointF(0.5, -2.25));
    QCOMPARE(s.metaDescription(QStringLiteral("Size"))->getDefault().toSize(), QSize(640, 480));
    QCOMPARE(s.metaDescription(QStringLiteral("Word"))->getDefault().toString(), QStringLiteral("abc"));
    QCOMPARE(s.metaDescription(QStringLiteral("Tiny"))->getDefault().toDouble(), 1e-7);
    QVERIFY(s.metaDescription(QStringLiteral("Time"))->getDefault().toDateTime().isNull());

    // Text in the form QPoint(x, y) is parsed, while a bare number is refused.
    QVERIFY(s.setTextValue(QStringLiteral("Point"), QStringLiteral("QPoint(-3, 4)")));
    QCOMPARE(s.getPoint(), QPoint(-3, 4));
    QVERIFY(!s.setTextValue(QStringLiteral("Point"), QStringLiteral("5")));
    s.setPointF(QPointF(0.1, 1e-9));
    s.setSize(QSize(3, 7));
    // The explicit length 5 keeps the leading NUL byte in the data instead of ending the literal
    // there.
    s.setBytes(QByteArray("\x00\x01<>&", 5));
    // The items hold a comma and a double quote, so they read back equal only if the item
    // boundaries survive the file.
    s.setList({QStringLiteral("a,b"), QStringLiteral("c\"d")});
    // One map value is an empty string, so an empty entry must survive the file too.
    s.setMap({{QStringLiteral("k"), QStringLiteral("v<1>")}, {QStringLiteral("x"), QString()}});
    s.setChar('\x01');
    // A leap day with milliseconds in UTC; the reload is compared with the value read back from s.
    s.setTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123), Qt::UTC));
    QVERIFY(s.save());

    SpecialSettings r(path, false);
    QVERIFY(r.reload());
    QCOMPARE(r.getPoint(), QPoint(-3, 4));
    QCOMPARE(r.getPointF(), QPointF(0.1, 1e-9));
    QCOMPARE(r.getSize(), QSize(3, 7));
    QCOMPARE(r.getBytes(), QByteArray("\x00\x01<>&", 5));
    QCOMPARE(r.getList(), s.getList());
    QCOMPARE(r.getMap(), s.getMap());
    QCOMPARE(r.getChar(), '\x01');
    QCOMPARE(r.getTime(), s.getTime());

    // A control character in a string cannot be carried by XML: it is dropped rather than
    // making the whole file unreadable.
    TalvimarkSettings t(dir.filePath(QStringLiteral("Settings.xml")));
    // The literal is split so the compiler does not read "\x01b" as one hex escape; t autosaves,
    // so this call writes the file that u reads.
    t.setRecordLabels(QStringLiteral("a\x01"
                                     "b"));
    TalvimarkSettings u(dir.filePath(QStringLiteral("Settings.xml")));
    QVERIFY(u.reload());
    QCOMPARE(u.getRecordLabels(), QStringLiteral("ab"));
}

// Two stores of different classes are written into one XML document and read back into two fresh
// objects.
void TestNTSettings::components()
{
    TalvimarkSettings a;
    VirtualDevicesSettings b;
    a.setHPF(3);
    b.setSignalType(GeneratorTypes::Saw);
    const QString text = NTSettings::writeComponentsToString({&a, &b});
    QDomDocument doc;
    QVERIFY(doc.setContent(text));
    // Each store's values sit under a child element named after its class, and the enum is written
    // by name.
    QCOMPARE(doc.documentElement()
                 .firstChildElement(QStringLiteral("VirtualDevicesSettings"))
                 .firstChildElement(QStringLiteral("SignalType"))
                 .text(),
             QStringLiteral("Saw"));

    TalvimarkSettings c;
    VirtualDevicesSettings d;
    // Only the values changed on a and b differ from the defaults, so matching them shows that
    // parsing the combined document set c and d.
    QVERIFY(NTSettings::saveListFromString({&c, &d}, text));
    QCOMPARE(c.getHPF(), 3.0f);
    QCOMPARE(d.getSignalType(), GeneratorTypes::Saw);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("not valid XML")));
    // Truncated XML is refused with a debug message.
    QVERIFY(!NTSettings::saveListFromString({&c, &d}, QStringLiteral("<Settings><Talvi")));
}

void TestNTSettings::capabilities()
{
    TalvimarkSettings s;
    // The true argument includes hidden settings, so the list holds one entry per property.
    const QJsonArray all = s.getAllCapabilitiesJson(true);
    QCOMPARE(all.size(), s.getPropertiesNames().size());

    const QJsonObject hpf = capability(all, QStringLiteral("HPF"));
    QCOMPARE(hpf.value(QStringLiteral("type")).toString(), QStringLiteral("float"));
    QCOMPARE(hpf.value(QStringLiteral("default")).toDouble(), 2.0);
    QCOMPARE(hpf.value(QStringLiteral("value")).toDouble(), 2.0);
    QCOMPARE(hpf.value(QStringLiteral("min")).toDouble(), 0.0);
    QCOMPARE(hpf.value(QStringLiteral("max")).toDouble(), 100.0);
    QCOMPARE(hpf.value(QStringLiteral("step")).toDouble(), 0.1);
    QCOMPARE(hpf.value(QStringLiteral("suffix")).toString(), QStringLiteral("Hz"));
    QCOMPARE(hpf.value(QStringLiteral("category")).toString(), QStringLiteral("2.DataProcessing"));
    QCOMPARE(hpf.value(QStringLiteral("visibleBound")).toString(), QStringLiteral("AdvancedSettings:true"));
    QCOMPARE(hpf.value(QStringLiteral("description")).toString(), QStringLiteral("High pass filter"));
    // The HPF entry is checked for seven values in its enum array.
    QCOMPARE(hpf.value(QStringLiteral("enum")).toArray().size(), 7);
    QCOMPARE(hpf.value(QStringLiteral("hidden")).toBool(), false);

    const QJsonObject language = capability(all, QStringLiteral("Language"));
    QCOMPARE(language.value(QStringLiteral("type")).toString(), QStringLiteral("Enum"));
    QCOMPARE(language.value(QStringLiteral("enums")).toArray(),
             QJsonArray({QStringLiteral("en_US"), QStringLiteral("ru_RU")}));
    QCOMPARE(language.value(QStringLiteral("value")).toString(), QStringLiteral("ru_RU"));
    // A setting without a default has no "default" key in its JSON, yet metaDescription still
    // reports ru_RU as its value.
    QVERIFY(!language.contains(QStringLiteral("default"))); // NoDefault
    QCOMPARE(s.metaDescription(QStringLiteral("Language"))->getDefault().toInt(),
             int(BaseTalvimarkSettings::ru_RU));

    const QJsonObject multiple = capability(all, QStringLiteral("MultipleDevices"));
    QCOMPARE(multiple.value(QStringLiteral("visibleBound")).toString(),
             QStringLiteral("AdvancedSettings:true;AllowMultipleDevices:true"));
    const auto bindings = s.metaDescription(QStringLiteral("MultipleDevices"))->getVisibilityBindings();
    QCOMPARE(bindings.size(), 2);
    QCOMPARE(bindings.at(1).property, QStringLiteral("AllowMultipleDevices"));
    QCOMPARE(bindings.at(1).value, QStringLiteral("true"));

    QVERIFY(capability(all, QStringLiteral("FavoriteDevice")).value(QStringLiteral("hidden")).toBool());
    // With false, settings that are hidden or marked NotVisible are left out.
    const QJsonArray visible = s.getAllCapabilitiesJson(false);
    QVERIFY(capability(visible, QStringLiteral("FavoriteDevice")).isEmpty());
    QVERIFY(capability(visible, QStringLiteral("MeditationTopThreshold2")).isEmpty());
    QVERIFY(capability(visible, QStringLiteral("CustomAlgorithms")).isEmpty());
    QVERIFY(!capability(visible, QStringLiteral("HPF")).isEmpty());
    // 16 thresholds and 11 other NotVisible keys.
    QCOMPARE(visible.size(), all.size() - 27);

    const QString pairs = s.getPropertyCapabilitiesString(QStringLiteral("HPF"));
    QVERIFY2(pairs.contains(QStringLiteral("\"name\"=\"HPF\"")), qPrintable(pairs));
    // The string form names the bounds minimum and maximum, where the JSON uses min and max.
    QVERIFY2(pairs.contains(QStringLiteral("\"minimum\"=\"0\" \"maximum\"=\"100\" \"step\"=\"0.1\"")),
             qPrintable(pairs));
    // Here the default comes back as the text "2".
    QCOMPARE(s.getPropertyCapabilities(QStringLiteral("HPF")).value(QStringLiteral("default")).toString(),
             QStringLiteral("2"));

    VirtualDevicesSettings v;
    const QJsonArray vAll = v.getAllCapabilitiesJson(false);
    const QJsonObject type = capability(vAll, QStringLiteral("SignalType"));
    QCOMPARE(type.value(QStringLiteral("type")).toString(), QStringLiteral("Enum"));
    QCOMPARE(type.value(QStringLiteral("default")).toString(), QStringLiteral("Random"));
    QCOMPARE(type.value(QStringLiteral("enums")).toArray(),
             QJsonArray({"Sine", "Saw", "Random", "Meander", "DoubleSine", "ModulatedSine", "ECG"}));
    const QJsonObject bpm = capability(vAll, QStringLiteral("GeneratorECGbpm"));
    QCOMPARE(bpm.value(QStringLiteral("visibleBound")).toString(), QStringLiteral("SignalType:ECG"));
    QCOMPARE(bpm.value(QStringLiteral("default")).toDouble(), 60.0);
    QCOMPARE(bpm.value(QStringLiteral("suffix")).toString(), QStringLiteral("bpm"));
    const QJsonObject amplitude = capability(vAll, QStringLiteral("GeneratorAmplitude"));
    // The raw suffix differs from its translated form, and the translated prefix is given
    // separately.
    QCOMPARE(amplitude.value(QStringLiteral("suffix")).toString(), QStringLiteral("!-\u00b5V"));
    QCOMPARE(amplitude.value(QStringLiteral("suffixTranslated")).toString(), QStringLiteral("\u00b5V"));
    QCOMPARE(amplitude.value(QStringLiteral("prefixTranslated")).toString(), QStringLiteral("\u00b1"));
    const QJsonObject edf = capability(vAll, QStringLiteral("EDFPath"));
    QCOMPARE(edf.value(QStringLiteral("pickOption")).toString(), QStringLiteral("PickFile"));
    QCOMPARE(edf.value(QStringLiteral("pickExtensions")).toString(), QStringLiteral("*.edf *.bdf"));
    // IsEnabled, read from JSON earlier, is not in the visible list.
    QVERIFY(capability(vAll, QStringLiteral("IsEnabled")).isEmpty());
}

// Linux only: a per-process file size limit makes the kernel fail the save partway through.
void TestNTSettings::interruptedSaveKeepsOldFile()
{
#ifndef Q_OS_LINUX
    QSKIP("needs RLIMIT_FSIZE");
#else
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.xml"));
    TalvimarkSettings s(path);
    s.setHPF(3);
    const QByteArray before = readAll(path);
    // The file must be larger than the 256-byte limit set below, or a full rewrite could still
    // fit.
    QVERIFY(before.size() > 1000);

    // Let the kernel refuse every write past 256 bytes, as a full disk or a crash would cut
    // the save short.
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that going over the limit makes the write fail instead of killing the
    // test process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 256;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QSignalSpy saved(&s, &NTSettings::saved);
    const QRegularExpression failure(QStringLiteral("Unable to (save|write) settings"));
    // Two failures are expected: the automatic save after setHPF(4) and the explicit save().
    QTest::ignoreMessage(QtDebugMsg, failure); // the automatic save after the change
    QTest::ignoreMessage(QtDebugMsg, failure); // the explicit one
    s.setHPF(4);
    const bool explicitSave = s.save();
    // The limit and the signal handler are restored before any check, so a failed check cannot
    // leave them in force.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!explicitSave);
    QCOMPARE(saved.count(), 0);
    QCOMPARE(readAll(path), before);
    // Hidden files are counted too, so a temporary file left by the failed save would be seen.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left

    // With room again the next save goes through.
    QVERIFY(s.save());
    QCOMPARE(domValue(path, QStringLiteral("HPF")).toDouble(), 4.0);
#endif
}

void TestNTSettings::corruptFileIsKeptAside_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("truncated XML")
        << int(NTSettingsFormat::XML)
        << QByteArray("<?xml version=\"1.0\"?>\n<TalvimarkSettings>\n <HPF>3</HPF>\n <LP");
    QTest::newRow("garbage after root")
        << int(NTSettingsFormat::XML) << QByteArray("<TalvimarkSettings><HPF>3</HPF></TalvimarkSettings><x>");
    // An empty file counts as broken, not as missing.
    QTest::newRow("empty XML file") << int(NTSettingsFormat::XML) << QByteArray();
    QTest::newRow("truncated JSON") << int(NTSettingsFormat::JSON) << QByteArray("{\"HPF\": 3, \"LPF\"");
    QTest::newRow("JSON array") << int(NTSettingsFormat::JSON) << QByteArray("[{\"HPF\": 3}]");
}

void TestNTSettings::corruptFileIsKeptAside()
{
    QFETCH(int, format);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    // The JSON rows also use a path ending in .xml, so the ".bad" name is built from the path and
    // not from the format.
    const QString path = dir.filePath(QStringLiteral("Settings.xml"));
    const QString bad = path + QStringLiteral(".bad");
    writeAll(path, content);

    TalvimarkSettings s(path);
    s.setFormat(NTSettingsFormat(format));
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("kept aside as .*Settings\\.xml\\.bad")));
    // A broken file still gives a successful reload: its content is moved to the .bad file and
    // every value stays at its default.
    QVERIFY(s.reload());
    QCOMPARE(s.getHPF(), 2.0f); // nothing of a broken file is applied
    QVERIFY(!QFile::exists(path));
    QCOMPARE(readAll(bad), content);

    // The next change writes a fresh file and leaves the broken one alone.
    s.setLPF(33);
    // The setting now has a file again, which autosave wrote on this change.
    QVERIFY(QFile::exists(path));
    QCOMPARE(readAll(bad), content);

    // A second broken file does not replace the first one.
    writeAll(path, content);
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("kept aside as .*Settings\\.xml\\.bad\\.1")));
    QVERIFY(s.reload());
    QCOMPARE(readAll(bad), content);
    QCOMPARE(readAll(bad + QStringLiteral(".1")), content);
}

void TestNTSettings::unreadableFileIsNotReplaced()
{
    // A directory where the file should be: it exists but cannot be read as a file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.xml"));
    // The inner directory makes sure the path is a directory that is not empty.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    TalvimarkSettings s(path);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Unable to open settings file")));
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("could not be read; settings will not be saved")));
    // reload still returns true, but the store logs that it will not save.
    QVERIFY(s.reload());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Not saving settings over")));
    // The value changes in memory while the save is refused, and the directory stays as it was.
    s.setHPF(3);
    QCOMPARE(s.getHPF(), 3.0f);
    QVERIFY(QDir(path + QStringLiteral("/inside")).exists());
}

void TestNTSettings::toogleItem_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("after");
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("add new") << ab << true << true << QStringList{"a", "b", "x"};
    QTest::newRow("add present") << QStringList{"a", "x"} << true << false << QStringList{"a", "x"};
    // Removing deletes every copy of the item: both "x" entries go and only "a" remains.
    QTest::newRow("remove present") << QStringList{"x", "a", "x"} << false << true << QStringList{"a"};
    QTest::newRow("remove absent") << ab << false << false << ab;
}

void TestNTSettings::toogleItem()
{
    QFETCH(QStringList, list);
    QFETCH(bool, on);
    QFETCH(bool, changed);
    QFETCH(QStringList, after);
    // The return value says whether the list changed; the list is changed in place, as the later
    // comparison shows.
    QCOMPARE(NTSettings::toogleItemInStringList(list, QStringLiteral("x"), on), changed);
    QCOMPARE(list, after);
}

// A QCoreApplication is created without GUI support, which is enough for signals and files.
QTEST_GUILESS_MAIN(TestNTSettings)
#include "tst_ntsettings.moc"
