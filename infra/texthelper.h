#pragma once

#include <QDateTime>
#include <QString>

// Text helpers shared by the file writers, the engine and the API.
class TextHelper
{
public:
    // Local time as "yyyy.MM.dd-hh.mm.ss", followed by ".zzz" when withMilliseconds is set;
    // the form every record and file name of the application uses.
    static QString DateTimeFileString(const QDateTime& time = QDateTime::currentDateTime(),
                                      bool withMilliseconds = false);

    // Floats in the shorter of fixed and exponent notation with 6 significant digits ("%g").
    static QString shortFloat(double value);
};
