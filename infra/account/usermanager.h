#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <mutex>

class TalvimarkSettings;

// The user of this installation. There is one local user: the operating-system login name and a
// GUID generated on the first start and kept in the settings ("UserGuid"), so that records can be
// told apart by installation without any account.
//
// This build never contacts the maker's services: there is no sign-in, no portal synchronisation
// and no upload, so isOnline() is always false. The constructor says so once on the diagnostic
// console.
//
// Threads: created in the main thread; the getters may be called from any thread (the command
// server reads them from its HTTP threads).
class UserManager : public QObject
{
    Q_OBJECT
public:
    explicit UserManager(TalvimarkSettings* settings, QObject* parent = nullptr);
    ~UserManager() override;

    QString guid() const;
    // The operating-system login name ("user" when the system does not say).
    QString userName() const;
    // The known users: the local one.
    QJsonArray users() const;
    // {"guid", "name", "local": true, "online": false}.
    QJsonObject currentUser() const;
    bool isOnline() const { return false; }

    static QString loginName();

private:
    mutable std::mutex m_mutex;
    QString m_guid;
    QString m_userName;
};
