/*
 * Maps ChannelType values to and from their text names through the single kNames table, whose
 * order has to match the enumeration values because toText indexes it by the value.
 */
#include "devices/channeltype.h"

namespace ChannelTypes {

static const char* const kNames[] = {"EEG", "ECG", "EMG", "EOG", "Resp", "GSR", "PPG", "Temp"};
static constexpr int kCount = int(sizeof(kNames) / sizeof(kNames[0]));

QString toText(ChannelType type)
{
    const int i = int(type);
    // A value outside 0..kCount-1 gives an empty text instead of reading past the table.
    return i >= 0 && i < kCount ? QString::fromLatin1(kNames[i]) : QString();
}

ChannelType fromText(const QString& text)
{
    for (int i = 0; i < kCount; ++i)
        if (text == QLatin1String(kNames[i]))
            return ChannelType(i);
    // Matching is exact, so "ecg" in lower case also falls back to EEG.
    return EEG;
}

QStringList allTexts()
{
    QStringList list;
    for (const char* n : kNames)
        list << QString::fromLatin1(n);
    return list;
}

} // namespace ChannelTypes
