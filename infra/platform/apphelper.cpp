/*
 * A thin forwarding layer: waiting for running applications goes to
 * RunningAppsCheck::waitUntilGone, and the console switch goes to DiagnosticOutput.
 */
#include "infra/platform/apphelper.h"

#include "infra/platform/diagnosticoutput.h"
#include "infra/platform/runningappscheck.h"

QStringList AppHelper::checkAndCloseIfAppsRunning(const QStringList& names, int rounds)
{
    // The default check lists /proc and processes events between rounds.
    return checkAndCloseIfAppsRunning(names, rounds, RunningAppsCheck());
}

QStringList AppHelper::checkAndCloseIfAppsRunning(const QStringList& names, int rounds,
                                                  const RunningAppsCheck& check)
{
    return check.waitUntilGone(names, rounds);
}

void AppHelper::WindowsConsole()
{
    DiagnosticOutput::install(DiagnosticOutput::Mode::Console, stderr);
}
