#pragma once

#include <QStringList>

// The application's folders. The documents folder (~/Documents/<app>/) holds records and, in
// older versions, held the settings; the data folder (~/.local/share/<app>/, following the XDG
// variables) holds "Settings.xml", "VirtualDevices.xml" and the unpacked web interface ("http").
// Every folder path ends in "/".
class AppFolders
{
public:
    struct Migration
    {
        QStringList moved;  // file names now in the data folder
        QStringList failed; // file names left where they were (nothing is lost)
        bool removedOldWebFolder = false;
    };

    // From QStandardPaths; the data folder depends on the application (and organisation) name.
    static AppFolders standard(const QString& appName);

    AppFolders(const QString& documentsFolder, const QString& dataFolder);

    QString documentsFolder() const { return m_documents; }
    QString dataFolder() const { return m_data; }
    QString webFolder() const { return m_data + QStringLiteral("http"); }
    QString settingsFile() const { return m_data + QStringLiteral("Settings.xml"); }

    bool create() const;
    // Moves the settings files of the old layout from the documents folder to the data folder
    // (never over a file already there) and removes the old unpacked web folder. Nothing happens
    // when both folders are the same.
    Migration migrate() const;

private:
    QString m_documents;
    QString m_data;
};
