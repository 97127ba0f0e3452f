/*
 * Resolves request paths to servable files. hasUnsafeSegments() and the prefix checks refuse
 * dangerous paths as text before any file system access. Paths under the resource prefix are
 * checked only for existence. Other paths are joined to the canonical web folder, canonicalised
 * again so links are resolved, and must still lie inside that folder.
 */
#include "httpstaticfiles.h"

#include <QFileInfo>

namespace {

bool hasUnsafeSegments(const QString& path)
{
    // Any ".." segment is refused, so "/a/../b" fails while "/a..b" passes.
    if (path.contains(QChar(0)) || path.contains(QLatin1Char('\\')))
        return true;
    for (const QString& segment : path.split(QLatin1Char('/'))) {
        if (segment == QLatin1String(".."))
            return true;
    }
    return false;
}

} // namespace

HttpStaticFiles::HttpStaticFiles(const QString& webFolder, const QString& resourcePrefix)
    : m_webFolder(QFileInfo(webFolder).canonicalFilePath()), m_resourcePrefix(resourcePrefix)
{
    // The trailing slash stops the prefix ":/web" from also matching ":/webx/...".
    if (!m_resourcePrefix.isEmpty() && !m_resourcePrefix.endsWith(QLatin1Char('/')))
        m_resourcePrefix += QLatin1Char('/');
}

QString HttpStaticFiles::resolve(const QByteArray& decodedPath) const
{
    if (decodedPath.contains('\0'))
        return QString(); // the conversion below would silently cut the path there
    QString path = QString::fromUtf8(decodedPath);
    if (!path.startsWith(QLatin1Char('/')) || hasUnsafeSegments(path))
        return QString();
    path.remove(0, 1);
    if (path.isEmpty())
        path = QStringLiteral("index.html");

    // A request for "/:/web/app.js" arrives here as ":/web/app.js" because the leading slash was
    // removed above.
    if (path.startsWith(QLatin1String(":/"))) {
        if (m_resourcePrefix.isEmpty() || !path.startsWith(m_resourcePrefix))
            return QString();
        const QFileInfo info(path);
        return info.exists() && info.isFile() ? path : QString();
    }
    // A second slash would make the rest absolute; a colon could name a drive or a resource.
    if (path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':')) || m_webFolder.isEmpty())
        return QString();
    const QFileInfo info(m_webFolder + QLatin1Char('/') + path);
    const QString canonical = info.canonicalFilePath(); // empty when missing; links resolved
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return QString();
    // Comparing against the folder plus a slash also refuses a sibling folder such as "/srv/www2"
    // when the web folder is "/srv/www", as well as links that point outside it.
    if (!canonical.startsWith(m_webFolder + QLatin1Char('/')))
        return QString();
    return canonical;
}
