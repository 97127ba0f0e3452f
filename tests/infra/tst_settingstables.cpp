// The declared settings against the published key tables: names and order, and for a sample of
// keys the default, range, step, unit and category. The expected values are typed in from the
// tables, not taken from the declarations, so a mistyped declaration line shows up here.
#include "infra/settings/metadescription.h"
#include "infra/settings/settingsvaluehelper.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"

#include <QtTest>

#include <memory>

namespace {

// Any name other than the two tested falls through to the full settings class, so a misspelt row
// name still fails the getClassName check.
std::unique_ptr<NTSettings> makeSettings(const QString& className)
{
    if (className == QLatin1String("VirtualDevicesSettings"))
        return std::make_unique<VirtualDevicesSettings>();
    if (className == QLatin1String("BaseTalvimarkSettings"))
        return std::make_unique<BaseTalvimarkSettings>();
    return std::make_unique<TalvimarkSettings>();
}

} // namespace

class TestSettingsTables : public QObject
{
    Q_OBJECT
private slots:
    void keyNames_data();
    void keyNames();
    void sampleKeys_data();
    void sampleKeys();
};

void TestSettingsTables::keyNames_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("names");
    // The base class key list; the full class is expected to list every base key first, in this
    // order, then its own.
    const QStringList base{"Language",
                           "StartWithWindows",
                           "StartDeviceSearchOnStartup",
                           "AdvancedSettings",
                           "HPF",
                           "LPF",
                           "BSF",
                           "BSF2",
                           "HPFOrder",
                           "LPFOrder",
                           "FullScreen",
                           "VisualYScale",
                           "VisualXSeconds",
                           "VisualYOfflineScaleMKVPerMM",
                           "VisualXOfflineMMPerSecond",
                           "VisualAntialiasing",
                           "VisualRawGraphicMode",
                           "FavoriteDevice",
                           "CheckForNewVersion",
                           "ForcedVersionCheck",
                           "DeviceDebug",
                           "RecordRawEDFAlongside",
                           "RecordTDFAlongside"};
    QStringList all = base;
    all << "ServiceAppMode"
        << "SyncRecords"
        << "MeditationChannels";
    // Expands to Low1 to Low4, then Top1 to Top4, so every Low threshold precedes any Top one.
    for (const char* kind : {"Low", "Top"})
        for (int node = 1; node <= 4; ++node)
            all << QStringLiteral("Meditation%1Threshold%2").arg(QLatin1String(kind)).arg(node);
    all << "MeditationLowThresholdHistory"
        << "MeditationTopThresholdHistory"
        << "MeditationSmoothing"
        << "MeditationLimitTo100"
        << "MeditationMinFrequency"
        << "MeditationMaxFrequency"
        << "ConcentrationChannels";
    // Same expansion as the meditation thresholds: Low1 to Low4, then Top1 to Top4.
    for (const char* kind : {"Low", "Top"})
        for (int node = 1; node <= 4; ++node)
            all << QStringLiteral("Concentration%1Threshold%2").arg(QLatin1String(kind)).arg(node);
    all << "ConcentrationLowThresholdHistory"
        << "ConcentrationTopThresholdHistory"
        << "ConcentrationSmoothing"
        << "ConcentrationLimitTo100"
        << "LastVersion"
        << "SpectrumWindowSizeSeconds"
        << "SpectrumWindowOverlapSeconds"
        << "SpectrumVisualAmplitude"
        << "SpectrumVisualRange"
        << "SpectrumVisualAutoAmplitude"
        << "SpectrumVisualSquared"
        << "SpectrumHammingWindowPercent"
        << "QuillarborServer"
        << "CustomAlgorithms"
        << "RecordSpectrumsFile"
        << "Hashed"
        << "UserGuid"
        << "ShowEquipmentWarning"
        << "RecordLabels"
        << "AllowMultipleDevices"
        << "MultipleDevices"
        << "SimulateBle"
        << "CinchwaveKeyFile"
        << "GamesSite";
    QTest::newRow("BaseTalvimarkSettings") << "BaseTalvimarkSettings" << base;
    QTest::newRow("TalvimarkSettings") << "TalvimarkSettings" << all;
    // The virtual device class has a key list of its own, sharing nothing with the other two.
    QTest::newRow("VirtualDevicesSettings") << "VirtualDevicesSettings"
                                            << QStringList{"IsEnabled",
                                                           "SignalType",
                                                           "GeneratorECGbpm",
                                                           "GeneratorECGHRV",
                                                           "GeneratorSamplingRate",
                                                           "GeneratorBaseFrequency",
                                                           "GeneratorSecondFrequency",
                                                           "GeneratorAmplitude",
                                                           "GeneratorFrequencyIncrement",
                                                           "GeneratorChannelNames",
                                                           "EDFPath"};
}

// The names compare as an ordered list, so a reordered key fails as surely as a missing one.
void TestSettingsTables::keyNames()
{
    QFETCH(QString, className);
    QFETCH(QStringList, names);
    const auto s = makeSettings(className);
    QCOMPARE(s->getClassName(), className);
    QCOMPARE(s->getPropertiesNames(), names);
    // Every key is editable and can be reset.
    for (const QString& name : names) {
        // Each key is checked with its name as the failure text, so the report names the offending
        // key.
        QVERIFY2(s->metaDescription(name)->isEditable(), qPrintable(name));
        QVERIFY2(s->metaDescription(name)->getProperty().isResettable(), qPrintable(name));
    }
}

// Defaults and other values are compared as text, while bounds and steps are parsed to doubles in
// sampleKeys, so "2" and "2.0" count as equal there.
void TestSettingsTables::sampleKeys_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QString>("minimum"); // empty: none
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("otherText"); // a valid value different from the default

    const QString t = QStringLiteral("TalvimarkSettings");
    const QString v = QStringLiteral("VirtualDevicesSettings");
    // The key doubles as the row name; the two classes share no sampled key.
    auto row = [](const QString& c, const char* key, const char* type, const char* def, const char* min,
                  const char* max, const char* step, const char* suffix, const char* category,
                  const char* other) {
        // Every column is read as UTF-8, so non-ASCII suffix characters arrive intact.
        QTest::newRow(key) << c << QString::fromUtf8(key) << QString::fromUtf8(type) << QString::fromUtf8(def)
                           << QString::fromUtf8(min) << QString::fromUtf8(max) << QString::fromUtf8(step)
                           << QString::fromUtf8(suffix) << QString::fromUtf8(category)
                           << QString::fromUtf8(other);
    };
    row(t, "Language", "Enum", "ru_RU", "", "", "", "", "1.Common", "en_US");
    row(t, "StartDeviceSearchOnStartup", "bool", "true", "", "", "", "", "1.Common", "false");
    row(t, "HPF", "float", "2", "0", "100", "0.1", "Hz", "2.DataProcessing", "0.5");
    row(t, "LPF", "float", "40", "0", "100", "0.1", "Hz", "2.DataProcessing", "45");
    row(t, "BSF", "float", "50", "0", "100", "0.1", "Hz", "2.DataProcessing", "60");
    row(t, "BSF2", "float", "0", "0", "100", "0.1", "Hz", "2.DataProcessing", "25");
    row(t, "LPFOrder", "int", "4", "1", "8", "1", "", "2.DataProcessing", "2");
    row(t, "VisualYScale", "double", "10", "0.1", "10000", "10", "mkV/mm", "3.UI", "20");
    row(t, "VisualXSeconds", "double", "30", "10", "1000", "5", "mm/s", "3.UI", "25");
    row(t, "VisualYOfflineScaleMKVPerMM", "float", "0.1", "0.01", "10", "0.01", "mkV/mm", "3.UI", "1");
    row(t, "VisualXOfflineMMPerSecond", "int", "50", "10", "1000", "10", "mm/s", "3.UI", "60");
    // This key expects both an empty default and an empty category.
    row(t, "FavoriteDevice", "QString", "", "", "", "", "", "", "Headset 12");
    row(t, "DeviceDebug", "bool", "false", "", "", "", "", "6.VirtualDevices", "true");
    row(t, "MeditationChannels", "QString", "O1,O2", "", "", "", "", "4.Meditation", "C3");
    // Threshold rows carry a range and step but neither suffix nor category.
    row(t, "MeditationTopThreshold3", "float", "0", "0", "100", "0.1", "", "", "12.5");
    row(t, "ConcentrationLowThreshold4", "float", "0", "0", "100", "0.1", "", "", "3.25");
    row(t, "MeditationLowThresholdHistory", "int", "1000", "10", "10000", "1", "", "4.Meditation", "500");
    row(t, "MeditationSmoothing", "int", "16", "1", "100", "1", "", "4.Meditation", "8");
    row(t, "MeditationMinFrequency", "double", "8", "0.5", "50", "0.1", "Hz", "4.Meditation", "7.5");
    row(t, "MeditationMaxFrequency", "double", "14", "0.5", "50", "0.1", "Hz", "4.Meditation", "13");
    row(t, "ConcentrationChannels", "QString", "F3,F4,Fp1,Fp2", "", "", "", "", "5.Concentration", "F3,F4");
    row(t, "ConcentrationTopThresholdHistory", "int", "100", "10", "10000", "1", "", "5.Concentration",
        "200");
    row(t, "ConcentrationLimitTo100", "bool", "true", "", "", "", "", "5.Concentration", "false");
    row(t, "SpectrumWindowSizeSeconds", "double", "4", "1", "100", "0.1", "s", "2.DataProcessing", "2");
    row(t, "SpectrumWindowOverlapSeconds", "double", "0.2", "0.1", "1", "0.1", "s", "2.DataProcessing",
        "0.5");
    row(t, "SpectrumVisualAmplitude", "double", "50", "0", "1000", "5", "uV", "", "100");
    row(t, "SpectrumVisualRange", "double", "60", "1", "250", "1", "Hz", "", "40");
    // The default 50 equals the maximum, so a default at the top of its range is accepted.
    row(t, "SpectrumHammingWindowPercent", "double", "50", "0", "50", "1", "%", "2.DataProcessing", "25");
    row(t, "QuillarborServer", "QString", "https://portal.talvimark.com", "", "", "", "", "1.Common",
        "https://x");
    row(t, "ShowEquipmentWarning", "bool", "true", "", "", "", "", "", "false");
    row(t, "MultipleDevices", "int", "1", "1", "4", "1", "", "1.Common", "4");

    row(v, "IsEnabled", "bool", "false", "", "", "", "", "VirtualDevices", "true");
    row(v, "SignalType", "Enum", "Random", "", "", "", "", "VirtualDevices", "ECG");
    row(v, "GeneratorECGbpm", "float", "60", "1", "500", "0.1", "bpm", "VirtualDevices", "72");
    row(v, "GeneratorECGHRV", "float", "0.1", "0", "2", "0.01", "", "VirtualDevices", "0.5");
    // The sampling rate default sits at its minimum of 125.
    row(v, "GeneratorSamplingRate", "int", "125", "125", "1000", "1", "Hz", "VirtualDevices", "250");
    row(v, "GeneratorBaseFrequency", "float", "10", "0", "100", "0.1", "Hz", "VirtualDevices", "12");
    row(v, "GeneratorSecondFrequency", "float", "2", "0", "100", "0.1", "Hz", "VirtualDevices", "3");
    // The suffix is compared exactly as written, its leading marks included.
    row(v, "GeneratorAmplitude", "float", "250", "1", "10000", "0.1", "!-µV", "VirtualDevices", "100");
    row(v, "GeneratorFrequencyIncrement", "float", "0", "0", "100", "0.1", "Hz", "VirtualDevices", "1");
    row(v, "GeneratorChannelNames", "QString", "O1,T3,Fp1,Fp2,T4,O2", "", "", "", "", "VirtualDevices", "Cz");
    row(v, "EDFPath", "QString", "", "", "", "", "", "VirtualDevices", "/tmp/a.edf");
}

// Checks one key in three steps: the type and default, both as stored and as announced; the bound
// and step flags with their values; then a change to another value and a reset through the
// property.
void TestSettingsTables::sampleKeys()
{
    QFETCH(QString, className);
    QFETCH(QString, key);
    QFETCH(QString, type);
    QFETCH(QString, defaultText);
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(QString, step);
    QFETCH(QString, suffix);
    QFETCH(QString, category);
    QFETCH(QString, otherText);

    const auto s = makeSettings(className);
    const MetaDescription* d = s->metaDescription(key);
    // Stops the row before anything is read through a missing description.
    QVERIFY(d);
    // Type names are written as the rows give them: float, double, int, bool, QString, or Enum.
    QCOMPARE(d->getTypeName(), type);
    // The value a fresh object starts with and the default its metadata announces.
    QCOMPARE(s->getTextValue(key), defaultText);
    // Renders the announced default with the same property, so it must give the same text as the
    // fresh object.
    QCOMPARE(SettingsValueHelper::toText(d->getDefault(), d->getProperty()), defaultText);

    // Empty expected text means the flag must be off and the value is not read; otherwise the
    // value must equal the parsed text, so "0.1" is compared with 0.1 using QCOMPARE's fuzzy
    // double comparison.
    auto checkNumber = [](bool has, double actual, const QString& expected) {
        QCOMPARE(has, !expected.isEmpty());
        if (has)
            QCOMPARE(actual, expected.toDouble());
    };
    checkNumber(d->hasMinimum(), d->getMinimum(), minimum);
    checkNumber(d->hasMaximum(), d->getMaximum(), maximum);
    checkNumber(d->hasStep(), d->getStep(), step);
    QCOMPARE(d->getSuffix(), suffix);
    QCOMPARE(d->getCategory(), category);

    // The reset goes back to the same default.
    QVERIFY(s->setTextValue(key, otherText));
    QCOMPARE(s->getTextValue(key), otherText);
    // reset takes the settings object as its target and must report success.
    QVERIFY(d->getProperty().reset(s.get()));
    QCOMPARE(s->getTextValue(key), defaultText);
}

// QTEST_GUILESS_MAIN runs every private slot in declaration order, and each _data slot feeds the
// test of the same name.
QTEST_GUILESS_MAIN(TestSettingsTables)
#include "tst_settingstables.moc"
