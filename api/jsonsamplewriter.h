#pragma once

#include <QByteArray>
#include <QVector>

// Writes channel-wise samples straight to compact JSON text, byte for byte what QJsonDocument
// writes for the same samples put through BaseDeredoCoreNodeCommand::channelWiseToJson: each
// sample cut (not rounded) to two decimals in single precision, whole values without a fraction,
// NaN and infinity as null.
//
// Ten seconds of a headset are tens of thousands of numbers; building them as QJsonArray values
// and serialising those cost milliseconds per request, which capped how often a client could poll.
// Here a sample is a few integer divisions.
class JsonSampleWriter
{
public:
    // Appends [[a,b,...],[...],...] to out.
    static void appendChannelWise(QByteArray& out, const QVector<QVector<float>>& channelWise);
    // Appends one sample's number (or null).
    static void appendSample(QByteArray& out, float sample);

    // The longest text of a sample short of the rare ones beyond ±21474836.47: "-21474836.48".
    static constexpr int maxSampleLength = 12;

private:
    // Writes the sample at `to` (room for maxSampleLength characters) and returns the end, or null
    // when the sample is beyond the 32-bit range of hundredths and needs the general formatter.
    static char* writeFast(char* to, float sample);
    static void appendGeneral(QByteArray& out, float sample);
};
