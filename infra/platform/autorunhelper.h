#pragma once

#include <QStringList>

// Starting with the desktop session: an XDG autostart entry (~/.config/autostart/<app>.desktop,
// following $XDG_CONFIG_HOME) written or removed by the "start with the system" setting.
class AutorunHelper
{
public:
    // Registers or removes this executable (QCoreApplication::applicationFilePath()) under the
    // application's name. False when the entry could not be written or removed.
    static bool setThisAppInAutorunUsingExe(bool enable);

    static bool setAutorun(bool enable, const QString& appName, const QString& executable,
                           const QStringList& arguments = QStringList());
    static bool isInAutorun(const QString& appName);
    static QString autostartFile(const QString& appName);

    // The entry's text; empty when the command cannot be expressed (a line break in it).
    static QString desktopEntry(const QString& appName, const QString& executable,
                                const QStringList& arguments);
    // One argument of the Exec key, quoted and escaped as the desktop entry format requires.
    static QString execArgument(const QString& argument);
};
