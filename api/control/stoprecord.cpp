#include "stoprecord.h"

#include "threadcall.h"

#include "core/deredocore.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

StopRecord::StopRecord(TalvimarkModelAccess* model, QObject* parent)
    : ControlNodeCommand(model, RequiresStartedDevice, parent)
{
}

bool StopRecord::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    if (!core->isRecording()) {
        result[QStringLiteral("error")] = QStringLiteral("Record has not been started");
        return false;
    }
    qDebug() << "STOP ON WEB COMMAND";
    // The files are complete once stopRecord has returned in the engine's thread.
    const auto paths = ThreadCall::run<QStringList>(core, [core] {
        // Strings of this request's own: the engine's list also goes to the window in a queued
        // signal, whose copy Qt frees inside its own library, where ThreadSanitizer cannot see the
        // reference count that orders that free against ours.
        QStringList own;
        for (const QString& path : core->stopRecord())
            own.append(QString(path.constData(), path.size()));
        return own;
    });
    if (!paths) {
        setEngineTimeoutError(result);
        return false;
    }
    if (paths->isEmpty()) { // the record ended on its own between the check and the stop
        result[QStringLiteral("error")] = QStringLiteral("Record has not been started");
        return false;
    }
    QJsonArray files;
    QString errors;
    for (const QString& path : *paths) {
        QFile file(path);
        const QString name = QFileInfo(path).fileName();
        if (!file.open(QIODevice::ReadOnly)) {
            errors += QStringLiteral("Failed to open ") + name + QStringLiteral(" file!");
            continue;
        }
        const QByteArray data = file.readAll();
        if (data.size() != file.size()) {
            errors += name + QStringLiteral(" could not be read. ");
            continue;
        }
        files.append(QJsonObject{{QStringLiteral("type"), QFileInfo(path).suffix()},
                                 {QStringLiteral("data"), QString::fromLatin1(data.toBase64())}});
    }
    result[QStringLiteral("files")] = files;
    // The name up to its record extension: "2024.03.05-14.07.09.042" of "….042.edf".
    result[QStringLiteral("baseName")] = QFileInfo(paths->first()).completeBaseName();
    if (!errors.isEmpty()) {
        result[QStringLiteral("error")] = errors;
        return false;
    }
    return true;
}

QMap<QString, QString> StopRecord::getReturnsDescriptions() const
{
    return createArgs({{QStringLiteral("files"), tr("An array of recorded files [{'type': 'edf', 'data': "
                                                    "'BINARY_IN_BASE64'}]")},
                       {QStringLiteral("baseName"), tr("File basename")}});
}
