/*
 * Classifies record file extensions against two fixed lists that are built once. isAddable and
 * isKnown test one extension in lower case. split uses those tests to cut a file name into base
 * and extension, trying a two-part extension first.
 */
#include "recordfiletypes.h"

#include <QRegularExpression>

const QStringList& RecordFileTypes::recordExtensions()
{
    static const QStringList list{QStringLiteral("edf"), QStringLiteral("raw.bdf"),  QStringLiteral("tdf"),
                                  QStringLiteral("tmd"), QStringLiteral("spectrum"), QStringLiteral("log")};
    return list;
}

const QStringList& RecordFileTypes::addedExtensions()
{
    static const QStringList list{QStringLiteral("json"), QStringLiteral("txt"),  QStringLiteral("csv"),
                                  QStringLiteral("tsv"),  QStringLiteral("xml"),  QStringLiteral("png"),
                                  QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("wav"),
                                  QStringLiteral("mp3"),  QStringLiteral("mp4"),  QStringLiteral("webm"),
                                  QStringLiteral("pdf"),  QStringLiteral("xlsx"), QStringLiteral("dat"),
                                  QStringLiteral("bin"),  QStringLiteral("zip"),  QStringLiteral("md")};
    return list;
}

bool RecordFileTypes::isAddable(const QString& extension)
{
    // Allows one or two dot-separated parts of 1 to 32 characters each, so "a.b.c" and "" fail.
    static const QRegularExpression form(QStringLiteral("^[a-z0-9_-]{1,32}(\\.[a-z0-9_-]{1,32})?$"));
    const QString ext = extension.toLower();
    // An own extension such as "edf" is refused here even though it matches. Only the last part
    // must be an added kind: "notes.txt" passes, "txt.exe" fails.
    if (!form.match(ext).hasMatch() || recordExtensions().contains(ext))
        return false;
    return addedExtensions().contains(ext.section(QLatin1Char('.'), -1));
}

bool RecordFileTypes::isKnown(const QString& extension)
{
    return recordExtensions().contains(extension.toLower()) || isAddable(extension);
}

bool RecordFileTypes::split(const QString& fileName, QString* baseName, QString* extension)
{
    // Two-part extensions first ("raw.bdf" before a record named "x.raw").
    for (int parts = 2; parts >= 1; --parts) {
        const QString ext = fileName.section(QLatin1Char('.'), -parts);
        const QString base = fileName.section(QLatin1Char('.'), 0, -parts - 1);
        // A name without dots makes section return the whole name, which ext == fileName rules
        // out. ".edf" fails both passes because its base is empty.
        if (base.isEmpty() || ext.isEmpty() || ext == fileName)
            continue;
        // A two-part candidate is accepted only as an own extension. Added kinds match only as one
        // part: "a.b.txt" splits into "a.b" and "txt".
        if (recordExtensions().contains(ext.toLower()) || (parts == 1 && isAddable(ext))) {
            *baseName = base;
            *extension = ext;
            return true;
        }
    }
    return false;
}
