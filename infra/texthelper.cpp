/*
 * Formats timestamps as local-time file-name text and doubles as compact six-digit text.
 */
#include "infra/texthelper.h"

QString TextHelper::DateTimeFileString(const QDateTime& time, bool withMilliseconds)
{
    return time.toLocalTime().toString(withMilliseconds ? QStringLiteral("yyyy.MM.dd-hh.mm.ss.zzz")
                                                        : QStringLiteral("yyyy.MM.dd-hh.mm.ss"));
}

QString TextHelper::shortFloat(double value)
{
    // For example, 1234567.0 becomes "1.23457e+06".
    return QString::number(value, 'g', 6);
}
