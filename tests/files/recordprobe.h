#pragma once

#include "files/edfreader.h"

#include <QDir>
#include <QString>
#include <QStringList>

// The first EDF file in a record folder once our reader sees at least `seconds` of complete
// records in it, else an empty string: what tests poll while a separate process records.
inline QString recordedEdf(const QString& folder, double seconds)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.edf")});
    if (files.isEmpty())
        return QString();
    const QString edf = QDir(folder).filePath(files.first());
    EDFReader probe(edf);
    return probe.open() && probe.getSeconds() >= seconds ? edf : QString();
}
