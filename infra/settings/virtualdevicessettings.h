/*
 * Declares the stored options of the virtual signal generator and EDF player as NTSettings
 * entries, each through an NT_SETTING or NT_SETTING_RANGE macro followed by NT_META tags. Every
 * entry carries the Category tag "VirtualDevices"; IsEnabled is also tagged NotVisible. The ECG
 * rate and variability, both frequencies and the frequency increment carry a VisibleBound tag that
 * names SignalType values, so they are tied to the chosen GeneratorType. Channel names are kept as
 * one comma-separated string. The EDF path carries a PickFile special type limited to .edf and
 * .bdf files.
 */
#pragma once

#include "infra/settings/generatortype.h"
#include "infra/settings/ntsettings.h"

// The settings of the virtual devices ("VirtualDevices.xml"): the signal generator and the EDF
// player. The generator reads them through the getters (getGeneratorAmplitude(), ...).
class VirtualDevicesSettings : public NTSettings
{
    Q_OBJECT
public:
    // Hands filePath, the XML format and parent on to NTSettings; with no filePath the base class
    // receives an empty string.
    explicit VirtualDevicesSettings(const QString& filePath = QString(), QObject* parent = nullptr);
    // Defined as default in the source file; overrides the NTSettings destructor.
    ~VirtualDevicesSettings() override;

    // Offers the virtual devices; the application follows its DeviceDebug setting here.
    NT_SETTING(bool, IsEnabled, false)
    NT_META(IsEnabled, Category, "VirtualDevices")
    NT_META(IsEnabled, NotVisible, "true")

    NT_SETTING(GeneratorTypes::GeneratorType, SignalType, GeneratorTypes::Random)
    NT_META(SignalType, Category, "VirtualDevices")

    NT_SETTING_RANGE(float, GeneratorECGbpm, 60.0f, 1.0f, 500.0f, 0.1f)
    NT_META(GeneratorECGbpm, Category, "VirtualDevices")
    NT_META(GeneratorECGbpm, Suffix, "bpm")
    NT_META(GeneratorECGbpm, Precision, "1")
    NT_META(GeneratorECGbpm, VisibleBound, "SignalType:ECG")

    NT_SETTING_RANGE(float, GeneratorECGHRV, 0.1f, 0.0f, 2.0f, 0.01f)
    NT_META(GeneratorECGHRV, Category, "VirtualDevices")
    NT_META(GeneratorECGHRV, Precision, "1")
    NT_META(GeneratorECGHRV, VisibleBound, "SignalType:ECG")

    NT_SETTING_RANGE(int, GeneratorSamplingRate, 125, 125, 1000, 1)
    NT_META(GeneratorSamplingRate, Category, "VirtualDevices")
    NT_META(GeneratorSamplingRate, Suffix, "Hz")

    NT_SETTING_RANGE(float, GeneratorBaseFrequency, 10.0f, 0.0f, 100.0f, 0.1f)
    NT_META(GeneratorBaseFrequency, Category, "VirtualDevices")
    NT_META(GeneratorBaseFrequency, Suffix, "Hz")
    NT_META(GeneratorBaseFrequency, Precision, "1")
    NT_META(GeneratorBaseFrequency, VisibleBound, "SignalType:!Random|!ECG")

    NT_SETTING_RANGE(float, GeneratorSecondFrequency, 2.0f, 0.0f, 100.0f, 0.1f)
    NT_META(GeneratorSecondFrequency, Category, "VirtualDevices")
    NT_META(GeneratorSecondFrequency, Suffix, "Hz")
    NT_META(GeneratorSecondFrequency, Precision, "1")
    NT_META(GeneratorSecondFrequency, VisibleBound, "SignalType:DoubleSine|ModulatedSine")

    // Microvolts, plus-minus; the unit texts are not translated ("!-").
    NT_SETTING_RANGE(float, GeneratorAmplitude, 250.0f, 1.0f, 10000.0f, 0.1f)
    NT_META(GeneratorAmplitude, Category, "VirtualDevices")
    NT_META(GeneratorAmplitude, Suffix, "!-µV")
    NT_META(GeneratorAmplitude, Prefix, "!-±")
    NT_META(GeneratorAmplitude, Precision, "1")

    NT_SETTING_RANGE(float, GeneratorFrequencyIncrement, 0.0f, 0.0f, 100.0f, 0.1f)
    NT_META(GeneratorFrequencyIncrement, Category, "VirtualDevices")
    NT_META(GeneratorFrequencyIncrement, Suffix, "Hz")
    NT_META(GeneratorFrequencyIncrement, Precision, "1")
    NT_META(GeneratorFrequencyIncrement, VisibleBound, "SignalType:!Random|!ECG")

    // Comma-separated; an empty list hides the generator.
    NT_SETTING(QString, GeneratorChannelNames, "O1,T3,Fp1,Fp2,T4,O2")
    NT_META(GeneratorChannelNames, Category, "VirtualDevices")

    NT_SETTING(QString, EDFPath, QString())
    NT_META(EDFPath, Category, "VirtualDevices")
    NT_META(EDFPath, SpecialType, "PickFile:*.edf *.bdf")
};
