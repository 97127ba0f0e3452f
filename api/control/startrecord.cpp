#include "startrecord.h"

#include "threadcall.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

#include <QDir>

StartRecord::StartRecord(TalvimarkModelAccess* model, QObject* parent)
    : ControlNodeCommand(model, RequiresStartedDevice, parent)
{
}

QString StartRecord::basePath(const QString& path, const QString& recordsFolder)
{
    if (path.isEmpty())
        return path;
    QString base = path;
    // The engine adds ".edf" itself: "rec.edf" would otherwise become "rec.edf.edf".
    if (base.endsWith(QLatin1String(".edf"), Qt::CaseInsensitive))
        base.chop(4);
    if (QDir::isRelativePath(base))
        base = QDir(recordsFolder).filePath(base);
    return QDir::cleanPath(base);
}

bool StartRecord::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                     QMap<QString, QString>& args)
{
    const QString path = basePath(args.value(QStringLiteral("path")), model()->recordsFolder());
    if (args.contains(QStringLiteral("noinvoke"))) {
        // The caller wants the record running when the answer comes; the start itself still runs
        // in the engine's thread, where the record session lives.
        const auto started = ThreadCall::run<bool>(core, [core, path] {
            core->startRecord(path, true);
            return core->isRecording();
        });
        if (!started) {
            setEngineTimeoutError(result);
            return false;
        }
        return true;
    }
    QMetaObject::invokeMethod(
        core, [core, path] { core->startRecord(path, true); }, Qt::AutoConnection);
    return true;
}

QString StartRecord::getDescription() const
{
    return tr("Starts data recording");
}

QMap<QString, QString> StartRecord::getArgumentDescriptions() const
{
    return createArgs({{QStringLiteral("path"), tr("Filepath of the main .edf file")}});
}
