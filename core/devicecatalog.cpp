/*
 * Holds the name rules for Bluetooth devices: a case-insensitive prefix filter on advertised
 * names, a serial number cut from a bracketed part of the name, a DeviceInfo built from name and
 * channel count, and channel names and a default montage chosen by name prefix and channel count.
 * Every function is static and keeps no state beyond the function-local prefix list.
 */
#include "core/devicecatalog.h"

#include "devices/ble/cinchwavedevice.h"
#include "devices/ble/talvimarkdevice.h"

const QStringList& DeviceCatalog::allowedPrefixes()
{
    // Built once on first call and returned by reference. Order cannot change the result, since
    // matching stops at any hit and the two-letter "tm" entry already matches every name "tm16"
    // does.
    static const QStringList prefixes{QStringLiteral("talvimark"), QStringLiteral("tm"),
                                      QStringLiteral("qelmor"),    QStringLiteral("ardelbrimo"),
                                      QStringLiteral("vastrel"),   QStringLiteral("pelquin"),
                                      QStringLiteral("pel-quin"),  QStringLiteral("cw2"),
                                      QStringLiteral("arb"),       QStringLiteral("tm16")};
    return prefixes;
}

bool DeviceCatalog::isAllowedName(const QString& name)
{
    // An empty name is rejected outright.
    if (name.isEmpty())
        return false;
    for (const QString& p : allowedPrefixes())
        if (name.startsWith(p, Qt::CaseInsensitive))
            return true;
    return false;
}

bool DeviceCatalog::isBeltName(const QString& name)
{
    return name.startsWith(QLatin1String("CW2"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("QELMOR"), Qt::CaseInsensitive);
}

QString DeviceCatalog::serialNumber(const QString& name)
{
    const int open = name.indexOf(QLatin1Char('('));
    const int close = name.lastIndexOf(QLatin1Char(')'));
    // Example: for "Dev (AB12)" open is 4 and close is 9, and 9 ≥ 7, so mid(5, 4) gives "AB12". A
    // "(" at index 0, a missing bracket, or fewer than two characters between the brackets returns
    // the whole name.
    if (open >= 1 && close >= open + 3)
        return name.mid(open + 1, close - open - 1);
    return name;
}

DeviceInfo DeviceCatalog::bluetoothInfo(const QString& name, int channelCount)
{
    DeviceInfo info(name, QStringLiteral("Talvimark"));
    info.secondName = name;
    info.serialNumber = serialNumber(name);
    info.maxChannels = channelCount;
    info.channelCount = channelCount;
    // Defaults to 8. The longer two-channel prefix is tested before the bare "Ar" prefix, which
    // also matches it, so swapping the checks would give 1 instead of 2.
    info.preferredChannelCount = 8;
    if (name.startsWith(QLatin1String("Ardelbrimo-2"), Qt::CaseInsensitive))
        info.preferredChannelCount = 2;
    else if (name.startsWith(QLatin1String("Ar"), Qt::CaseInsensitive))
        info.preferredChannelCount = 1;
    info.battery = -1;
    const QMap<int, float> modes = DeviceInfo::standardChannelModes();
    // A channel mode is attached only when channelCount appears in the standard table; other
    // counts leave channelModes empty.
    if (modes.contains(channelCount))
        info.channelModes.insert(channelCount, modes.value(channelCount));
    return info;
}

QStringList DeviceCatalog::channelNames(const QString& deviceName, int count)
{
    // This "Ar" test ignores case, while hasFixedMontage and defaultMontage compare their prefixes
    // case-sensitively.
    const bool ar = deviceName.startsWith(QLatin1String("Ar"), Qt::CaseInsensitive);
    switch (count) {
    case 1:
        if (ar)
            return TalvimarkDevice::AB_ChanNames1;
        if (deviceName.startsWith(QLatin1String("EMG"), Qt::CaseInsensitive))
            return {QStringLiteral("EMG")};
        return TalvimarkDevice::TM_ChanNames1;
    case 2: return ar ? TalvimarkDevice::AB_ChanNames2 : TalvimarkDevice::TM_ChanNames2;
    case 4: return TalvimarkDevice::TM_ChanNames4;
    case 6: return TalvimarkDevice::TM_ChanNames6;
    case 8: return TalvimarkDevice::TM_ChanNames8;
    case 16: return CinchwaveDevice::CW_ChanNames16;
    case 21: return CinchwaveDevice::CW_ChanNames21;
    // Counts without a table, such as 3 or 5, yield an empty list.
    default: return {};
    }
}

bool DeviceCatalog::hasFixedMontage(const QString& deviceName, int channelCount)
{
    return (deviceName.startsWith(QLatin1String("Ardelbrimo-2")) && channelCount == 2) ||
           (deviceName.startsWith(QLatin1String("QELMOR")) && channelCount == 1);
}

QList<MontageChannel> DeviceCatalog::defaultMontage(const QString& deviceName, const QStringList& names,
                                                    double lpf, double hpf, double bsf, double bsf2,
                                                    int lpfOrder, int hpfOrder)
{
    QList<MontageChannel> montage;
    // The two fixed channels take the caller's bsf but none of lpf, hpf, bsf2 or the orders. With
    // any other number of names this device falls through to the generic loop.
    if (deviceName.startsWith(QLatin1String("Ardelbrimo-2")) && names.size() == 2) {
        montage << MontageChannel(QStringLiteral("ECG"), 0, -1, 70.0, 0.3, bsf, 1.0, 1.0, 0.0)
                << MontageChannel(QStringLiteral("Omega"), 1, -1, 1.0, 0.0, bsf, 0.05, 1.0, 0.0);
        return montage;
    }
    if (deviceName.startsWith(QLatin1String("QELMOR")) && names.size() == 1) {
        MontageChannel emg(QStringLiteral("EMG"), 0, -1, lpf, hpf, bsf, 1.0, 1.0, 0.0);
        emg.secondBandStop = bsf2;
        emg.lowPassOrder = lpfOrder;
        emg.highPassOrder = hpfOrder;
        montage << emg;
        return montage;
    }
    // Channel i reads input i, and every channel gets the same filters and orders.
    for (int i = 0; i < names.size(); ++i) {
        MontageChannel ch(names[i], i, -1, lpf, hpf, bsf, 1.0, 1.0, 0.0);
        ch.secondBandStop = bsf2;
        ch.lowPassOrder = lpfOrder;
        ch.highPassOrder = hpfOrder;
        montage << ch;
    }
    return montage;
}
