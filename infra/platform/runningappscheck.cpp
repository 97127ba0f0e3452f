/*
 * Detects this user's processes whose names match a list, and waits for them to end. processNames
 * scans a proc-style folder, reading each process's comm and the file name behind its exe link.
 * runningAmong matches the wanted names against that list, and waitUntilGone repeats the check
 * with a pause between rounds. The lister and the waiter are function objects, so both can be
 * replaced.
 */
#include "infra/platform/runningappscheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace {

// The number of bytes of a name that comm holds.
constexpr int CommLength = 15;

void waitProcessingEvents(int milliseconds)
{
    // On the application's own thread an event loop runs, so timers and the interface stay live
    // during the wait; on other threads, or before an application exists, the thread just sleeps.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        QThread::msleep(ulong(milliseconds));
    }
}

} // namespace

QStringList RunningAppsCheck::familyNames(const QString& appName)
{
    return {appName,
            QStringLiteral("TalvimarkLite"),
            QStringLiteral("TalvimarkStudio"),
            QStringLiteral("TalvimarkMeditation"),
            QStringLiteral("TalvimarkKids"),
            QStringLiteral("TalvimarkLab"),
            QStringLiteral("TalvimarkTrainer"),
            QStringLiteral("TalvimarkViewer")};
}

QStringList RunningAppsCheck::processNames(const QString& procRoot, qint64 ownPid)
{
    // A negative pid stands for this process, so it is never counted as another instance.
    if (ownPid < 0)
        ownPid = QCoreApplication::applicationPid();
    const uint uid = uint(::getuid());
    QStringList names;
    const QDir root(procRoot);
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == ownPid)
            continue;
        const QString dir = root.filePath(entry);
        // A process's /proc folder belongs to its user, so the folder's owner tells whose process
        // it is.
        if (QFileInfo(dir).ownerId() != uid)
            continue;
        QFile comm(dir + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly)) {
            // comm ends in a newline, which trimmed() removes.
            const QString name = QString::fromUtf8(comm.read(256)).trimmed();
            if (!name.isEmpty())
                names.append(name);
        }
        const QString exe = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
        if (!exe.isEmpty()) {
            // A replaced binary reads "/path/name (deleted)"; it still runs under that name.
            QString base = QFileInfo(exe).fileName();
            base.remove(QStringLiteral(" (deleted)"));
            // Skipped when the same name is already listed, from this process or an earlier one; a
            // long name cut short in comm is added in full from exe.
            if (!base.isEmpty() && !names.contains(base))
                names.append(base);
        }
    }
    return names;
}

bool RunningAppsCheck::nameMatches(const QString& wanted, const QString& processName)
{
    if (wanted.isEmpty())
        return false;
    if (processName == wanted)
        return true;
    // A name longer than 15 bytes matches its first 15 bytes, since that is all comm holds;
    // shorter names need an exact match. The comparison is in UTF-8 bytes because the limit is
    // counted in bytes.
    return wanted.toUtf8().size() > CommLength && processName.toUtf8() == wanted.toUtf8().left(CommLength);
}

QString RunningAppsCheck::warningText(const QStringList& running)
{
    // The wording is singular or plural by list size, and the names follow one per line.
    const QString which = running.size() == 1
                              ? QCoreApplication::translate("Generic", "this app is already running")
                              : QCoreApplication::translate("Generic", "these apps are already running");
    return QCoreApplication::translate("Generic", "Cannot start because") + QLatin1Char(' ') + which +
           QStringLiteral(":\n") + running.join(QLatin1Char('\n'));
}

RunningAppsCheck::RunningAppsCheck()
    : m_lister([] { return processNames(); }), m_waiter(&waitProcessingEvents)
{
}

void RunningAppsCheck::setProcessLister(ProcessLister lister)
{
    // An empty function object is ignored, so the defaults stay and the members are never empty.
    if (lister)
        m_lister = std::move(lister);
}

void RunningAppsCheck::setWaiter(Waiter waiter)
{
    if (waiter)
        m_waiter = std::move(waiter);
}

QStringList RunningAppsCheck::runningAmong(const QStringList& names) const
{
    const QStringList processes = m_lister();
    QStringList running;
    for (const QString& wanted : names) {
        for (const QString& process : processes) {
            // Each wanted name is reported once, however many processes match it, and in the
            // caller's order.
            if (nameMatches(wanted, process)) {
                running.append(wanted);
                break;
            }
        }
    }
    return running;
}

QStringList RunningAppsCheck::waitUntilGone(const QStringList& names, int rounds) const
{
    QStringList running = runningAmong(names);
    // The first check comes before any wait, so nothing running costs no pause. With 20 rounds of
    // RoundMs (1000) the wait is about 20 seconds at most, and 0 rounds means a single check.
    for (int round = 0; round < rounds && !running.isEmpty(); ++round) {
        m_waiter(RoundMs);
        running = runningAmong(names);
    }
    return running;
}
