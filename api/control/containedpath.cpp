/*
 * Keeps API-supplied relative paths inside one folder. isPlainName vets each "/"-separated part.
 * resolve then walks the parts from the folder's canonical path and compares each existing part's
 * canonical path with that root.
 */
#include "containedpath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

bool ContainedPath::isPlainName(const QString& name)
{
    // A name such as "a..b" is also refused, because the test looks for ".." anywhere in the name.
    if (name.isEmpty() || name.size() > 255 || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            return false;
    }
    return true;
}

QString ContainedPath::resolve(const QString& folder, const QString& relative, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return QString();
    };
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return fail(QStringLiteral("The folder does not exist"));
    // A leading, trailing or doubled "/" yields an empty part, so absolute paths and "a//b" fail
    // isPlainName.
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (!isPlainName(part))
            return fail(QStringLiteral("'%1' is not a plain name inside the folder").arg(relative));
    }
    QString path = root;
    bool checking = true; // until a part does not exist: nothing below it can be a link
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        if (!checking)
            continue;
        const QFileInfo info(path);
        // A dangling link does not exist but is still checked; its empty canonical path then fails
        // below.
        if (!info.exists() && !info.isSymLink()) {
            checking = false;
            continue;
        }
        const QString canonical = info.canonicalFilePath(); // empty for a dangling link
        // The test appends "/" to root, so with root "/data" a link to "/data2/x" is refused,
        // while "/data/g/x" passes.
        if (canonical.isEmpty() || !(canonical == root || canonical.startsWith(root + QLatin1Char('/'))))
            return fail(QStringLiteral("'%1' leads outside the folder").arg(relative));
    }
    return path;
}
