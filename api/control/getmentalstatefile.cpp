/*
 * Returns one mental state's training file, reusing BaseMentalStateRecord::stateIndex for the
 * index. The portal reads the bytes. The referrer and the "base64" argument decide whether the
 * content goes back as Base64 text under "file" or under "asfile" for the HTTP layer to decode
 * into a download.
 */
#include "getmentalstatefile.h"

#include "basementalstaterecord.h"

#include "api/talvimarkmodelaccess.h"
#include "core/recognition/portal.h"

#include <QFileInfo>

GetMentalStateFile::GetMentalStateFile(TalvimarkModelAccess* model, QObject* parent)
    : ControlNodeCommand(model, 0, parent)
{
}

bool GetMentalStateFile::processNodeCommand(DeredoCore*, Referrer referrer, QJsonObject& result,
                                            QMap<QString, QString>& args)
{
    const Portal* portal = model()->portal(nodeIndex(args));
    if (!portal)
        return false;
    const int index = BaseMentalStateRecord::stateIndex(args, portal->maxStates(), result);
    if (index < 1)
        return false;
    QByteArray data;
    QString error;
    if (!portal->readStateFile(index, &data, &error)) {
        // The portal's own reason is passed through unchanged.
        result[QStringLiteral("error")] = error;
        return false;
    }
    // The state files are named by their index ("1.edf"), so the download's name is plain
    // digits and needs no quoting in the Content-Disposition header.
    const QString name = QFileInfo(portal->stateFilePath(index)).completeBaseName();
    QString key = QStringLiteral("base64");
    // WebSocket answers are always Base64. Over HTTP, Base64 is used only when
    // argumentCaseInsensitive returns a non-empty value.
    const bool base64 = referrer == ReferrerWebSocket || !argumentCaseInsensitive(args, key).isEmpty();
    if (base64) {
        result[QStringLiteral("file")] = QString::fromLatin1(data.toBase64());
        result[QStringLiteral("filename")] = name + QStringLiteral(".edf.b64");
    } else {
        // JSON can carry only text, so the bytes still travel as Base64; decodeBase64 tells the
        // HTTP layer to send them decoded.
        result[QStringLiteral("asfile")] = QString::fromLatin1(data.toBase64());
        // Example: index 2 over HTTP gives "2.edf", while the same request over WebSocket gives
        // "2.edf.b64".
        result[QStringLiteral("filename")] = name + QStringLiteral(".edf");
        result[QStringLiteral("decodeBase64")] = true;
    }
    return true;
}

QString GetMentalStateFile::getDescription() const
{
    return tr("Returns a mental state file as is (HTTP only) or encoded in base64 (for WebSockets or if "
              "argument 'base64=true' is provided)");
}

QMap<QString, QString> GetMentalStateFile::getArgumentDescriptions() const
{
    return createArgs({{QStringLiteral("index"), tr("Index of state")},
                       {QStringLiteral("base64"), tr("[Optional] Returns encoded in base64 format (HTTP and "
                                                     "WebSockets), otherwise as a file (HTTP only)")}});
}
