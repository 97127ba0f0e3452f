/*
 * Writes a file beside the engine's last record from an API request. Both entry points lead into
 * addFile, which checks the extension against RecordFileTypes and takes the bytes from the request
 * body or else from the 'body' argument. It then runs the write on the engine's thread through
 * ThreadCall and turns the outcome into the answer.
 */
#include "addfiletorecord.h"

#include "recordfiletypes.h"
#include "threadcall.h"

#include "core/deredocore.h"

#include <QFileInfo>

AddFileToRecord::AddFileToRecord(TalvimarkModelAccess* model, QObject* parent)
    : ControlNodeCommand(model, RequiresStartedDevice, parent)
{
}

bool AddFileToRecord::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                         QMap<QString, QString>& args)
{
    // Without a request body, the content has to come from the arguments.
    return addFile(core, result, args, nullptr);
}

bool AddFileToRecord::processNodeCommandWithBody(DeredoCore* core, Referrer, QJsonObject& result,
                                                 QMap<QString, QString>& args, QByteArray& body)
{
    return addFile(core, result, args, &body);
}

bool AddFileToRecord::addFile(DeredoCore* core, QJsonObject& result, const QMap<QString, QString>& args,
                              const QByteArray* body)
{
    const auto extension = args.constFind(QStringLiteral("extension"));
    if (extension == args.constEnd() || extension.value().isEmpty()) {
        result[QStringLiteral("error")] = QStringLiteral("Provide file 'extension' argument");
        return false;
    }
    const QString ext = extension.value();
    if (!RecordFileTypes::isAddable(ext)) {
        result[QStringLiteral("error")] =
            QStringLiteral("Extension '%1' is not allowed; use one of: %2")
                .arg(ext, RecordFileTypes::addedExtensions().join(QStringLiteral(", ")));
        return false;
    }
    QByteArray bytes;
    // When a request body is present, the 'body' and 'format' arguments are ignored.
    if (body) {
        bytes = *body;
    } else {
        const auto text = args.constFind(QStringLiteral("body"));
        if (text == args.constEnd()) {
            result[QStringLiteral("error")] = QStringLiteral("Provide file body in 'body' argument");
            return false;
        }
        // The match is exact, so 'Base64' is stored as plain text. Example: body=aGk= with
        // format=base64 stores the two bytes "hi"; without format it stores the four characters as
        // typed.
        if (args.value(QStringLiteral("format")) == QLatin1String("base64")) {
            // AbortOnBase64DecodingErrors makes a stray character fail the request instead of
            // being skipped.
            const auto decoded = QByteArray::fromBase64Encoding(text.value().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                result[QStringLiteral("error")] = QStringLiteral("The 'body' is not valid Base64");
                return false;
            }
            bytes = *decoded;
        } else {
            bytes = text.value().toUtf8();
        }
    }
    // ext and bytes are captured by value because the lambda runs on the engine's thread. An empty
    // result means the engine did not run it in time.
    const auto added = ThreadCall::run<bool>(core, [core, ext, bytes] {
        // A link in the record's folder must not carry the write elsewhere.
        const QString base = core->lastRecordFileName();
        if (base.isEmpty() || QFileInfo(base + QLatin1Char('.') + ext).isSymLink())
            return false;
        return core->addFileToRecord(ext, bytes);
    });
    if (!added) {
        setEngineTimeoutError(result);
        return false;
    }
    // The lambda returns false when there is no last record name, when a symbolic link is in the
    // way, or when addFileToRecord refuses.
    if (!*added)
        result[QStringLiteral("error")] = QStringLiteral("No record to add the file to");
    return *added;
}
