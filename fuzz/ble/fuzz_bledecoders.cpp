// Feeds arbitrary bytes to the headset decoder (as a stream of packets of any length), the belt
// decoder, the calibration parser and the EMG, motion and impedance parsers, and checks that each
// result has the shape it promises.
#include "devices/ble/protocol/cinchwavecalibration.h"
#include "devices/ble/protocol/cinchwavepacketdecoder.h"
#include "devices/ble/protocol/cinchwavesensorparser.h"
#include "devices/ble/protocol/talvimarkdatagrabber.h"
#include "fuzz/fuzzaccepted.h"

#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkBlock(const QVector<QVector<float>>& block, int channels, int samples)
{
    check(block.size() == channels);
    for (const auto& channel : block)
        check(channel.size() == samples);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (qInstallMessageHandler(quiet), true);
    (void)installed;
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));

    // Headset: the input is cut into packets whose lengths it chooses, so that mostly-valid
    // 20-byte packets with arbitrary counters are common.
    static const int headsetChannels[] = {1, 2, 4, 6, 8, 3, 0, 16};
    const int hc = headsetChannels[selector & 7];
    const bool format18 = selector & 0x80;
    TalvimarkDataGrabber grabber(hc, format18 ? TalvimarkFrameFormat18 : TalvimarkFrameFormat0);
    int lostBefore = 0;
    bool accepted = false;
    for (int pos = 0; pos < bytes.size();) {
        const uint8_t lengthByte = uint8_t(bytes[pos]);
        const int length = lengthByte < 200 ? 20 : lengthByte - 200 + (lengthByte & 1 ? 0 : 21);
        const QByteArray packet = bytes.mid(pos + 1, length);
        pos += 1 + length;
        int lost = 0;
        const auto block = grabber.addData(packet, &lost);
        check(grabber.lostPackets() >= lostBefore);
        lostBefore = grabber.lostPackets();
        if (block.isEmpty())
            continue;
        accepted = true;
        if (format18)
            checkBlock(block, 6, 1);
        else
            checkBlock(block, hc, TalvimarkDataGrabber::samplesPerFrame(hc));
    }

    // Belt: every model, with and without a calibration taken from the same bytes.
    static const int beltChannels[] = {1, 16, 21, 2, 32, 0, 40, 8};
    const int bc = beltChannels[(selector >> 3) & 7];
    CinchwavePacketDecoder decoder(bc);
    const auto block = decoder.decode(bytes);
    accepted = accepted || !block.isEmpty();
    if (bc >= 1 && bc <= CinchwavePacketDecoder::MaxChannels && bytes.size() < decoder.minimumPacketSize())
        check(block.isEmpty()); // too short for the first full set: dropped
    else if (bc >= 1 && bc <= CinchwavePacketDecoder::MaxChannels)
        checkBlock(block, bc, bc <= 16 || bc == 1 ? 4 : 3);
    else
        check(block.isEmpty() || bc > CinchwavePacketDecoder::MaxChannels);
    for (int layout : {16, 21}) {
        const auto calibration = CinchwaveCalibration::parse(bytes, layout);
        if (!calibration)
            continue;
        accepted = true;
        check(calibration->gain.size() == layout && calibration->offset.size() == layout);
        for (double g : calibration->gain)
            check(std::isfinite(g));
        decoder.setCalibration(*calibration);
        decoder.decode(bytes);
    }

    const auto emg = CinchwaveSensorParser::parseEmg(bytes);
    if (bytes.size() >= 31)
        checkBlock(emg, 1, CinchwaveSensorParser::EmgSamples);
    else
        check(emg.isEmpty());
    const auto motion = CinchwaveSensorParser::parseMotion(bytes);
    checkBlock(motion, 3, bytes.size() >= 11 ? CinchwaveSensorParser::MotionSets : 0);
    const QList<double> impedance = CinchwaveSensorParser::parseImpedance(bytes);
    check(impedance.size() == (bytes.size() == 64 ? 16 : 0));
    if (accepted)
        fuzz::noteAccepted();
    return 0;
}
