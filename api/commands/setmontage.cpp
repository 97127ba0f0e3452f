/*
 * Renames the channels of the running engine's montage from a comma-separated "channelnames" list.
 * The recording check, the argument check and the length check all run in the caller's thread.
 * Only the rename is posted to the engine's thread, so the success answer comes before the rename
 * is applied.
 */
#include "setmontage.h"

#include "commandarguments.h"
#include "enginetask.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

SetMontage::SetMontage(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, RequiresStartedDevice, parent, category)
{
}

bool SetMontage::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                    QMap<QString, QString>& args)
{
    if (core->isRecording()) {
        result[QStringLiteral("error")] = QStringLiteral("Cannot change montage while recording is on");
        return false;
    }
    QString text;
    if (!CommandArguments::required(*this, QStringLiteral("channelnames"), args, result, text))
        return false;
    // split keeps empty parts. "Fz,,Cz" gives three names, the middle one empty, and a trailing
    // comma adds an empty last name.
    const QStringList names = text.split(QLatin1Char(','));
    // The engine renames only a list of the montage's length; anything else would leave the
    // montage unchanged while the answer said it had changed.
    const int channels = core->getCurrentMontage().size();
    // For a 4-channel montage, "a,b,c" fails with "Provide 4 channel names separated by ',', 3
    // given".
    if (names.size() != channels) {
        result[QStringLiteral("error")] =
            QStringLiteral("Provide %1 channel names separated by ',', %2 given")
                .arg(channels)
                .arg(names.size());
        return false;
    }
    // The names are copied into the lambda, so they outlive this call.
    EngineTask::post(core, [names](DeredoCore* engine) { engine->setMontageChannelNames(names); });
    return true;
}

QMap<QString, QString> SetMontage::getArgumentDescriptions() const
{
    return createArgs({
        {QStringLiteral("channelnames"), tr("Array of channels names")},
    });
}
