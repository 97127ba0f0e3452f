/*
 * Accepts a drag only when it names exactly one local file with an "edf" or "bdf" suffix, and
 * returns that path or an empty text.
 */
#include "app/window/filedrophelper.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QString FileDropHelper::droppableFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return QString();
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString path = urls.first().toLocalFile();
    return isRecordFileName(path) ? path : QString();
}

bool FileDropHelper::isRecordFileName(const QString& fileName)
{
    // The suffix is the text after the last dot, lower-cased. So "a.EDF" is accepted and
    // "a.edf.gz" gives "gz" and is refused.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("edf") || suffix == QLatin1String("bdf");
}
