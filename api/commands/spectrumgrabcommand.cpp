/*
 * Builds the answer shared by the spectrum commands. It first runs the grab-mode check and reads
 * the arguments. Then the subclass's readSpectrum fills "spectrum", and the engine's analyser
 * settings are added beside it. Each subclass picks its grab-mode flag in the constructor and
 * supplies its own description of "spectrum", which getReturnsDescriptions merges into the common
 * ones.
 */
#include "spectrumgrabcommand.h"

#include "basegrabdatacommand.h"
#include "grabrequest.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

SpectrumGrabCommand::SpectrumGrabCommand(bool checkGrabMode, TalvimarkModelAccess* model, QObject* parent,
                                         HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, RequiresStartedDevice, parent, category),
      checkGrabModeFlag(checkGrabMode)
{
}

bool SpectrumGrabCommand::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                             QMap<QString, QString>& args)
{
    // The flag given at construction is passed on as it is; LastSpectrum passes false. A failed
    // check returns before the arguments are read.
    if (!BaseGrabDataCommand::checkGrabMode(nodes(), core, checkGrabModeFlag, result))
        return false;
    // The request is only validated here; readSpectrum does not receive it.
    GrabRequest request;
    if (!GrabRequest::read(args, result, request))
        return false;
    result[QStringLiteral("spectrum")] = readSpectrum(core);
    result[QStringLiteral("frequencyStepHz")] = double(core->getSpectrumFrequencyStep());
    result[QStringLiteral("windowSeconds")] = double(core->getSpectrumWindowSeconds());
    result[QStringLiteral("windowStepSeconds")] = double(core->getSpectrumWindowStepSeconds());
    result[QStringLiteral("hanningPercent")] = double(core->getSpectrumHanningPercent());
    // Each float setting is widened to double for QJsonValue.
    result[QStringLiteral("deviceFrequencyHz")] = double(core->getCurrentDeviceFrequency());
    // The answer is complete, so it reports success (it was false in earlier versions).
    return true;
}

QMap<QString, QString> SpectrumGrabCommand::getReturnsDescriptions() const
{
    QMap<QString, QString> returns = createArgs({
        {QStringLiteral("frequencyStepHz"), tr("Spectrum discrete step")},
        {QStringLiteral("windowSeconds"), tr("Data window size")},
        {QStringLiteral("windowStepSeconds"),
         tr("Spectrum calculation step (time diff until next calculation)")},
        {QStringLiteral("hanningPercent"),
         tr("Data grab mode should be enabled via 'EnableDataGrabCommand'")},
        {QStringLiteral("deviceFrequencyHz"), tr("Current device frequency")},
    });
    // The subclass's entries are inserted last, so a key that also appears in the common list
    // takes the subclass's text.
    const QMap<QString, QString> own = spectrumReturnsDescriptions();
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        returns.insert(it.key(), it.value());
    return returns;
}
