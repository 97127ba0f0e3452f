#pragma once

#include <QString>

#include <memory>

class QLockFile;

// A per-user lock file in the runtime folder ($XDG_RUNTIME_DIR), held for the life of the
// process, so that two instances never write the same settings and records. A lock left by a
// crashed instance is taken over (the holder's process no longer exists).
class InstanceLock
{
public:
    // With an empty folder the runtime folder is used (the application data folder when the
    // system has none).
    explicit InstanceLock(const QString& appName, const QString& folder = QString());
    ~InstanceLock();

    bool tryLock();
    bool isLocked() const;
    void unlock();

    QString path() const { return m_path; }
    // The process that holds the lock when tryLock() failed, -1 when unknown.
    qint64 holderPid() const;
    QString errorString() const;

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
