/*
 * Defines the channel record's constructor, its field-by-field equality, and the registration of
 * the record and its list with Qt's meta-type system.
 */
#include "dsp/montagechannel.h"

MontageChannel::MontageChannel(const QString& n, int channel, int reference, double lp, double hp, double bs,
                               double sc, double visual, double off)
    : channelIndex(channel), referenceIndex(reference), lowPass(lp), highPass(hp), bandStop(bs), scale(sc),
      visualScale(visual), offset(off), name(n)
{
}

bool MontageChannel::operator==(const MontageChannel& o) const
{
    // Every field counts, including the orders and the second band stop. The doubles are compared
    // exactly, so 50.0 and 50.000001 differ.
    return channelIndex == o.channelIndex && referenceIndex == o.referenceIndex && lowPass == o.lowPass &&
           lowPassOrder == o.lowPassOrder && highPass == o.highPass && highPassOrder == o.highPassOrder &&
           bandStop == o.bandStop && secondBandStop == o.secondBandStop && scale == o.scale &&
           visualScale == o.visualScale && offset == o.offset && name == o.name;
}

void registerMontageChannelMetaTypes()
{
    qRegisterMetaType<MontageChannel>("MontageChannel");
    qRegisterMetaType<QList<MontageChannel>>("QList<MontageChannel>");
}
