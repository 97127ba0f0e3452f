/*
 * Answers the account command by dispatching on the "action" argument, lower-cased. "ping", "list"
 * and "current" succeed. "allow", the account actions and any unknown action return false. Only
 * "list" and "current" ask the model's user manager, and they fail with an error when the model
 * returns none.
 */
#include "usermanage.h"

#include "api/talvimarkmodelaccess.h"
#include "infra/account/usermanager.h"

#include <QDebug>

UserManage::UserManage(TalvimarkModelAccess* model, QObject* parent) : ControlCommand(model, parent) {}

bool UserManage::isSecret() const
{
    // Always true, whatever the arguments.
    return true;
}

bool UserManage::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>& args)
{
    // Lower-casing makes "PING" and "ping" the same action. A missing argument becomes an empty
    // string, which ends in the unknown-action error with empty quotes.
    const QString action = args.value(QStringLiteral("action")).toLower();
    if (action == QLatin1String("ping")) {
        result[QStringLiteral("response")] = QStringLiteral("pong");
        return true;
    }
    if (action == QLatin1String("allow")) {
        qDebug() << "Allow!" << args.value(QStringLiteral("value"));
        return false;
    }
    // Built once on first use. These names fail before the user manager is ever asked for.
    static const QStringList accountActions{QStringLiteral("login"),    QStringLiteral("autologin"),
                                            QStringLiteral("register"), QStringLiteral("logout"),
                                            QStringLiteral("remove"),   QStringLiteral("clear")};
    if (accountActions.contains(action)) {
        result[QStringLiteral("error")] =
            QStringLiteral("This build has only the local user: accounts and sign-in are off");
        return false;
    }
    UserManager* users = model()->userManager();
    if (action == QLatin1String("list") || action == QLatin1String("current")) {
        if (!users) {
            result[QStringLiteral("error")] = QStringLiteral("No user is known");
            return false;
        }
        if (action == QLatin1String("list"))
            result[QStringLiteral("users")] = users->users();
        else
            result[QStringLiteral("currentUser")] = users->currentUser();
        return true;
    }
    // The error shows the lower-cased action, so "Foo" gives "Unknown action 'foo'".
    result[QStringLiteral("error")] = QStringLiteral("Unknown action '%1'").arg(action);
    return false;
}
