#pragma once

// Shared pieces of the device tests: a manual clock, a simulated transport, and helpers that
// gather the blocks a device emitted.
#include "devices/abstractdevice.h"
#include "devices/ble/sim/manualtimesource.h"
#include "devices/ble/sim/simbletransport.h"
#include "devices/ble/sim/simperipheral.h"

#include <QSignalSpy>

#include <cmath>

struct BleSimFixture
{
    ManualTimeSource time;
    SimBleTransport transport{&time};

    void settle() { time.advance(0); }

    // The engine's sequence: open, then start at once (deferred until the service is found).
    // Returns whether the start took effect immediately.
    bool openAndStart(AbstractDevice& device, int rate)
    {
        device.open();
        const bool immediate = device.start(rate);
        settle();
        return immediate;
    }
};

// All blocks of a dataReady (or accelerometerDataReady) spy, joined per channel.
inline QVector<QVector<float>> joinedBlocks(const QSignalSpy& spy, int* blocks = nullptr,
                                            int* badShapes = nullptr)
{
    QVector<QVector<float>> all;
    int bad = 0;
    for (const QList<QVariant>& args : spy) {
        const auto block = args.at(0).value<QVector<QVector<float>>>();
        if (all.isEmpty())
            all.resize(block.size());
        if (block.size() != all.size() || block.isEmpty()) {
            ++bad;
            continue;
        }
        for (int c = 0; c < block.size(); ++c) {
            if (block[c].size() != block[0].size())
                ++bad;
            all[c] += block[c];
        }
    }
    if (blocks)
        *blocks = spy.count();
    if (badShapes)
        *badShapes = bad;
    return all;
}

// Writes the peripheral received on one characteristic (value writes or descriptor writes).
inline QList<QByteArray> writesTo(const SimPeripheral& p, const QBluetoothUuid& characteristic,
                                  bool descriptor)
{
    QList<QByteArray> out;
    for (const SimPeripheral::Write& w : p.writes())
        if (w.characteristic == characteristic && w.descriptor == descriptor)
            out << w.value;
    return out;
}
