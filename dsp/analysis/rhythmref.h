#pragma once

#include <QColor>
#include <QString>

// A rhythm of the program-wide rhythm table: name, Greek symbol, display colour and band (Hz).
struct RhythmRef
{
    RhythmRef() = default;
    RhythmRef(const QString& rhythmName, const QString& rhythmSymbol, float low, float high,
              const QString& rhythmColorText);

    QString name;
    QString symbol;
    QString colorText; // three-digit hexadecimal colour, e.g. "#7C2"
    QColor color;      // parsed from colorText
    float lowFrequency = 0.0f;
    float highFrequency = 0.0f;
};
