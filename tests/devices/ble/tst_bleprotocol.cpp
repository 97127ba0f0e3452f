// Decoders of the headset and belt notifications against packets built byte by byte here.
#include "devices/ble/protocol/cinchwavecalibration.h"
#include "devices/ble/protocol/cinchwavepacketdecoder.h"
#include "devices/ble/protocol/cinchwavesensorparser.h"
#include "devices/ble/protocol/packetgapcounter.h"
#include "devices/ble/protocol/talvimarkdatagrabber.h"

#include <QtTest>

#include <cstring>

namespace {
// Headset scale of 3125/65536 µV per count: the most negative 24-bit count, -8388608, maps to
// exactly -400000 µV, since 8388608 / 65536 = 128 and 128 × 3125 = 400000.
constexpr double HeadsetUvPerCount = 3125.0 / 65536.0; // 0.0476837158203125
// Belt scale, used to turn every expected belt count into microvolts before comparing with decoder
// output.
constexpr double BeltUvPerCount = 0.0242076659560245;

// Appends the low 24 bits of value most significant byte first, in two's complement, so -7 becomes
// FF FF F9.
void put24(QByteArray& out, int value)
{
    // Masking to 24 bits wraps negatives into three-byte two's complement; any bits above bit 23
    // are dropped, so values outside -8388608..8388607 are truncated.
    const uint32_t u = uint32_t(value) & 0xFFFFFF;
    out.append(char(u >> 16)).append(char(u >> 8)).append(char(u));
}

// A 20-byte headset packet: counter, unused byte, six 24-bit values.
QByteArray headsetPacket(int counter, const QVector<int>& six)
{
    QByteArray p;
    // Byte 0 is the counter, and only its low 8 bits survive the char conversion; byte 1 is a
    // fixed filler between the counter and the samples.
    p.append(char(counter)).append(char(0x55));
    for (int k = 0; k < 6; ++k)
        put24(p, six.value(k));
    return p;
}

// Four packets carrying values v = 0..23 as counts (v + 1) * 1000 - 12000 (signed on purpose).
QList<QByteArray> headsetFrame(int firstCounter)
{
    QList<QByteArray> packets;
    // Value index v = 6p + k. For example p = 1, k = 2 gives v = 8 and count 9 × 1000 - 12000 =
    // -3000, so the counts run from -11000 to 12000.
    for (int p = 0; p < 4; ++p) {
        QVector<int> six;
        for (int k = 0; k < 6; ++k)
            six << ((6 * p + k + 1) * 1000 - 12000);
        // The counter is masked to 8 bits, so a frame started at 252 runs 252..255 and one started
        // at 254 would wrap to 0.
        packets << headsetPacket((firstCounter + p) & 0xFF, six);
    }
    return packets;
}

// Expected microvolts for frame value index v, built from the same count formula as headsetFrame;
// the float cast matches the grabber's float samples.
float frameValue(int v)
{
    return float(((v + 1) * 1000 - 12000) * HeadsetUvPerCount);
}

// Relative tolerance for |b| above 1 and absolute below it: with tol 1e-6 and b = 400000, the
// allowed error is 0.4.
bool near(double a, double b, double tol = 1e-3)
{
    return std::fabs(a - b) <= tol * qMax(1.0, std::fabs(b));
}
} // namespace

// Qt Test runs these private slots in declaration order, and each slot ending in _data supplies
// the table rows for the slot of the same name.
class TstBleProtocol : public QObject
{
    Q_OBJECT
private slots:
    void headsetScaling_data();
    void headsetScaling();
    void headsetSlotTables_data();
    void headsetSlotTables();
    void headsetResynchronisation();
    void headsetCounterWrap();
    void headsetWholeFrameLost();
    void headsetFormat18Gaps();
    void headsetWrongLengthIgnored();
    void packetGapCounter_data();
    void packetGapCounter();

    void read3BytesToInt();
    void beltCodedSets();
    void beltBytesBeyondEnd();
    void beltCalibrationApplied_data();
    void beltCalibrationApplied();
    void beltCalibrationRejected();
    void beltCalibrationAbsurdVoltage_data();
    void beltCalibrationAbsurdVoltage();
    void beltA1Rereferencing();
    void beltOneChannelModel();

    void emgParser();
    void motionParser();
    void motionLastZRule();
    void impedanceParser();
};

void TstBleProtocol::headsetScaling_data()
{
    // Rows cover both 24-bit extremes, plus and minus one count, and zero, so sign extension and
    // scaling are checked together: 0x7FFFFF = 8388607 counts × 3125/65536 = 399999.952... µV.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("microvolts");
    QTest::newRow("max") << QByteArray::fromHex("7FFFFF") << 399999.95231628418;
    QTest::newRow("min") << QByteArray::fromHex("800000") << -400000.0;
    QTest::newRow("minus one count") << QByteArray::fromHex("FFFFFF") << -0.0476837158203125;
    QTest::newRow("one count") << QByteArray::fromHex("000001") << 0.0476837158203125;
    QTest::newRow("zero") << QByteArray::fromHex("000000") << 0.0;
}

void TstBleProtocol::headsetScaling()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, microvolts);
    // Through the whole format-18 path: the value sits in channel 0 of the second packet.
    TalvimarkDataGrabber grabber(6, TalvimarkFrameFormat18);
    // In format 18 the first packet only sets the reference and returns no block, so a zero packet
    // with counter 0 comes first and counter 1 carries the value.
    grabber.addData(headsetPacket(0, {}));
    QByteArray packet = headsetPacket(1, {});
    // Bytes 2..4 are channel 0's 24-bit slot, right after the counter and the filler byte.
    packet.replace(2, 3, bytes);
    const auto block = grabber.addData(packet);
    QCOMPARE(block.size(), 6);
    QVERIFY2(near(block[0][0], microvolts, 1e-6), qPrintable(QString::number(block[0][0], 'f', 6)));
}

void TstBleProtocol::headsetSlotTables_data()
{
    QTest::addColumn<int>("channels");
    // For each channel, the frame value indices expected at its successive samples.
    QTest::addColumn<QVector<QVector<int>>>("expected"); // frame value index per channel and sample
    QVector<int> all, even, odd;
    for (int v = 0; v < 24; ++v) {
        all << v;
        (v % 2 ? odd : even) << v;
    }
    QTest::newRow("1") << 1 << QVector<QVector<int>>{all};
    QTest::newRow("2") << 2 << QVector<QVector<int>>{even, odd};
    // A 24-value frame is three groups of 8 values. Each channel is expected to take the same
    // position from every group: positions 0, 3, 4 and 7 for four channels, so channel 1 gets
    // values 3, 11 and 19.
    QTest::newRow("4") << 4 << QVector<QVector<int>>{{0, 8, 16}, {3, 11, 19}, {4, 12, 20}, {7, 15, 23}};
    QTest::newRow("6") << 6 << QVector<QVector<int>>{{0, 8, 16},  {2, 10, 18}, {3, 11, 19},
                                                     {4, 12, 20}, {5, 13, 21}, {7, 15, 23}};
    QVector<QVector<int>> eight;
    for (int k = 0; k < 8; ++k)
        eight << QVector<int>{k, 8 + k, 16 + k};
    QTest::newRow("8") << 8 << eight;
}

void TstBleProtocol::headsetSlotTables()
{
    QFETCH(int, channels);
    QFETCH(QVector<QVector<int>>, expected);
    // Without a format argument the grabber builds blocks from four-packet frames. Only the result
    // of the last addData is kept, so the fourth packet must be the one that returns the block.
    TalvimarkDataGrabber grabber(channels);
    QVector<QVector<float>> block;
    // A frame starting at counter 8 lines up, as headsetResynchronisation shows for counters 4 and
    // 8.
    for (const QByteArray& p : headsetFrame(8))
        block = grabber.addData(p);
    QCOMPARE(block.size(), channels);
    for (int c = 0; c < channels; ++c) {
        QCOMPARE(block[c].size(), expected[c].size());
        for (int s = 0; s < expected[c].size(); ++s)
            QVERIFY2(near(block[c][s], frameValue(expected[c][s]), 1e-6),
                     qPrintable(QStringLiteral("channel %1 sample %2").arg(c).arg(s)));
    }
    QCOMPARE(grabber.lostPackets(), 0);
}

void TstBleProtocol::headsetResynchronisation()
{
    {
        TalvimarkDataGrabber grabber(8);
        int decoded = 0;
        // Counters 4..7 line up as one frame: exactly one addData returns a block and nothing is
        // counted lost.
        for (const QByteArray& p : headsetFrame(4))
            decoded += grabber.addData(p).isEmpty() ? 0 : 1;
        QCOMPARE(decoded, 1);
        QCOMPARE(grabber.lostPackets(), 0);
    }
    {
        // 5, 6, 7 cannot start a frame: each is dropped and counted, then 8..11 decode.
        TalvimarkDataGrabber grabber(8);
        // Dropping packet 4 makes the stream begin at counter 5, in the middle of a frame.
        QList<QByteArray> packets = headsetFrame(4).mid(1);
        packets += headsetFrame(8);
        QVector<QVector<float>> last;
        int decoded = 0;
        for (const QByteArray& p : packets) {
            int lost = 0;
            const auto block = grabber.addData(p, &lost);
            if (!block.isEmpty()) {
                ++decoded;
                last = block;
            }
        }
        QCOMPARE(decoded, 1);
        QCOMPARE(grabber.lostPackets(), 3);
        // Channel 0's first sample must equal value 0 of the frame at counter 8, so nothing from
        // the dropped packets 5..7 leaks into the block.
        QVERIFY(near(last[0][0], frameValue(0), 1e-6));
    }
}

void TstBleProtocol::headsetCounterWrap()
{
    TalvimarkDataGrabber grabber(4);
    int decoded = 0;
    // Frames at 248, 252, 0 and 4 run 248..255 and then 0..7, so crossing 255 → 0 must count no
    // loss.
    for (int first : {248, 252, 0, 4})
        for (const QByteArray& p : headsetFrame(first))
            decoded += grabber.addData(p).isEmpty() ? 0 : 1;
    QCOMPARE(decoded, 4);
    QCOMPARE(grabber.lostPackets(), 0);
}

void TstBleProtocol::headsetWholeFrameLost()
{
    // Frames 0-3 and 8-11 both line up; the missing frame 4-7 must still show as a loss.
    TalvimarkDataGrabber grabber(8);
    int decoded = 0;
    // Counters jump from 3 to 8, skipping packets 4..7, yet the grabber is expected to report a
    // loss of 1 here.
    for (int first : {0, 8})
        for (const QByteArray& p : headsetFrame(first))
            decoded += grabber.addData(p).isEmpty() ? 0 : 1;
    QCOMPARE(decoded, 2);
    QCOMPARE(grabber.lostPackets(), 1);
}

void TstBleProtocol::headsetFormat18Gaps()
{
    TalvimarkDataGrabber grabber(6, TalvimarkFrameFormat18);
    int lost = 0;
    // The first packet only sets the reference counter and yields an empty block.
    QVERIFY(grabber.addData(headsetPacket(10, {1, 2, 3, 4, 5, 6}), &lost).isEmpty()); // first packet
    QCOMPARE(grabber.addData(headsetPacket(11, {1, 2, 3, 4, 5, 6}), &lost).size(), 6);
    QCOMPARE(lost, 0);
    // Counter 11 → 13 skips 12: one packet lost, and the format-18 block still holds exactly this
    // packet's single sample per channel.
    const auto block = grabber.addData(headsetPacket(13, {-1, 2, 3, 4, 5, 600}), &lost);
    QCOMPARE(lost, 1);
    QCOMPARE(grabber.lostPackets(), 1);
    QCOMPARE(block.size(), 6);
    QCOMPARE(block[0].size(), 1);
    QVERIFY(near(block[0][0], -HeadsetUvPerCount, 1e-6));
    QVERIFY(near(block[5][0], 600 * HeadsetUvPerCount, 1e-6));
    // 255 -> 0 is no gap.
    grabber.addData(headsetPacket(255, {}), &lost);
    // lost is cleared so that the check below reads only what the 255 → 0 call reports.
    lost = 0;
    grabber.addData(headsetPacket(0, {}), &lost);
    QCOMPARE(lost, 0);
    QCOMPARE(grabber.lostPackets(), 2); // 13 -> 255 was one gap
}

void TstBleProtocol::headsetWrongLengthIgnored()
{
    TalvimarkDataGrabber grabber(8);
    const QList<QByteArray> frame = headsetFrame(0);
    grabber.addData(frame[0]);
    for (int size : {0, 1, 19, 21, 40})
        QVERIFY(grabber.addData(QByteArray(size, char(1))).isEmpty());
    grabber.addData(frame[1]);
    grabber.addData(frame[2]);
    QCOMPARE(grabber.addData(frame[3]).size(), 8);
    QCOMPARE(grabber.lostPackets(), 0);
}

void TstBleProtocol::packetGapCounter_data()
{
    // At 1000 packets per second one packet is due per millisecond, so times in ms are packet
    // numbers: the oracle of how many wraps of the counter a gap spans.
    QTest::addColumn<int>("bits");
    QTest::addColumn<double>("packetsPerSecond");
    QTest::addColumn<QVector<int>>("counters");
    QTest::addColumn<QVector<int>>("times");
    QTest::addColumn<QVector<int>>("missing");
    // Row meaning: the counter of each packet, its arrival time in ms, and the number of packets
    // that add should report missing at that packet.
    QTest::newRow("consecutive across the wrap") << 8 << 1000.0 << QVector<int>{254, 255, 0, 1}
                                                 << QVector<int>{0, 1, 2, 3} << QVector<int>{0, 0, 0, 0};
    QTest::newRow("one packet missing")
        << 8 << 1000.0 << QVector<int>{10, 12, 13} << QVector<int>{0, 2, 3} << QVector<int>{0, 1, 0};
    // 250 → 3 is 9 counter steps modulo 256, which matches the 9 ms elapsed, so 8 packets are
    // missing.
    QTest::newRow("gap across the wrap")
        << 8 << 1000.0 << QVector<int>{250, 3} << QVector<int>{0, 9} << QVector<int>{0, 8};
    // Frames end at counter 3, the next one arriving starts at 0: 63 frames of 4 packets went.
    QTest::newRow("63 whole frames") << 8 << 1000.0 << QVector<int>{3, 0} << QVector<int>{0, 253}
                                     << QVector<int>{0, 252};
    // Counter 10 → 55 alone would mean 44 missing; the 301 ms elapsed adds one full wrap of 256,
    // giving 300.
    QTest::newRow("300 packets, one wrap")
        << 8 << 1000.0 << QVector<int>{10, (10 + 301) % 256} << QVector<int>{0, 301} << QVector<int>{0, 300};
    // Counter 10 → 99 is 89 steps; the 601 ms elapsed adds two wraps of 256, giving 600.
    QTest::newRow("600 packets, two wraps")
        << 8 << 1000.0 << QVector<int>{10, (10 + 601) % 256} << QVector<int>{0, 601} << QVector<int>{0, 600};
    // 60 ms pass between 10 and 15, yet the counter step of 5 stands, so 4 are missing. The 16
    // that follows in the same millisecond is consecutive.
    QTest::newRow("bursty delivery keeps the counter's gap")
        << 8 << 1000.0 << QVector<int>{10, 15, 16} << QVector<int>{0, 60, 60} << QVector<int>{0, 4, 0};
    // 2900 ms would span many wraps, but a counter step of exactly one is expected to report
    // nothing missing.
    QTest::newRow("late delivery without a jump is no loss")
        << 8 << 1000.0 << QVector<int>{7, 8, 9} << QVector<int>{0, 2900, 2900} << QVector<int>{0, 0, 0};
    // A repeated counter reports nothing, and the next consecutive counter reports nothing either.
    QTest::newRow("repeated packet") << 8 << 1000.0 << QVector<int>{7, 7, 8} << QVector<int>{0, 0, 1}
                                     << QVector<int>{0, 0, 0};
    // 8 overtaken by 9: 8 counts as missing when 9 comes, its late arrival adds nothing.
    QTest::newRow("reordered pair") << 8 << 1000.0 << QVector<int>{7, 9, 8, 10} << QVector<int>{0, 1, 1, 2}
                                    << QVector<int>{0, 1, 0, 0};
    // With a rate of 0 there is no time to judge by, so 3 → 0 counts as a late packet rather than
    // 252 missing.
    QTest::newRow("unknown rate: a step back is a late packet")
        << 8 << 0.0 << QVector<int>{3, 0, 1} << QVector<int>{0, 253, 254} << QVector<int>{0, 0, 0};
    // With 16 bits the wrap is at 65536: 65535 → 2 is 3 steps, so 2 are missing.
    QTest::newRow("16-bit counter") << 16 << 1000.0 << QVector<int>{65535, 2, 3} << QVector<int>{0, 3, 4}
                                    << QVector<int>{0, 2, 0};
}

void TstBleProtocol::packetGapCounter()
{
    QFETCH(int, bits);
    QFETCH(double, packetsPerSecond);
    QFETCH(QVector<int>, counters);
    QFETCH(QVector<int>, times);
    QFETCH(QVector<int>, missing);
    PacketGapCounter gaps(bits);
    gaps.setPacketsPerSecond(packetsPerSecond);
    qint64 total = 0;
    for (int i = 0; i < counters.size(); ++i) {
        // The times are offsets from a large base in the epoch-millisecond range.
        const qint64 m = gaps.add(quint32(counters[i]), 1'700'000'000'000 + times[i]);
        QVERIFY2(
            m == missing[i],
            qPrintable(QStringLiteral("packet %1: %2 missing, expected %3").arg(i).arg(m).arg(missing[i])));
        total += missing[i];
    }
    // The running total has to equal the sum of the per-packet results.
    QCOMPARE(gaps.totalMissing(), total);
    // After reset the next packet is a new reference, whatever its counter.
    gaps.reset();
    // The counter shift of 77 and a time 1e11 ms later would imply a huge gap, so a result of 0
    // shows that reset dropped the old reference.
    QCOMPARE(gaps.add(quint32(counters.first() + 77), 1'800'000'000'000), qint64(0));
}

void TstBleProtocol::read3BytesToInt()
{
    // Offsets 0, 3 and 6 read big-endian signed 24-bit values: FFFFFF is -1, 7FFFFF is 8388607 and
    // 800000 is -8388608. Offset 7 leaves two bytes, and like offset -1 and an empty array it must
    // return 0 rather than read out of range.
    const QByteArray b = QByteArray::fromHex("FFFFFF7FFFFF800000");
    QCOMPARE(CinchwavePacketDecoder::read3BytesToInt(b, 0), -1);
    QCOMPARE(CinchwavePacketDecoder::read3BytesToInt(b, 3), 8388607);
    QCOMPARE(CinchwavePacketDecoder::read3BytesToInt(b, 6), -8388608);
    QCOMPARE(CinchwavePacketDecoder::read3BytesToInt(b, 7), 0); // two bytes left
    QCOMPARE(CinchwavePacketDecoder::read3BytesToInt(b, -1), 0);
    QCOMPARE(CinchwavePacketDecoder::read3BytesToInt(QByteArray(), 0), 0);
}

void TstBleProtocol::beltCodedSets()
{
    // 16 channels, 4 sets. Set 0: channel c = 1000 (c + 1). Set 1: channel c takes code c % 4.
    // Sets 2 and 3: all code 0 with deltas -1 and +2.
    QByteArray p;
    QVector<int> v(16);
    for (int c = 0; c < 16; ++c) {
        v[c] = 1000 * (c + 1);
        put24(p, v[c]);
    }
    QVector<QVector<int>> expected(16);
    for (int c = 0; c < 16; ++c)
        expected[c] << v[c];
    // Bitmap: codes 0,1,2,3 repeating => per byte 0b11100100 = 0xE4.
    p.append(QByteArray(8, char(0xE4)));
    for (int c = 0; c < 16; ++c) {
        switch (c % 4) {
        case 0:
            // Code 0 is a one-byte signed delta: channel 0 runs 1000 → 995, then -1 and +2 give
            // 994 and 996.
            p.append(char(-5));
            v[c] -= 5;
            break; // signed byte
        case 1:
            // Code 1 is a 16-bit delta, low byte first: 0x012C = 300.
            p.append(char(0x2C)).append(char(0x01));
            v[c] += 300;
            break; // +300, low byte first
        case 2:
            put24(p, -7);
            v[c] = -7;
            break; // full value
        default:
            // Code 3 consumes four bytes whose content is ignored and sets the value to 0.
            p.append(QByteArray(4, char(0x77)));
            v[c] = 0;
            break; // zero, 4 bytes long
        }
        expected[c] << v[c];
    }
    for (int delta : {-1, 2}) {
        // An all-zero bitmap gives code 0 to every channel, so each later set is a one-byte delta
        // per channel: channel 2 goes -7 → -8 → -6.
        p.append(QByteArray(8, '\0'));
        for (int c = 0; c < 16; ++c) {
            p.append(char(delta));
            v[c] += delta;
            expected[c] << v[c];
        }
    }
    // Sixteen channels give four sets per packet, matching the four samples checked below.
    CinchwavePacketDecoder decoder(16);
    const auto block = decoder.decode(p);
    QCOMPARE(block.size(), 16);
    for (int c = 0; c < 16; ++c) {
        QCOMPARE(block[c].size(), 4);
        for (int s = 0; s < 4; ++s)
            QVERIFY2(near(block[c][s], expected[c][s] * BeltUvPerCount, 1e-5),
                     qPrintable(QStringLiteral("c%1 s%2: %3").arg(c).arg(s).arg(block[c][s])));
    }
}

void TstBleProtocol::beltBytesBeyondEnd()
{
    // Set 0 complete, then set 1's bitmap gives channel 3 a full value (code 2) cut after two
    // bytes: it reads 0. Everything after the end is 0, so the other channels repeat set 0.
    QByteArray p;
    for (int c = 0; c < 16; ++c)
        put24(p, 500 + c);
    // 0x80 sets bits 6..7 of the first byte to 10, which is code 2 for channel 3.
    p.append(char(0x80)).append(QByteArray(7, '\0'));           // bitmap: code 2 for channel 3
    p.append(char(0x01)).append(char(0x02)).append(char(0x03)); // channels 0..2: deltas 1, 2, 3
    p.append(char(0x7F)).append(char(0x00));                    // channel 3: cut short
    CinchwavePacketDecoder decoder(16);
    const auto block = decoder.decode(p);
    QCOMPARE(block.size(), 16);
    // Channel 2 starts at 500 + 2, and its delta of 3 gives 505 in set 1.
    QVERIFY(near(block[2][0], 502 * BeltUvPerCount, 1e-6));
    QVERIFY(near(block[2][1], 505 * BeltUvPerCount, 1e-6));
    QVERIFY(near(block[3][0], 503 * BeltUvPerCount, 1e-6));
    // The truncated 24-bit field reads as exactly 0 instead of using the two bytes present, as
    // read3BytesToInt does at offset 7.
    QCOMPARE(block[3][1], 0.0f);
    for (int s = 1; s < 4; ++s)
        QVERIFY(near(block[15][s], 515 * BeltUvPerCount, 1e-6));
    // A notification that cannot hold set 0 carries no whole sample: dropped, not zero-filled.
    for (int size : {0, 1, 47}) {
        QVERIFY(decoder.decode(QByteArray(size, char(0xAB))).isEmpty());
    }
    // Any longer length decodes to a full-shaped block without reading past the end.
    for (int size : {48, 49, 300}) {
        const auto b = decoder.decode(QByteArray(size, char(0xAB)));
        QCOMPARE(b.size(), 16);
        QCOMPARE(b[0].size(), 4);
    }
}

namespace {
// A calibration record of the 16- or 21-channel layout built field by field.
QByteArray calibrationRecord(int channels, float v, const QVector<int>& b, const QVector<int>& a)
{
    // Record layout: the float v at bytes 4..7, a 16-bit B per channel from byte 8, then a 24-bit
    // A per channel, and at dAt a byte followed by one byte per channel. That totals 185 bytes for
    // 16 channels and 242 for 21.
    const int dAt = channels == 21 ? 220 : 168;
    QByteArray r(dAt + 1 + channels, '\0');
    uint32_t bits;
    // memcpy copies the float's bit pattern, and the shifts below write it low byte first whatever
    // the host byte order.
    std::memcpy(&bits, &v, 4);
    for (int k = 0; k < 4; ++k)
        r[4 + k] = char(bits >> (8 * k));
    for (int i = 0; i < channels; ++i) {
        // B is written low byte first; masking with 0xFF stores negatives such as -120 in 16-bit
        // two's complement.
        r[8 + 2 * i] = char(b[i] & 0xFF);
        r[9 + 2 * i] = char((b[i] >> 8) & 0xFF);
        // Each A follows all of the B fields and is written big-endian over three bytes.
        const int at = 8 + 2 * channels + 3 * i;
        r[at] = char((a[i] >> 16) & 0xFF);
        r[at + 1] = char((a[i] >> 8) & 0xFF);
        r[at + 2] = char(a[i] & 0xFF);
        r[dAt + 1 + i] = char(10 + i);
    }
    // With this byte set to 50 and channel i's byte set to 10 + i, factor[3] is expected to be 50
    // / 13 × 100.
    r[dAt] = char(50);
    return r;
}
} // namespace

void TstBleProtocol::beltCalibrationApplied_data()
{
    QTest::addColumn<int>("channels");
    QTest::newRow("16-channel layout") << 16;
    QTest::newRow("21-channel layout, re-referenced to A1") << 21;
}

void TstBleProtocol::beltCalibrationApplied()
{
    QFETCH(int, channels);
    QVector<int> b(channels), a(channels);
    for (int i = 0; i < channels; ++i) {
        // Baselines alternate, for example 200 for channel 0 and -119 for channel 1. A = 4B +
        // 200000 + 1000i, so A - 4B is never zero.
        b[i] = i % 2 ? -120 + i : 200 + i; // negative baselines too
        a[i] = 4 * b[i] + 200000 + 1000 * i;
    }
    const float vref = 0.0042f;
    const auto cal = CinchwaveCalibration::parse(calibrationRecord(channels, vref, b, a), channels);
    QVERIFY(cal.has_value());
    QCOMPARE(cal->gain.size(), channels);
    QCOMPARE(cal->factor[3], 50.0 / 13.0 * 100.0);

    // Set 0 only: full values, the later sets are beyond the end and repeat it.
    CinchwavePacketDecoder decoder(channels);
    decoder.setCalibration(*cal);
    QByteArray p;
    // Only set 0 is written (channels × 3 bytes). The later sets lie beyond the end and repeat it,
    // which the last-sample check relies on.
    for (int c = 0; c < channels; ++c)
        put24(p, 10000 + 37 * c);
    const auto block = decoder.decode(p);
    QCOMPARE(block.size(), channels);
    auto calibrated = [&](int c) {
        // Expected gain = vref / the fixed constant / (A - 4B). The calibrated sample is (count -
        // 4B) × belt scale × gain.
        const double gain = double(vref) / 1.7881394498431353e-8 / (a[c] - 4.0 * b[c]);
        return (10000 + 37 * c - 4.0 * b[c]) * BeltUvPerCount * gain;
    };
    for (int c = 0; c < channels; ++c) {
        // The 21-channel cap subtracts the calibrated A1 sample (channel 16) from every other one.
        const double expected = channels == 21 && c != 16 ? calibrated(c) - calibrated(16) : calibrated(c);
        QVERIFY2(near(block[c][0], expected, 1e-5),
                 qPrintable(QStringLiteral("%1: %2 vs %3").arg(c).arg(block[c][0]).arg(expected)));
        QCOMPARE(block[c].last(), block[c][0]);
    }
}

void TstBleProtocol::beltCalibrationRejected()
{
    QVector<int> b(21, 10), a(21, 100000);
    const QByteArray good21 = calibrationRecord(21, 0.004f, b, a);
    QVERIFY(CinchwaveCalibration::parse(good21, 21).has_value());
    // The 21-channel record cut by one byte, to 241 bytes, must be refused.
    QVERIFY(!CinchwaveCalibration::parse(good21.left(good21.size() - 1), 21).has_value());
    QVERIFY(!CinchwaveCalibration::parse(QByteArray(), 16).has_value());
    // 184 bytes is one short of the 185-byte 16-channel record.
    QVERIFY(!CinchwaveCalibration::parse(QByteArray(184, '\0'), 16).has_value());
    // A - 4B = 0 would divide by zero: the whole record is refused.
    QVector<int> b16(16, 10), a16(16, 100000);
    // 40 = 4 × 10, so channel 5's A - 4B is exactly 0.
    a16[5] = 40;
    QVERIFY(!CinchwaveCalibration::parse(calibrationRecord(16, 0.004f, b16, a16), 16).has_value());
}

void TstBleProtocol::beltCalibrationAbsurdVoltage_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<float>("vref");
    QTest::addColumn<bool>("accepted");
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("3e38 V: gain overflows float") << 16 << 3e38f << false;
    QTest::newRow("-3e38 V, 21 channels") << 21 << -3e38f << false;
    QTest::newRow("infinite V") << 16 << inf << false;
    QTest::newRow("NaN V") << 21 << std::numeric_limits<float>::quiet_NaN() << false;
    // Here the gain itself stays finite, but full-scale samples multiplied by it would not, and
    // that alone must reject the record.
    QTest::newRow("1e31 V: gain finite, full-scale samples not") << 16 << 1e31f << false;
    QTest::newRow("1e29 V: huge but every sample finite") << 21 << 1e29f << true;
    QTest::newRow("ordinary 4.2 mV") << 21 << 0.0042f << true;
}

void TstBleProtocol::beltCalibrationAbsurdVoltage()
{
    QFETCH(int, channels);
    QFETCH(float, vref);
    QFETCH(bool, accepted);
    // Baselines at the extremes, so that value - offset is as large as a record allows.
    QVector<int> b(channels, -32768), a(channels);
    b[16 % channels] = 32767;
    for (int i = 0; i < channels; ++i)
        a[i] = 4 * b[i] + 100000;
    const auto cal = CinchwaveCalibration::parse(calibrationRecord(channels, vref, b, a), channels);
    QCOMPARE(cal.has_value(), accepted);
    if (!cal)
        return;

    // The worst notification: full-scale first set (A1 at the opposite extreme, so that the
    // re-referencing doubles it), then the largest deltas in every later set.
    CinchwavePacketDecoder decoder(channels);
    decoder.setCalibration(*cal);
    // A1Index21 is the channel the 21-channel layout re-references to; -1 matches no channel, so
    // 16 channels get no opposite extreme.
    const int a1 = channels == 21 ? CinchwavePacketDecoder::A1Index21 : -1;
    QByteArray p;
    for (int c = 0; c < channels; ++c)
        put24(p, c == a1 ? -8388608 : 8388607);
    for (int set = 1; set < decoder.setsPerPacket(); ++set) {
        uint64_t bitmap = 0;
        for (int c = 0; c < channels; ++c)
            bitmap |= uint64_t(1) << (2 * c); // code 1: a 16-bit delta
        for (int k = 0; k < 8; ++k)
            p.append(char(bitmap >> (8 * k)));
        for (int c = 0; c < channels; ++c) {
            const int16_t delta = c == a1 ? -32768 : 32767;
            p.append(char(uint16_t(delta) & 0xFF)).append(char(uint16_t(delta) >> 8));
        }
    }
    const auto block = decoder.decode(p);
    QCOMPARE(block.size(), channels);
    // An accepted record must keep every decoded sample finite, even for this worst-case packet.
    for (int c = 0; c < channels; ++c)
        for (float v : block[c])
            QVERIFY2(std::isfinite(v), qPrintable(QStringLiteral("channel %1: %2").arg(c).arg(v)));
}

void TstBleProtocol::beltA1Rereferencing()
{
    // 21 channels, 3 sets; set 0 carries raw values, sets 1 and 2 add c and A1 moves by 1000.
    QByteArray p;
    QVector<int> raw(21);
    for (int c = 0; c < 21; ++c) {
        raw[c] = 20000 + 100 * c;
        put24(p, raw[c]);
    }
    QVector<QVector<int>> sets{raw};
    for (int s = 1; s < 3; ++s) {
        uint64_t bitmap = 0;
        QByteArray values;
        for (int c = 0; c < 21; ++c) {
            if (c == 16) {
                // Channel 16 uses code 1, a 16-bit little-endian delta of 1000. Every other
                // channel uses code 0 with a byte delta equal to its index.
                bitmap |= uint64_t(1) << (2 * c);
                values.append(char(1000 & 0xFF)).append(char(1000 >> 8));
                raw[c] += 1000;
            } else {
                values.append(char(c));
                raw[c] += c;
            }
        }
        for (int k = 0; k < 8; ++k)
            p.append(char(bitmap >> (8 * k)));
        p += values;
        sets << raw;
    }
    CinchwavePacketDecoder decoder(21);
    const auto block = decoder.decode(p);
    QCOMPARE(block.size(), 21);
    for (int s = 0; s < 3; ++s)
        for (int c = 0; c < 21; ++c) {
            QCOMPARE(block[c].size(), 3);
            // For example, in set 1 channel 0 is 20000 and channel 16 is 21600 + 1000, so the
            // expected value is -2600 counts.
            const double expected =
                c == 16 ? sets[s][16] * BeltUvPerCount : (sets[s][c] - sets[s][16]) * BeltUvPerCount;
            QVERIFY2(near(block[c][s], expected, 1e-5), qPrintable(QStringLiteral("c%1 s%2").arg(c).arg(s)));
        }
}

void TstBleProtocol::beltOneChannelModel()
{
    // Two channels on the wire, one delivered.
    QByteArray p;
    put24(p, 1234);
    put24(p, -999999);
    for (int s = 1; s < 4; ++s) {
        p.append(QByteArray(8, '\0'));
        p.append(char(s)).append(char(50));
    }
    CinchwavePacketDecoder decoder(1);
    const auto block = decoder.decode(p);
    QCOMPARE(block.size(), 1);
    QCOMPARE(block[0].size(), 4);
    // Running sums of channel 0's deltas: 1234, then +1, +2 and +3.
    const int expected[] = {1234, 1235, 1237, 1240};
    for (int s = 0; s < 4; ++s)
        QVERIFY(near(block[0][s], expected[s] * BeltUvPerCount, 1e-6));
}

void TstBleProtocol::emgParser()
{
    // Layout: a 2-byte little-endian counter, a 4-byte bitmap, then 32 samples. Samples whose bit
    // is set are 16-bit little-endian values and the rest are byte deltas, 40 bytes in all.
    QByteArray p;
    p.append(char(0x34)).append(char(0x12));                                       // counter 0x1234
    p.append(char(0x01)).append(char(0x00)).append(char(0x00)).append(char(0x80)); // bits 0 and 31
    p.append(char(0xE8)).append(char(0x03));                                       // sample 0: 1000
    QVector<int> expected{1000};
    for (int i = 1; i < 31; ++i) {
        // Deltas alternate -3 and +2, so the samples run 1000, 997, 999, 996 and so on.
        p.append(char(i % 2 ? -3 : 2));
        expected << expected.last() + (i % 2 ? -3 : 2);
    }
    p.append(char(0x18)).append(char(0xFC)); // sample 31: -1000
    expected << -1000;
    int counter = 0;
    const auto block = CinchwaveSensorParser::parseEmg(p, &counter);
    QCOMPARE(counter, 0x1234);
    QCOMPARE(block.size(), 1);
    QCOMPARE(block[0].size(), 32);
    for (int i = 0; i < 32; ++i)
        QVERIFY(near(block[0][i], expected[i] * 0.011447318226901655, 1e-6));
    // 30 bytes is too short to be parsed at all.
    QVERIFY(CinchwaveSensorParser::parseEmg(p.left(30)).isEmpty());
    // 31 bytes hold samples 0..23; the deltas past the end read as 0 and sample 31, a 16-bit
    // value, reads as 0 too.
    const auto shortBlock = CinchwaveSensorParser::parseEmg(p.left(31));
    QCOMPARE(shortBlock[0].size(), 32);
    QVERIFY(near(shortBlock[0][23], expected[23] * 0.011447318226901655, 1e-6));
    // Samples 24..30 add zero deltas, so they hold sample 23's value.
    QCOMPARE(shortBlock[0][30], shortBlock[0][23]);
    QCOMPARE(shortBlock[0][31], 0.0f);
}

void TstBleProtocol::motionParser()
{
    // Set 0: x 16-bit 500, y byte +3, z 16-bit -200; sets 1..7: x +1, y -1, z +2 as bytes.
    QByteArray p;
    // Counter 7, little-endian. Each set starts with a flag byte: bit 1 makes x 16-bit, bit 2 y
    // and bit 3 z; otherwise the axis is a signed byte delta.
    p.append(char(0x07)).append(char(0x00));
    p.append(char(0x02 | 0x08));
    p.append(char(0xF4)).append(char(0x01)); // 500
    p.append(char(3));
    p.append(char(0x38)).append(char(0xFF)); // -200
    QVector<int> x{500}, y{3}, z{-200};
    for (int s = 1; s < 8; ++s) {
        p.append(char(0x01)); // bit 0 is not used
        p.append(char(1)).append(char(-1)).append(char(2));
        x << x.last() + 1;
        y << y.last() - 1;
        z << z.last() + 2;
    }
    int counter = -1;
    const auto block = CinchwaveSensorParser::parseMotion(p, &counter);
    QCOMPARE(counter, 7);
    QCOMPARE(block.size(), 3);
    // Expected motion scale per count.
    const double scale = 4000.0 / 65535.0;
    for (int s = 0; s < 8; ++s) {
        QVERIFY(near(block[0][s], x[s] * scale, 1e-6));
        QVERIFY(near(block[1][s], y[s] * scale, 1e-6));
        QVERIFY(near(block[2][s], z[s] * scale, 1e-6));
    }
    // 10 bytes hold set 0 but not the start of set 1's x delta, and the result is three empty
    // channels.
    const auto empty = CinchwaveSensorParser::parseMotion(p.left(10));
    QCOMPARE(empty.size(), 3);
    QVERIFY(empty[0].isEmpty() && empty[1].isEmpty() && empty[2].isEmpty());
    // 11 bytes: only set 0 and part of set 1 are present, the rest reads as 0.
    const auto cut = CinchwaveSensorParser::parseMotion(p.left(11));
    QCOMPARE(cut[0].size(), 8);
    // 11 bytes reach set 1's flag and x delta of +1; every later delta reads 0, so x stays at 501
    // up to sample 7.
    QVERIFY(near(cut[0][7], 501 * scale, 1e-6));
}

void TstBleProtocol::motionLastZRule()
{
    // z runs 10, 9, ..., 4, then 0 (a 16-bit zero): the last z repeats the one before it.
    QByteArray p(2, '\0');
    for (int s = 0; s < 8; ++s) {
        if (s == 7) {
            p.append(char(0x08));
            p.append(char(0)).append(char(0)).append(char(0)).append(char(0));
        } else {
            p.append(char(0x00));
            // A flag of 0 makes all three axes byte deltas: z starts at 10 and falls by 1,
            // reaching 4 at sample 6.
            p.append(char(0)).append(char(0)).append(char(s == 0 ? 10 : -1));
        }
    }
    const auto block = CinchwaveSensorParser::parseMotion(p);
    const double scale = 4000.0 / 65535.0;
    QVERIFY(near(block[2][6], 4 * scale, 1e-6));
    // Sample 7's z is a decoded 16-bit 0, and the rule replaces it with the previous z.
    QCOMPARE(block[2][7], block[2][6]);
    // A zero x at the end is left alone: the rule is for z only.
    QCOMPARE(block[0][7], 0.0f);
}

void TstBleProtocol::impedanceParser()
{
    // Sixteen 32-bit little-endian values, 64 bytes, cycling through five test values.
    QByteArray p;
    const uint32_t values[] = {0, 1158636, 4294966999u, 4294967000u, 0xFFFFFFFFu};
    for (int i = 0; i < 16; ++i) {
        const uint32_t u = values[i % 5];
        for (int k = 0; k < 4; ++k)
            p.append(char(u >> (8 * k)));
    }
    const QList<double> z = CinchwaveSensorParser::parseImpedance(p);
    QCOMPARE(z.size(), 16);
    // A raw 0 yields just the negative offset, and other values scale linearly from it.
    QVERIFY(near(z[0], -23703.325309687512, 1e-9));
    QVERIFY(near(z[1], 1158636 * 0.020457980851329924 - 23703.325309687512, 1e-9));
    // 4294966999 still goes through the linear formula, while 4294967000 and 0xFFFFFFFF both come
    // out as -1.
    QVERIFY(z[2] > 0);
    QCOMPARE(z[3], -1.0);
    QCOMPARE(z[4], -1.0);
    // The length must be exactly 64 bytes: 63 and 65 both give an empty list.
    QVERIFY(CinchwaveSensorParser::parseImpedance(p.left(63)).isEmpty());
    QVERIFY(CinchwaveSensorParser::parseImpedance(p + 'x').isEmpty());
}

// Generates a main that runs every test slot without a GUI application object.
QTEST_GUILESS_MAIN(TstBleProtocol)
#include "tst_bleprotocol.moc"
