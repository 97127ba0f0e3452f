/*
 * Declares the general application settings as a list of NT_SETTING entries, each with a type, a
 * name and a default, and NT_SETTING_RANGE adding a minimum, a maximum and a step. The NT_META
 * lines attach attributes whose names match the ones MetaDescription::set() reads: Category,
 * Suffix, Suggestions, Precision, Icon, Description, NoDefault, NotVisible and VisibleBinded.
 * Every value in the "2.DataProcessing" and "3.UI" categories carries VisibleBinded
 * "AdvancedSettings:true". MetaDescription splits that into the pair AdvancedSettings and true,
 * tying those rows to the AdvancedSettings flag. FavoriteDevice is marked NotVisible, which hides
 * it by the attribute's presence alone.
 */
#pragma once

#include "infra/settings/ntsettings.h"

// The general application settings ("Settings.xml"): language, start-up, filters and the
// signal view. TalvimarkSettings adds the analysis and account settings.
class BaseTalvimarkSettings : public NTSettings
{
    Q_OBJECT
public:
    // The keys are listed in value order, en_US then ru_RU, which is the order MetaDescription
    // reports in "enums". The enum's name, TalvimarkLanguage, is the translation context
    // getEnumTranslations() uses for these keys. The Language default text
    // "TalvimarkLanguage::ru_RU" is parsed by the key after its last "::".
    enum TalvimarkLanguage { en_US = 0, ru_RU = 1 };
    // Registering the enum makes the Language property an enum type to QMetaProperty.
    // MetaDescription then reports its type as "Enum" and collects its key names and values.
    Q_ENUM(TalvimarkLanguage)

    // Saved as XML after every change.
    explicit BaseTalvimarkSettings(const QString& settingsPath = QString(), QObject* parent = nullptr);
    ~BaseTalvimarkSettings() override;

    // Chosen at start-up from the system language, so resetting all settings keeps it.
    NT_SETTING(BaseTalvimarkSettings::TalvimarkLanguage, Language, TalvimarkLanguage::ru_RU)
    NT_META(Language, Category, "1.Common")
    NT_META(Language, Icon, ":/Images/translate.svg")
    NT_META(Language, NoDefault, "true")

    NT_SETTING(bool, StartWithWindows, false)
    NT_META(StartWithWindows, Category, "1.Common")

    NT_SETTING(bool, StartDeviceSearchOnStartup, true)
    NT_META(StartDeviceSearchOnStartup, Category, "1.Common")

    NT_SETTING(bool, AdvancedSettings, false)
    NT_META(AdvancedSettings, Category, "1.Common")

    NT_SETTING_RANGE(float, HPF, 2, 0, 100, 0.1f)
    NT_META(HPF, Suffix, "Hz")
    NT_META(HPF, Category, "2.DataProcessing")
    NT_META(HPF, VisibleBinded, "AdvancedSettings:true")
    NT_META(HPF, Suggestions, "0, 0.1, 0.5, 1, 2, 4, 100")
    NT_META(HPF, Precision, "1")
    NT_META(HPF, Description, "High pass filter")

    NT_SETTING_RANGE(float, LPF, 40, 0, 100, 0.1f)
    NT_META(LPF, Suffix, "Hz")
    NT_META(LPF, Category, "2.DataProcessing")
    NT_META(LPF, VisibleBinded, "AdvancedSettings:true")
    NT_META(LPF, Suggestions, "0, 30, 40, 45, 50")
    NT_META(LPF, Precision, "1")
    NT_META(LPF, Description, "Low pass filter")

    NT_SETTING_RANGE(float, BSF, 50, 0, 100, 0.1f)
    NT_META(BSF, Suffix, "Hz")
    NT_META(BSF, Category, "2.DataProcessing")
    NT_META(BSF, VisibleBinded, "AdvancedSettings:true")
    NT_META(BSF, Suggestions, "0, 50, 60")
    NT_META(BSF, Precision, "1")
    NT_META(BSF, Description, "Band stop filter")

    NT_SETTING_RANGE(float, BSF2, 0, 0, 100, 0.1f)
    NT_META(BSF2, Suffix, "Hz")
    NT_META(BSF2, Category, "2.DataProcessing")
    NT_META(BSF2, VisibleBinded, "AdvancedSettings:true")
    NT_META(BSF2, Suggestions, "0, 25, 50, 60, 100")
    NT_META(BSF2, Precision, "1")
    NT_META(BSF2, Description, "Secondary band stop filter")

    NT_SETTING_RANGE(int, HPFOrder, 4, 1, 8, 1)
    NT_META(HPFOrder, Category, "2.DataProcessing")
    NT_META(HPFOrder, VisibleBinded, "AdvancedSettings:true")

    NT_SETTING_RANGE(int, LPFOrder, 4, 1, 8, 1)
    NT_META(LPFOrder, Category, "2.DataProcessing")
    NT_META(LPFOrder, VisibleBinded, "AdvancedSettings:true")

    NT_SETTING(bool, FullScreen, false)
    NT_META(FullScreen, Category, "3.UI")
    NT_META(FullScreen, VisibleBinded, "AdvancedSettings:true")

    NT_SETTING_RANGE(double, VisualYScale, 10, 0.1, 10000, 10)
    NT_META(VisualYScale, Suffix, "mkV/mm")
    NT_META(VisualYScale, Category, "3.UI")
    NT_META(VisualYScale, VisibleBinded, "AdvancedSettings:true")
    NT_META(VisualYScale, Suggestions, "0.1, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000")
    NT_META(VisualYScale, Precision, "0")

    NT_SETTING_RANGE(double, VisualXSeconds, 30, 10, 1000, 5)
    NT_META(VisualXSeconds, Suffix, "mm/s")
    NT_META(VisualXSeconds, Category, "3.UI")
    NT_META(VisualXSeconds, VisibleBinded, "AdvancedSettings:true")
    NT_META(VisualXSeconds, Suggestions, "10, 25, 50, 100, 200, 500, 1000")
    NT_META(VisualXSeconds, Precision, "0")

    NT_SETTING_RANGE(float, VisualYOfflineScaleMKVPerMM, 0.1f, 0.01f, 10, 0.01f)
    NT_META(VisualYOfflineScaleMKVPerMM, Suffix, "mkV/mm")
    NT_META(VisualYOfflineScaleMKVPerMM, Category, "3.UI")
    NT_META(VisualYOfflineScaleMKVPerMM, VisibleBinded, "AdvancedSettings:true")

    NT_SETTING_RANGE(int, VisualXOfflineMMPerSecond, 50, 10, 1000, 10)
    NT_META(VisualXOfflineMMPerSecond, Suffix, "mm/s")
    NT_META(VisualXOfflineMMPerSecond, Category, "3.UI")
    NT_META(VisualXOfflineMMPerSecond, VisibleBinded, "AdvancedSettings:true")

    NT_SETTING(bool, VisualAntialiasing, true)
    NT_META(VisualAntialiasing, Category, "3.UI")
    NT_META(VisualAntialiasing, Icon, ":/Images/antialiasing.png")
    NT_META(VisualAntialiasing, VisibleBinded, "AdvancedSettings:true")

    NT_SETTING(bool, VisualRawGraphicMode, false)
    NT_META(VisualRawGraphicMode, Category, "3.UI")
    NT_META(VisualRawGraphicMode, Icon, ":/Images/raw-graphic.png")
    NT_META(VisualRawGraphicMode, VisibleBinded, "AdvancedSettings:true")

    NT_SETTING(QString, FavoriteDevice, QString())
    NT_META(FavoriteDevice, NotVisible, "true")

    NT_SETTING(bool, CheckForNewVersion, true)
    NT_META(CheckForNewVersion, Category, "1.Common")

    NT_SETTING(bool, ForcedVersionCheck, true)
    NT_META(ForcedVersionCheck, Category, "1.Common")
    NT_META(ForcedVersionCheck, VisibleBinded, "AdvancedSettings:true")

    NT_SETTING(bool, DeviceDebug, false)
    NT_META(DeviceDebug, Category, "6.VirtualDevices")
    NT_META(DeviceDebug, VisibleBinded, "AdvancedSettings:true")

    NT_SETTING(bool, RecordRawEDFAlongside, false)
    NT_META(RecordRawEDFAlongside, Category, "2.DataProcessing")
    NT_META(RecordRawEDFAlongside, VisibleBinded, "AdvancedSettings:true")

    NT_SETTING(bool, RecordTDFAlongside, false)
    NT_META(RecordTDFAlongside, Category, "2.DataProcessing")
    NT_META(RecordTDFAlongside, VisibleBinded, "AdvancedSettings:true")
};
