/*
 * Declares the application settings, each one line of NT_SETTING or NT_SETTING_RANGE followed by
 * NT_META entries, so every setting gets its getter, setter, reset, change signal, default and
 * range metadata from the macros. The Category texts group settings under numbered names, and the
 * VisibleBound texts list setting:value conditions separated by ';', e.g. MultipleDevices names
 * both AdvancedSettings and AllowMultipleDevices. TALVIMARK_THRESHOLD gives the eight meditation
 * and eight concentration thresholds the same shape: float, default 0, range 0 to 100 in steps of
 * 0.1, marked NotVisible. Settings marked NotVisible carry state the program keeps for itself,
 * such as LastVersion, UserGuid and the spectrum view options.
 */
#pragma once

#include "infra/settings/basetalvimarksettings.h"

// A learned normaliser threshold of one engine node (1 to 4); the engine reads and writes it by
// name plus node number, so it is kept out of the editors.
#define TALVIMARK_THRESHOLD(Name)                                                                            \
    NT_SETTING_RANGE(float, Name, 0, 0, 100, 0.1f)                                                           \
    NT_META(Name, NotVisible, "true")

// The application settings: BaseTalvimarkSettings plus the meditation and concentration
// indices, the spectrum, the portal and the record options.
class TalvimarkSettings : public BaseTalvimarkSettings
{
    Q_OBJECT
public:
    // settingsPath and parent go straight to BaseTalvimarkSettings, which decides what an empty
    // path means.
    explicit TalvimarkSettings(const QString& settingsPath = QString(), QObject* parent = nullptr);
    // Declared override, so deleting through a BaseTalvimarkSettings pointer runs this destructor.
    ~TalvimarkSettings() override;

    // Defaults are written as the tokens the metadata parser reads, so a double default may appear
    // as an integer such as 8 or 14, and an empty string default is written as QString(). Category
    // texts must match the names listed for translation in the source file, e.g. "4.Meditation"
    // and "5.Concentration", or they will show untranslated. New settings added here take part in
    // the file, the editors and the API through the macros alone.
    NT_SETTING(bool, ServiceAppMode, false)
    NT_META(ServiceAppMode, Category, "1.Common")

    NT_SETTING(bool, SyncRecords, true)
    NT_META(SyncRecords, Category, "1.Common")
    NT_META(SyncRecords, VisibleBound, "AdvancedSettings:true")

    NT_SETTING(QString, MeditationChannels, "O1,O2")
    NT_META(MeditationChannels, Category, "4.Meditation")
    NT_META(MeditationChannels, VisibleBound, "AdvancedSettings:true")

    TALVIMARK_THRESHOLD(MeditationLowThreshold1)
    TALVIMARK_THRESHOLD(MeditationLowThreshold2)
    TALVIMARK_THRESHOLD(MeditationLowThreshold3)
    TALVIMARK_THRESHOLD(MeditationLowThreshold4)
    TALVIMARK_THRESHOLD(MeditationTopThreshold1)
    TALVIMARK_THRESHOLD(MeditationTopThreshold2)
    TALVIMARK_THRESHOLD(MeditationTopThreshold3)
    TALVIMARK_THRESHOLD(MeditationTopThreshold4)

    NT_SETTING_RANGE(int, MeditationLowThresholdHistory, 1000, 10, 10000, 1)
    NT_META(MeditationLowThresholdHistory, Category, "4.Meditation")
    NT_META(MeditationLowThresholdHistory, VisibleBound, "AdvancedSettings:true")

    NT_SETTING_RANGE(int, MeditationTopThresholdHistory, 100, 10, 10000, 1)
    NT_META(MeditationTopThresholdHistory, Category, "4.Meditation")
    NT_META(MeditationTopThresholdHistory, VisibleBound, "AdvancedSettings:true")

    NT_SETTING_RANGE(int, MeditationSmoothing, 16, 1, 100, 1)
    NT_META(MeditationSmoothing, Category, "4.Meditation")
    NT_META(MeditationSmoothing, VisibleBound, "AdvancedSettings:true")

    NT_SETTING(bool, MeditationLimitTo100, true)
    NT_META(MeditationLimitTo100, Category, "4.Meditation")
    NT_META(MeditationLimitTo100, VisibleBound, "AdvancedSettings:true")

    NT_SETTING_RANGE(double, MeditationMinFrequency, 8, 0.5, 50, 0.1)
    NT_META(MeditationMinFrequency, Suffix, "Hz")
    NT_META(MeditationMinFrequency, Category, "4.Meditation")
    NT_META(MeditationMinFrequency, VisibleBound, "AdvancedSettings:true")

    NT_SETTING_RANGE(double, MeditationMaxFrequency, 14, 0.5, 50, 0.1)
    NT_META(MeditationMaxFrequency, Suffix, "Hz")
    NT_META(MeditationMaxFrequency, Category, "4.Meditation")
    NT_META(MeditationMaxFrequency, VisibleBound, "AdvancedSettings:true")

    NT_SETTING(QString, ConcentrationChannels, "F3,F4,Fp1,Fp2")
    NT_META(ConcentrationChannels, Category, "5.Concentration")
    NT_META(ConcentrationChannels, VisibleBound, "AdvancedSettings:true")

    TALVIMARK_THRESHOLD(ConcentrationLowThreshold1)
    TALVIMARK_THRESHOLD(ConcentrationLowThreshold2)
    TALVIMARK_THRESHOLD(ConcentrationLowThreshold3)
    TALVIMARK_THRESHOLD(ConcentrationLowThreshold4)
    TALVIMARK_THRESHOLD(ConcentrationTopThreshold1)
    TALVIMARK_THRESHOLD(ConcentrationTopThreshold2)
    TALVIMARK_THRESHOLD(ConcentrationTopThreshold3)
    TALVIMARK_THRESHOLD(ConcentrationTopThreshold4)

    NT_SETTING_RANGE(int, ConcentrationLowThresholdHistory, 1000, 10, 10000, 1)
    NT_META(ConcentrationLowThresholdHistory, Category, "5.Concentration")
    NT_META(ConcentrationLowThresholdHistory, VisibleBound, "AdvancedSettings:true")

    NT_SETTING_RANGE(int, ConcentrationTopThresholdHistory, 100, 10, 10000, 1)
    NT_META(ConcentrationTopThresholdHistory, Category, "5.Concentration")
    NT_META(ConcentrationTopThresholdHistory, VisibleBound, "AdvancedSettings:true")

    NT_SETTING_RANGE(int, ConcentrationSmoothing, 16, 1, 100, 1)
    NT_META(ConcentrationSmoothing, Category, "5.Concentration")
    NT_META(ConcentrationSmoothing, VisibleBound, "AdvancedSettings:true")

    NT_SETTING(bool, ConcentrationLimitTo100, true)
    NT_META(ConcentrationLimitTo100, Category, "5.Concentration")
    NT_META(ConcentrationLimitTo100, VisibleBound, "AdvancedSettings:true")

    NT_SETTING(QString, LastVersion, QString())
    NT_META(LastVersion, NotVisible, "true")

    NT_SETTING_RANGE(double, SpectrumWindowSizeSeconds, 4.0, 1.0, 100.0, 0.1)
    NT_META(SpectrumWindowSizeSeconds, Suffix, "s")
    NT_META(SpectrumWindowSizeSeconds, Category, "2.DataProcessing")
    NT_META(SpectrumWindowSizeSeconds, VisibleBound, "AdvancedSettings:true")

    NT_SETTING_RANGE(double, SpectrumWindowOverlapSeconds, 0.2, 0.1, 1.0, 0.1)
    NT_META(SpectrumWindowOverlapSeconds, Suffix, "s")
    NT_META(SpectrumWindowOverlapSeconds, Category, "2.DataProcessing")
    NT_META(SpectrumWindowOverlapSeconds, VisibleBound, "AdvancedSettings:true")

    NT_SETTING_RANGE(double, SpectrumVisualAmplitude, 50, 0, 1000, 5)
    NT_META(SpectrumVisualAmplitude, Suffix, "uV")
    NT_META(SpectrumVisualAmplitude, NotVisible, "true")

    NT_SETTING_RANGE(double, SpectrumVisualRange, 60, 1, 250, 1)
    NT_META(SpectrumVisualRange, Suffix, "Hz")
    NT_META(SpectrumVisualRange, NotVisible, "true")

    NT_SETTING(bool, SpectrumVisualAutoAmplitude, false)
    NT_META(SpectrumVisualAutoAmplitude, NotVisible, "true")

    NT_SETTING(bool, SpectrumVisualSquared, false)
    NT_META(SpectrumVisualSquared, NotVisible, "true")

    NT_SETTING_RANGE(double, SpectrumHammingWindowPercent, 50.0, 0.0, 50.0, 1.0)
    NT_META(SpectrumHammingWindowPercent, Suffix, "%")
    NT_META(SpectrumHammingWindowPercent, Category, "2.DataProcessing")
    NT_META(SpectrumHammingWindowPercent, VisibleBound, "AdvancedSettings:true")

    NT_SETTING(QString, QuillarborServer, "https://portal.talvimark.com")
    NT_META(QuillarborServer, Category, "1.Common")
    NT_META(QuillarborServer, VisibleBound, "AdvancedSettings:true")

    NT_SETTING(QString, CustomAlgorithms, QString())
    NT_META(CustomAlgorithms, VisibleBound, "AdvancedSettings:true")
    NT_META(CustomAlgorithms, SpecialType, "Multiline")
    NT_META(CustomAlgorithms, NotVisible, "true")

    NT_SETTING(bool, RecordSpectrumsFile, false)
    NT_META(RecordSpectrumsFile, Category, "2.DataProcessing")
    NT_META(RecordSpectrumsFile, VisibleBound, "AdvancedSettings:true")

    NT_SETTING(QString, Hashed, QString())
    NT_META(Hashed, NotVisible, "true")

    NT_SETTING(QString, UserGuid, QString())
    NT_META(UserGuid, NotVisible, "true")

    NT_SETTING(bool, ShowEquipmentWarning, true)
    NT_META(ShowEquipmentWarning, NotVisible, "true")

    NT_SETTING(QString, RecordLabels, QString())
    NT_META(RecordLabels, NotVisible, "true")

    NT_SETTING(bool, AllowMultipleDevices, false)
    NT_META(AllowMultipleDevices, Category, "1.Common")
    NT_META(AllowMultipleDevices, VisibleBound, "AdvancedSettings:true")

    NT_SETTING_RANGE(int, MultipleDevices, 1, 1, 4, 1)
    NT_META(MultipleDevices, Category, "1.Common")
    NT_META(MultipleDevices, VisibleBound, "AdvancedSettings:true;AllowMultipleDevices:true")

    // Bluetooth LE: the simulated peripherals stand in for the radio (also --simulate-ble), and the
    // belt's signing keys come from a key file so that no device secret lives in the program text.
    NT_SETTING(bool, SimulateBle, false)
    NT_META(SimulateBle, Category, "1.Common")
    NT_META(SimulateBle, VisibleBound, "AdvancedSettings:true")
    NT_META(SimulateBle, Description, "Use simulated Bluetooth LE devices instead of the adapter")

    NT_SETTING(QString, CinchwaveKeyFile, QString())
    NT_META(CinchwaveKeyFile, Category, "1.Common")
    NT_META(CinchwaveKeyFile, VisibleBound, "AdvancedSettings:true")
    NT_META(CinchwaveKeyFile, SpecialType, "PickFile:*.json")
    NT_META(CinchwaveKeyFile, Description, "Key file of the belt's signed commands (empty: built-in keys)")

    // The games site shown on the "Play" page. Empty by default: the page then explains itself and
    // contacts nobody until the user names a site.
    NT_SETTING(QString, GamesSite, QString())
    NT_META(GamesSite, Category, "1.Common")
    NT_META(GamesSite, VisibleBound, "AdvancedSettings:true")
    NT_META(GamesSite, Placeholder, "https://")
};
