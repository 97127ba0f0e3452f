/*
 * Takes the collected spectrum frames through grabSpectrumData and shapes them exactly as
 * GetSpectrum does, an array of objects with t and d. Only the engine call and the description
 * differ between the two.
 */
#include "grabspectrum.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

#include <QJsonArray>

GrabSpectrum::GrabSpectrum(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : SpectrumGrabCommand(true, model, parent, category)
{
}

// An empty grab yields an empty array, not an error, and the frames keep the order the engine
// hands them over.
QJsonValue GrabSpectrum::readSpectrum(DeredoCore* core)
{
    QJsonArray frames;
    for (const TimestampedData& frame : core->grabSpectrumData())
        frames.append(QJsonObject{{QStringLiteral("t"), frame.time},
                                  {QStringLiteral("d"), channelWiseToJson(frame.data)}});
    return frames;
}

QMap<QString, QString> GrabSpectrum::spectrumReturnsDescriptions() const
{
    return createArgs({{QStringLiteral("spectrum"),
                        tr("Array of { t: timestamp, d: data } of channel-wise spectrum in uV")}});
}

QString GrabSpectrum::getDescription() const
{
    return tr("Returns spectrum history and clears the buffer. The buffer contains data not older than "
              "'StorageTime' seconds.");
}
