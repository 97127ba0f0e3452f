/*
 * Wraps a QLockFile named after the application, in the given folder, else the runtime folder,
 * else the application data folder. The constructor only fixes the path. The lock is taken by
 * tryLock and dropped by unlock or when the QLockFile is destroyed with this object.
 */
#include "infra/platform/instancelock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

InstanceLock::InstanceLock(const QString& appName, const QString& folder)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(dir);
    m_path = QDir(dir).filePath(appName + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_path);
    // No age-based expiry: an instance that runs for days keeps its lock; only a lock whose
    // process is gone counts as stale.
    m_lock->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock()
{
    // A repeated call while the lock is held returns true without touching the file; a timeout of
    // 0 means a single attempt with no waiting.
    return m_lock->isLocked() || m_lock->tryLock(0);
}

bool InstanceLock::isLocked() const
{
    return m_lock->isLocked();
}

void InstanceLock::unlock()
{
    m_lock->unlock();
}

qint64 InstanceLock::holderPid() const
{
    qint64 pid = -1;
    QString host;
    QString app;
    // The pid is read from the lock file itself, so an absent or unreadable file gives -1.
    if (!m_lock->getLockInfo(&pid, &host, &app))
        return -1;
    return pid;
}

QString InstanceLock::errorString() const
{
    switch (m_lock->error()) {
    case QLockFile::NoError: return QString();
    case QLockFile::LockFailedError:
        // The message names the holding process, or -1 when its pid cannot be read.
        return QStringLiteral("another instance (process %1) holds %2").arg(holderPid()).arg(m_path);
    case QLockFile::PermissionError: return QStringLiteral("no permission to create %1").arg(m_path);
    case QLockFile::UnknownError: break;
    }
    return QStringLiteral("cannot create %1").arg(m_path);
}
