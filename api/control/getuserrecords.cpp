/*
 * Lists the current user's records by pairing each ".edf" file in the records folder with its
 * ".log", read through readLog, and keeping only those whose logged GUID equals the user
 * manager's. processCommand calls the static readLog once per ".edf" file, in file-name order, so
 * the answer's array follows that order. A record without a readable log is left out.
 */
#include "getuserrecords.h"

#include "api/talvimarkmodelaccess.h"
#include "infra/account/usermanager.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

GetUserRecords::GetUserRecords(TalvimarkModelAccess* model, QObject* parent) : ControlCommand(model, parent)
{
}

QMap<QString, QString> GetUserRecords::readLog(const QString& path, qint64 maxBytes)
{
    // The contains check keeps the first value of each key, because QMap::insert would overwrite
    // it. A log that cannot be opened gives an empty map.
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray& line : file.read(maxBytes).split('\n')) {
        // A line with fewer than three tab-separated fields is skipped, including a blank line and
        // a line cut by maxBytes before its value. A line cut inside its value keeps the shortened
        // value.
        const QList<QByteArray> parts = line.trimmed().split('\t');
        if (parts.size() < 3)
            continue;
        const QString key = QString::fromUtf8(parts.at(1));
        if (!values.contains(key))
            values.insert(key, QString::fromUtf8(parts.mid(2).join('\t')));
    }
    return values;
}

bool GetUserRecords::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    UserManager* users = model()->userManager();
    if (!users) {
        result[QStringLiteral("error")] = QStringLiteral("No user is known");
        return false;
    }
    const QString guid = users->guid();
    const QDir folder(model()->recordsFolder());
    QJsonArray files;
    for (const QFileInfo& edf : folder.entryInfoList({QStringLiteral("*.edf")}, QDir::Files, QDir::Name)) {
        // completeBaseName drops only the last suffix, so "x.y.edf" pairs with "x.y.log".
        const QString name = edf.completeBaseName();
        const QMap<QString, QString> log = readLog(folder.filePath(name + QStringLiteral(".log")));
        if (log.value(QStringLiteral("GUID")) != guid)
            continue;
        files.append(
            QJsonObject{{QStringLiteral("path"), name},
                        {QStringLiteral("GUID"), guid},
                        {QStringLiteral("Device"), log.value(QStringLiteral("Device"))},
                        {QStringLiteral("Date"), log.value(QStringLiteral("Date"))},
                        {QStringLiteral("Timestamp"), log.value(QStringLiteral("Timestamp"))},
                        {QStringLiteral("User"), log.value(QStringLiteral("User"), users->userName())}});
    }
    result[QStringLiteral("files")] = files;
    return true;
}

QString GetUserRecords::getDescription() const
{
    return tr("Returns user's records");
}

QMap<QString, QString> GetUserRecords::getReturnsDescriptions() const
{
    return createArgs({{QStringLiteral("files"), tr("Array of records files")}});
}
