/*
 * Holds the documents and data folder paths, each normalised to end in one slash, and moves files
 * of the old layout between them. standard() derives both paths from QStandardPaths, and create()
 * makes both folders. migrate() moves each settings file only when its target is free, records per
 * file whether it moved, then deletes the old web folder.
 */
#include "infra/platform/appfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSlash(const QString& path)
{
    // Paired with cleanPath in the constructor: "/a/b/" is cleaned to "/a/b" and then gets exactly
    // one slash back.
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Rename when possible; across file systems copy and then remove, keeping the source whenever
// the copy did not complete.
bool moveFile(const QString& from, const QString& to)
{
    if (QFile::rename(from, to))
        return true;
    if (!QFile::copy(from, to))
        return false;
    // A copy of a different size is deleted and the source kept, so a partial copy never replaces
    // the original.
    if (QFileInfo(to).size() != QFileInfo(from).size()) {
        QFile::remove(to);
        return false;
    }
    QFile::remove(from);
    return true;
}

} // namespace

AppFolders AppFolders::standard(const QString& appName)
{
    return AppFolders(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') +
                          appName,
                      QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

AppFolders::AppFolders(const QString& documentsFolder, const QString& dataFolder)
    : m_documents(withSlash(QDir::cleanPath(documentsFolder))), m_data(withSlash(QDir::cleanPath(dataFolder)))
{
}

bool AppFolders::create() const
{
    return QDir().mkpath(m_documents) && QDir().mkpath(m_data);
}

AppFolders::Migration AppFolders::migrate() const
{
    Migration result;
    // Canonical paths catch one folder reached through a symlink; the plain string comparison
    // covers paths that do not resolve.
    if (QFileInfo(m_documents).canonicalFilePath() == QFileInfo(m_data).canonicalFilePath() ||
        m_documents == m_data)
        return result;
    for (const QString& name : {QStringLiteral("Settings.xml"), QStringLiteral("VirtualDevices.xml")}) {
        const QString from = m_documents + name;
        const QString to = m_data + name;
        // A file already in the data folder is never overwritten; such a name appears in neither
        // moved nor failed.
        if (!QFileInfo(from).isFile() || QFileInfo::exists(to))
            continue;
        if (moveFile(from, to))
            result.moved.append(name);
        else
            result.failed.append(name);
    }
    const QFileInfo web(m_documents + QStringLiteral("http"));
    if (web.isSymLink()) {
        // Remove the link only, never what it points to.
        result.removedOldWebFolder = QFile::remove(web.filePath());
    } else if (web.isDir()) {
        // Neither a link nor a folder leaves removedOldWebFolder false.
        result.removedOldWebFolder = QDir(web.filePath()).removeRecursively();
    }
    return result;
}
