/*
 * Gives the single local user a name and a GUID. The constructor takes the name from loginName()
 * and the GUID from the settings. A missing or unparsable GUID is replaced by a fresh one, which
 * is written back when settings exist, and both values are announced once on the diagnostic
 * console. The getters copy the two strings under m_mutex.
 */
#include "infra/account/usermanager.h"

#include "infra/console/globalconsole.h"
#include "infra/settings/talvimarksettings.h"

#include <QUuid>
#include <QtGlobal>

#include <pwd.h>
#include <unistd.h>

UserManager::UserManager(TalvimarkSettings* settings, QObject* parent)
    : QObject(parent), m_userName(loginName())
{
    // A null settings pointer gives an empty GUID, so a new one is made at each start and never
    // stored.
    QString guid = settings ? settings->getUserGuid().trimmed() : QString();
    // A damaged value is replaced rather than carried into every record's log.
    if (QUuid::fromString(guid).isNull()) {
        // The new GUID is stored without braces; a stored value with braces still parses and is
        // kept as it is.
        guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (settings)
            settings->setUserGuid(guid);
    }
    m_guid = guid;
    GlobalConsole::writeLine(QStringLiteral("Local user %1 (%2): accounts, portal synchronisation, record "
                                            "upload, version checks and media downloads are off; this "
                                            "build never contacts the maker's services")
                                 .arg(m_userName, m_guid));
}

UserManager::~UserManager() = default;

QString UserManager::guid() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_guid;
}

QString UserManager::userName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_userName;
}

QJsonArray UserManager::users() const
{
    // Takes no lock itself because currentUser() locks m_mutex, and std::mutex is not recursive.
    return QJsonArray{currentUser()};
}

QJsonObject UserManager::currentUser() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return QJsonObject{{QStringLiteral("guid"), m_guid},
                       {QStringLiteral("name"), m_userName},
                       {QStringLiteral("local"), true},
                       {QStringLiteral("online"), false}};
}

QString UserManager::loginName()
{
    // The password database first: $USER may be missing (services) or stale (su).
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r keeps the entry's strings in this buffer; a failure (a too-small buffer included)
    // or an empty name falls through to the environment variables.
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    for (const char* name : {"USER", "LOGNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("user");
}
