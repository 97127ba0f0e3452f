#pragma once

#include <QStringList>

#include <functional>

// Finds other running instances of this application and of its sibling applications, which must
// not share the headset, the settings or the API ports with us. Processes are found through
// /proc/<pid>/comm and the name of /proc/<pid>/exe; only processes of the same user count (those of
// other users cannot touch our settings) and our own process never does.
//
// The process list and the wait between rounds are injectable, so the waiting can be tested
// without sleeping.
class RunningAppsCheck
{
public:
    // Names of the running processes (comm and executable name of each).
    using ProcessLister = std::function<QStringList()>;
    using Waiter = std::function<void(int milliseconds)>;

    static constexpr int DefaultRounds = 20;
    static constexpr int RoundMs = 1000;

    // This application's name followed by the names of its seven siblings.
    static QStringList familyNames(const QString& appName = QStringLiteral("TalvimarkPro"));
    static QStringList processNames(const QString& procRoot = QStringLiteral("/proc"), qint64 ownPid = -1);
    // The kernel keeps only the first 15 bytes of a process name in comm.
    static bool nameMatches(const QString& wanted, const QString& processName);
    // "Cannot start because this app is already running:\nName" (translated in context "Generic").
    static QString warningText(const QStringList& running);

    RunningAppsCheck();
    void setProcessLister(ProcessLister lister);
    void setWaiter(Waiter waiter);

    QStringList runningAmong(const QStringList& names) const;
    // Waits up to `rounds` rounds of one second (processing events) for all of them to end.
    // Returns the names still running; empty when start-up may go on.
    QStringList waitUntilGone(const QStringList& names, int rounds = DefaultRounds) const;

private:
    ProcessLister m_lister;
    Waiter m_waiter;
};
