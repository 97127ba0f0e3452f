#pragma once

#include "infra/settings/virtualdevicessettings.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <memory>

class DeredoCore;

// One device as the engine meets it in the field: its channel names, sampling rate, the number
// of samples per channel in each block it delivers and the montage reference.
struct BenchDevice
{
    QString label;
    QStringList channels;
    int rate = 0;
    int block = 0;
    // Device channel every other channel is referenced to; -1: none (a one-channel device).
    int reference = -1;

    // The headset with 8 channels at 125 Hz (a four-packet frame is 3 samples per channel), the
    // 21-channel cap at 250 Hz (3 sample sets per notification) and the one-channel ECG model at
    // 1000 Hz (4 sample sets per notification).
    static BenchDevice headset8();
    static BenchDevice cap21();
    static BenchDevice ecg1();
    static QList<BenchDevice> all();
};

// An engine set up the way the application runs it: a generator-backed device with a montage
// against a reference, the default filters (Butterworth high-pass 2 Hz and low-pass 40 Hz of
// order 4, notch 50 Hz), 4 s spectra every 0.2 s with a 50 % taper, both meta indices on their
// default channels, the five default custom algorithms, and a record (EDF and TMD) into a folder
// of its own. The generator's timer is stopped: blocks come from feed() or from the caller.
//
// Blocks are generator-like: per channel a DC offset, an alpha and a beta sine, 50 Hz mains and
// Gaussian noise, built once for ten seconds and then delivered round-robin, so that the data
// path allocates nothing on the caller's behalf.
class BenchRig
{
public:
    // folder: where the record goes (empty: a temporary folder removed with the rig).
    explicit BenchRig(const BenchDevice& device, const QString& folder = QString(), int seed = 1);

    // Whether the record writes its TMD table (on by default, as in the application); set before
    // start(). Off, the figures show what the rest of the pipeline costs.
    void setTmd(bool on) { m_tmd = on; }
    ~BenchRig();
    BenchRig(const BenchRig&) = delete;
    BenchRig& operator=(const BenchRig&) = delete;

    // Creates the engine in the calling thread, starts the device and the record. False when
    // the device cannot be started.
    bool start();
    // Stops the record and the device (in the engine's thread) and deletes the engine.
    void finish();

    DeredoCore* engine() const { return m_engine; }
    const BenchDevice& device() const { return m_device; }
    // The next block of the feed.
    const QVector<QVector<float>>& nextBlock();
    // Passes the next block to the engine directly; returns whether a spectrum frame completed.
    bool feed();
    QString recordBase() const { return m_base; }

private:
    void buildBlocks(int seed);

    BenchDevice m_device;
    QTemporaryDir m_tmp;
    QString m_folder;
    QString m_base;
    std::unique_ptr<VirtualDevicesSettings> m_settings;
    DeredoCore* m_engine = nullptr;
    QVector<QVector<QVector<float>>> m_blocks;
    int m_next = 0;
    bool m_tmd = true;
};
