#pragma once

#include <QString>

class QMimeData;

// Which drags the window takes: exactly one local file whose suffix, lower-cased, is "edf" or
// "bdf" (a record or its raw companion). Anything else (several files, a remote address, another
// suffix, no file at all) is refused, so a drop never opens something the record viewer cannot
// show.
class FileDropHelper
{
public:
    // The local path of the one acceptable file, or an empty text when the drag is refused.
    static QString droppableFile(const QMimeData* mime);
    static bool isRecordFileName(const QString& fileName);
};
