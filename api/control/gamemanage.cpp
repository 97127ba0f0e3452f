/*
 * Manages add-on games in a local folder. processCommand handles actions without content, and
 * processCommandWithBody routes a "game" upload to writeGame. list and writeGame both go through
 * ContainedPath, so reads and writes stay inside m_folder.
 */
#include "gamemanage.h"

#include "containedpath.h"

#include "infra/platform/appfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>

GameManage::GameManage(TalvimarkModelAccess* model, QObject* parent)
    : ControlCommand(model, parent),
      m_folder(AppFolders::standard(QCoreApplication::applicationName()).webFolder() +
               QStringLiteral("/games/"))
{
}

bool GameManage::isSecret() const
{
    return true;
}

bool GameManage::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>& args)
{
    // Lowercased, so "LIST" works. A missing action becomes "" and falls through to the
    // unknown-action error.
    const QString action = args.value(QStringLiteral("action")).toLower();
    if (action == QLatin1String("list"))
        return list(result);
    if (action == QLatin1String("serverlist") || action == QLatin1String("update")) {
        result[QStringLiteral("error")] = QStringLiteral("This build contacts no remote content service");
        return false;
    }
    // A "game" argument without a body cannot be written, so the caller is told to send the
    // content as the body.
    if (args.contains(QStringLiteral("game"))) {
        result[QStringLiteral("error")] = QStringLiteral("Send the game's content as the request body");
        return false;
    }
    result[QStringLiteral("error")] = QStringLiteral("Unknown action '%1': use 'list'").arg(action);
    return false;
}

bool GameManage::processCommandWithBody(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args,
                                        QByteArray& body)
{
    const auto game = args.constFind(QStringLiteral("game"));
    // Without "game", the body is ignored and the request is handled as if it had none.
    if (game == args.constEnd())
        return processCommand(referrer, result, args);
    return writeGame(result, game.value(), body);
}

bool GameManage::list(QJsonObject& result) const
{
    QJsonArray games;
    const QDir folder(m_folder);
    // Only subfolders are listed, sorted by name. If the folder does not exist, the list is empty
    // and the answer is still true.
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QString version;
        // A version file that links outside the games folder is not read.
        const QString path =
            ContainedPath::resolve(m_folder, name + QStringLiteral("/resources/version.txt"));
        QFile file(path);
        if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
            version = QString::fromUtf8(file.readLine(256)).trimmed();
        games.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("version"), version}});
    }
    result[QStringLiteral("games")] = games;
    return true;
}

bool GameManage::writeGame(QJsonObject& result, const QString& game, const QByteArray& body) const
{
    const auto decoded =
        QByteArray::fromBase64Encoding(body.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        result[QStringLiteral("error")] = QStringLiteral("The body is not valid Base64");
        return false;
    }
    if (!QDir().mkpath(m_folder)) {
        result[QStringLiteral("error")] = QStringLiteral("Unable to create the games folder");
        return false;
    }
    QString error;
    QString path = ContainedPath::resolve(m_folder, game, &error);
    if (!path.isEmpty()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The first resolve stops checking at the first missing part; once mkpath has created
        // those folders, the second pass checks every part down to the file.
        path = ContainedPath::resolve(m_folder, game, &error); // the folders made are ours
    }
    if (path.isEmpty()) {
        result[QStringLiteral("error")] = error;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves any earlier file unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(decoded.decoded) != decoded.decoded.size() ||
        !file.commit()) {
        result[QStringLiteral("error")] = QStringLiteral("Unable to write ") + game;
        return false;
    }
    return true;
}
