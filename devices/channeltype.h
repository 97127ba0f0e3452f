#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Kind of signal an amplifier channel carries, with its text form.
namespace ChannelTypes {
Q_NAMESPACE
enum ChannelType { EEG = 0, ECG = 1, EMG = 2, EOG = 3, Resp = 4, GSR = 5, PPG = 6, Temp = 7 };
Q_ENUM_NS(ChannelType)

// "EEG", "ECG", ... ; an empty text for a value outside the enumeration.
QString toText(ChannelType type);
// Exact, case-sensitive match of the texts above; anything else gives EEG.
ChannelType fromText(const QString& text);
// All texts in enumeration order.
QStringList allTexts();
} // namespace ChannelTypes

using ChannelType = ChannelTypes::ChannelType;
