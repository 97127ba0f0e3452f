/*
 * Writes and removes an XDG autostart desktop entry for an application. setAutorun builds the
 * entry text through desktopEntry, which escapes each part of the command with execArgument, and
 * writes it with QSaveFile. Disabling only deletes the file, and isInAutorun only checks that the
 * file exists.
 */
#include "infra/platform/autorunhelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QString AutorunHelper::autostartFile(const QString& appName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + appName + QStringLiteral(".desktop");
}

QString AutorunHelper::execArgument(const QString& argument)
{
    // Characters that force quoting; inside the quotes ", `, $ and \ take a backslash. '%' starts
    // a field code and is doubled. The whole value is then a string value, whose own escaping
    // doubles every backslash once more.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted so that it stays a separate, empty argument instead of
    // vanishing.
    bool quote = argument.isEmpty();
    for (const QChar c : argument) {
        if (reserved.contains(c)) {
            quote = true;
            break;
        }
    }
    QString text;
    for (const QChar c : argument) {
        // Backslashes added here are doubled again below: a\b (one backslash) becomes "a\\b"
        // inside the quotes, and the later doubling gives four backslashes.
        if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                      c == QLatin1Char('\\')))
            text += QLatin1Char('\\');
        text += c;
    }
    if (quote)
        text = QLatin1Char('"') + text + QLatin1Char('"');
    // Percent doubling applies whether or not the argument was quoted: 50% becomes 50%%.
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return text;
}

QString AutorunHelper::desktopEntry(const QString& appName, const QString& executable,
                                    const QStringList& arguments)
{
    QStringList command{executable};
    command += arguments;
    QStringList exec;
    for (const QString& part : command) {
        // A line break would end the Exec line, so a command containing one yields no entry at
        // all.
        if (part.contains(QLatin1Char('\n')) || part.contains(QLatin1Char('\r')))
            return QString();
        exec.append(execArgument(part));
    }
    QString name = appName;
    // The name goes in without escaping, so only its line breaks are removed.
    name.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(name, exec.join(QLatin1Char(' ')));
}

bool AutorunHelper::setAutorun(bool enable, const QString& appName, const QString& executable,
                               const QStringList& arguments)
{
    // A slash would place the file outside the autostart folder, and an empty name gives no file
    // name.
    if (appName.isEmpty() || appName.contains(QLatin1Char('/')))
        return false;
    const QString path = autostartFile(appName);
    if (!enable)
        return !QFileInfo::exists(path) || QFile::remove(path);
    const QString entry = desktopEntry(appName, executable, arguments);
    if (entry.isEmpty() || executable.isEmpty())
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile replaces the entry only on commit, so a failed write leaves any earlier entry as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry.toUtf8());
    return file.commit();
}

bool AutorunHelper::setThisAppInAutorunUsingExe(bool enable)
{
    return setAutorun(enable, QCoreApplication::applicationName(), QCoreApplication::applicationFilePath());
}

bool AutorunHelper::isInAutorun(const QString& appName)
{
    return QFileInfo::exists(autostartFile(appName));
}
