/*
 * Reads the engine's spectrum history through getSpectrumData, the non-grab read, and shapes it as
 * an array of timestamped frames. Each frame is an object with t and d, where d is the
 * channel-wise data converted by the base's channelWiseToJson.
 */
#include "getspectrum.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

#include <QJsonArray>

GetSpectrum::GetSpectrum(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : SpectrumGrabCommand(true, model, parent, category)
{
}

// Frames keep the order getSpectrumData returns; an empty history gives an empty array, not an
// error.
QJsonValue GetSpectrum::readSpectrum(DeredoCore* core)
{
    QJsonArray frames;
    for (const TimestampedData& frame : core->getSpectrumData())
        frames.append(QJsonObject{{QStringLiteral("t"), frame.time},
                                  {QStringLiteral("d"), channelWiseToJson(frame.data)}});
    return frames;
}

QMap<QString, QString> GetSpectrum::spectrumReturnsDescriptions() const
{
    return createArgs({{QStringLiteral("spectrum"),
                        tr("Array of { t: timestamp, d: data } of channel-wise spectrum in uV")}});
}

QString GetSpectrum::getDescription() const
{
    return tr("Returns spectrum history not older than 'StorageTime' seconds.");
}
