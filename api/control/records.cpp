/*
 * Serves the records folder through one command. processCommand normalises the action and sends
 * "files" to listRecords and "get", "delete" and "set" to actOnFiles. listRecords groups the
 * folder's files with RecordFileTypes::split. actOnFiles first checks the record name, the
 * extensions and any payload and resolves every target through ContainedPath, and only then acts
 * on each file, collecting one outcome per file. Both read the folder from the model on each call.
 */
#include "records.h"

#include "containedpath.h"
#include "recordfiletypes.h"

#include "api/talvimarkmodelaccess.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSaveFile>

Records::Records(TalvimarkModelAccess* model, QObject* parent) : ControlCommand(model, parent) {}

bool Records::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>& args)
{
    // Actions are compared in lower case, and a missing action lists the records. "remove" becomes
    // "delete" before routing.
    QString action = args.value(QStringLiteral("action"), QStringLiteral("files")).toLower();
    if (action == QLatin1String("remove"))
        action = QStringLiteral("delete");
    if (action == QLatin1String("files"))
        return listRecords(result);
    if (action == QLatin1String("get") || action == QLatin1String("delete") || action == QLatin1String("set"))
        return actOnFiles(action, result, args);
    result[QStringLiteral("error")] =
        QStringLiteral("Unknown action '%1': use 'files', 'get', 'delete' or 'set'").arg(action);
    return false;
}

bool Records::listRecords(QJsonObject& result) const
{
    QMap<QString, QStringList> records; // name -> extensions, both sorted
    const QDir folder(model()->recordsFolder());
    // Files come sorted by name, so each record's extensions are listed in file-name order:
    // "x.edf" before "x.log".
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files, QDir::Name)) {
        QString base, ext;
        if (RecordFileTypes::split(info.fileName(), &base, &ext))
            records[base].append(ext);
    }
    QJsonArray list;
    for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
        // Added files belong to a record: alone, "notes.txt" is no record.
        bool own = false;
        for (const QString& ext : it.value())
            own = own || RecordFileTypes::recordExtensions().contains(ext.toLower());
        if (!own)
            continue;
        list.append(QJsonObject{{QStringLiteral("path"), it.key()},
                                {QStringLiteral("files"), QJsonArray::fromStringList(it.value())}});
    }
    result[QStringLiteral("files")] = list;
    return true;
}

bool Records::actOnFiles(const QString& action, QJsonObject& result, const QMap<QString, QString>& args) const
{
    const QString name = args.value(QStringLiteral("path"));
    // An empty path fails without an error text.
    if (name.isEmpty())
        return false;
    if (!ContainedPath::isPlainName(name)) {
        result[QStringLiteral("error")] =
            QStringLiteral("'path' must be the name of a record in the records folder, not a path: '%1'")
                .arg(name);
        return false;
    }
    // "extensions" wins over "extension", which is read only when the list is empty. Empty pieces,
    // as in "edf;;log", are dropped.
    QStringList extensions =
        args.value(QStringLiteral("extensions")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (extensions.isEmpty() && !args.value(QStringLiteral("extension")).isEmpty())
        extensions << args.value(QStringLiteral("extension"));
    if (extensions.isEmpty()) {
        result[QStringLiteral("error")] = QStringLiteral("Provide 'extension' or 'extensions'");
        return false;
    }
    QByteArray data;
    if (action == QLatin1String("set")) {
        // "data" wins when both payloads are given and is written as UTF-8 bytes. "data64"
        // decoding fails on any invalid character instead of skipping it.
        if (args.contains(QStringLiteral("data"))) {
            data = args.value(QStringLiteral("data")).toUtf8();
        } else if (args.contains(QStringLiteral("data64"))) {
            const auto decoded = QByteArray::fromBase64Encoding(
                args.value(QStringLiteral("data64")).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                result[QStringLiteral("error")] = QStringLiteral("'data64' is not valid Base64");
                return false;
            }
            data = *decoded;
        } else {
            result[QStringLiteral("error")] = QStringLiteral("Provide 'data' or 'data64'");
            return false;
        }
    }
    // Every name is checked before any file is touched: a refused one changes nothing.
    QStringList paths;
    for (const QString& ext : qAsConst(extensions)) {
        QString error;
        const QString path =
            RecordFileTypes::isKnown(ext) && ContainedPath::isPlainName(ext)
                ? ContainedPath::resolve(model()->recordsFolder(), name + QLatin1Char('.') + ext, &error)
                : QString();
        if (path.isEmpty()) {
            result[QStringLiteral("error")] =
                error.isEmpty() ? QStringLiteral("Extension '%1' is not a record file type").arg(ext) : error;
            return false;
        }
        paths << path;
    }
    QJsonObject files;
    QStringList errors;
    for (int i = 0; i < paths.size(); ++i) {
        // paths and extensions share indices, because the checking loop appended one path per
        // extension or returned.
        const QString& ext = extensions.at(i);
        const QString fileName = name + QLatin1Char('.') + ext;
        if (action == QLatin1String("get")) {
            QFile file(paths.at(i));
            if (!file.open(QIODevice::ReadOnly)) {
                errors << QStringLiteral("Unable to open file ") + fileName;
                continue;
            }
            // Each readable file is returned Base64-encoded under its extension. An unreadable one
            // only adds an error and has no entry.
            files[ext] = QString::fromLatin1(file.readAll().toBase64());
        } else if (action == QLatin1String("delete")) {
            const bool removed = QFile::remove(paths.at(i));
            files[ext] = removed;
            if (!removed)
                errors << QStringLiteral("Unable to delete file ") + fileName;
        } else {
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed or short write leaves the old file unchanged. The same data goes to every
            // listed extension.
            QSaveFile file(paths.at(i));
            const bool written =
                file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
            files[ext] = written;
            if (written)
                qDebug() << "File written" << paths.at(i);
            else
                errors << QStringLiteral("Unable to write file ") + fileName;
        }
    }
    result[QStringLiteral("files")] = files;
    // When some files fail, the per-file outcomes are still returned in "files", next to the
    // joined errors, and the command returns false.
    if (!errors.isEmpty()) {
        result[QStringLiteral("error")] = errors.join(QStringLiteral("; "));
        return false;
    }
    return true;
}

QString Records::getDescription() const
{
    return tr("Returns records");
}

QMap<QString, QString> Records::getReturnsDescriptions() const
{
    return createArgs({{QStringLiteral("files"), tr("Array of records files")}});
}
