#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// The engine's record of one output channel of the running device: where it comes from (device
// channel and optional reference), how it is scaled and offset, and its filter chain settings.
struct MontageChannel
{
    MontageChannel() = default;
    MontageChannel(const QString& name, int channelIndex, int referenceIndex, double lowPass, double highPass,
                   double bandStop, double scale, double visualScale, double offset);

    int channelIndex = -1;   // device channel the output is taken from
    int referenceIndex = -1; // -1: no reference
    double lowPass = 0.0;    // Hz, 0 = off
    int lowPassOrder = 4;
    double highPass = 0.0; // Hz, 0 = off
    int highPassOrder = 4;
    double bandStop = 0.0;       // Hz, 0 = off
    double secondBandStop = 0.0; // Hz, 0 = off
    double scale = 1.0;          // applied to the samples
    double visualScale = 1.0;    // display only
    double offset = 0.0;         // added after scaling
    QString name;

    bool operator==(const MontageChannel& other) const;
};

Q_DECLARE_METATYPE(MontageChannel)
Q_DECLARE_METATYPE(QList<MontageChannel>)

// Registers "MontageChannel" and "QList<MontageChannel>" for queued connections.
void registerMontageChannelMetaTypes();
