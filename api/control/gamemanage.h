#pragma once

#include "controlcommand.h"

// Add-on content (games) in the local games folder, by "action":
//  - "list": the folders of the games folder with their "name" and "version" (the first line of
//    "resources/version.txt");
//  - "serverlist", "update": refused, since this build contacts no remote content service;
//  - a request body (HTTP POST) with "game": the Base64-decoded body is written to the path
//    "game" names inside the games folder (plain names separated by "/", nothing outside).
class GameManage : public ControlCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Miscellaneous")
public:
    explicit GameManage(TalvimarkModelAccess* model, QObject* parent = nullptr);

    // Where the games are; by default "games" in the application's web folder. Set at start-up.
    void setGamesFolder(const QString& folder) { m_folder = folder; }
    QString gamesFolder() const { return m_folder; }

    bool isSecret() const override;
    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    bool processCommandWithBody(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args,
                                QByteArray& body) override;

private:
    bool list(QJsonObject& result) const;
    bool writeGame(QJsonObject& result, const QString& game, const QByteArray& body) const;

    QString m_folder;
};
