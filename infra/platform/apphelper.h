#pragma once

#include <QStringList>

class RunningAppsCheck;

// The start-up's process-level steps under the names the entry point uses.
class AppHelper
{
public:
    // Waits up to `rounds` seconds (processing events) for every listed application to end and
    // returns those still running; the caller shows RunningAppsCheck::warningText() for them and
    // ends start-up. Empty when start-up may go on.
    static QStringList checkAndCloseIfAppsRunning(const QStringList& names, int rounds = 20);
    static QStringList checkAndCloseIfAppsRunning(const QStringList& names, int rounds,
                                                  const RunningAppsCheck& check);

    // The console option: every diagnostic line goes to standard error from now on.
    static void WindowsConsole();
};
