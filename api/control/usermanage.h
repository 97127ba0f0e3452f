#pragma once

#include "controlcommand.h"

// The account operations, by "action". This build has one local user and no network, so only
// "list" ("users"), "current" ("currentUser") and "ping" ("response": "pong") succeed; "allow"
// writes "Allow!" with its "value" to the debug output and fails; "login", "autologin",
// "register", "logout", "remove" and "clear" fail with an error. No argument is stored or logged
// (passwords least of all).
class UserManage : public ControlCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Miscellaneous")
public:
    explicit UserManage(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool isSecret() const override;
    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
};
