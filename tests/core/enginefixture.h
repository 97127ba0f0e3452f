#pragma once

#include "core/deredocore.h"
#include "devices/generatorvirtualdevice.h"
#include "infra/settings/virtualdevicessettings.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

// An engine with the virtual devices offered: a generator of the given channels and rate. Tests
// feed blocks with addDataChannelWise themselves or let the generator run.
struct EngineFixture
{
    explicit EngineFixture(const QString& channels = QStringLiteral("O1,O2,T3"), int rate = 125)
        : settings(dir.filePath(QStringLiteral("VirtualDevices.xml")))
    {
        settings.setIsEnabled(true);
        settings.setGeneratorChannelNames(channels);
        settings.setGeneratorSamplingRate(rate);
        settings.setSignalType(GeneratorTypes::Saw);
        engine = std::make_unique<DeredoCore>();
        engine->setVirtualDeviceSettings(&settings);
    }

    DeviceInfo generatorInfo()
    {
        engine->startDeviceSearch();
        for (const DeviceInfo& info : engine->getFoundDevices())
            if (info.model == QLatin1String("Virtual") && info.name.contains(QLatin1String("Generator")))
                return info;
        return DeviceInfo();
    }

    // Starts the generator with the montage (empty: the default one) and stops its timer, so
    // that only the blocks a test feeds reach the engine.
    bool startQuiet(const QList<MontageChannel>& montage = {})
    {
        const DeviceInfo info = generatorInfo();
        if (!engine->startDevice(info, montage, -1))
            return false;
        engine->currentDevice()->stop();
        return true;
    }

    QTemporaryDir dir;
    VirtualDevicesSettings settings;
    std::unique_ptr<DeredoCore> engine;
};

// n samples of a sine of amplitude a (uV) at f Hz for rate Hz, starting at sample `start`.
inline QVector<float> sine(int n, double f, double a, double rate, qint64 start = 0, double dc = 0.0)
{
    QVector<float> v(n);
    for (int k = 0; k < n; ++k)
        v[k] = float(dc + a * std::sin(6.283185307179586 * f * double(start + k) / rate));
    return v;
}
