#pragma once

#include <QString>
#include <QStringList>

// The file types of a record, by extension after the record's base name: the engine's own files
// ("edf", "raw.bdf", "tdf", "tmd", "spectrum", "log") and the kinds of file other programs may add
// beside them. Extensions are compared in lower case.
class RecordFileTypes
{
public:
    static const QStringList& recordExtensions();
    static const QStringList& addedExtensions();

    // An extension other programs may add to a record: one or two parts of letters, digits, "_"
    // and "-", the last one an added kind. The record's own files are not among them, so that
    // an added file never replaces the signal or the log being written.
    static bool isAddable(const QString& extension);
    // An extension the records commands may read, write or delete: own or addable.
    static bool isKnown(const QString& extension);
    // Splits a file name into record base name and known extension (the longest that matches);
    // false when the name has no known extension.
    static bool split(const QString& fileName, QString* baseName, QString* extension);
};
