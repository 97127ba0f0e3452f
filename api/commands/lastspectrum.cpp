/*
 * Returns the engine's most recent spectrum, converted channel by channel by channelWiseToJson.
 * The base class is given false for its grab-mode flag.
 */
#include "lastspectrum.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

LastSpectrum::LastSpectrum(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : SpectrumGrabCommand(false, model, parent, category)
{
}

QJsonValue LastSpectrum::readSpectrum(DeredoCore* core)
{
    return channelWiseToJson(core->getLastSpectrum());
}

QMap<QString, QString> LastSpectrum::spectrumReturnsDescriptions() const
{
    return createArgs({{QStringLiteral("spectrum"), tr("Channel-wise data of spectrum in uV")}});
}

QString LastSpectrum::getDescription() const
{
    return tr("Returns last calculated spectrum in uV");
}
