#pragma once

#include "devices/ble/sim/simperipheral.h"

#include <functional>

class BleTimer;

// A simulated Talvimark headset: one service with a data characteristic that notifies 20-byte
// packets (byte 0 a wrapping counter) and a control characteristic for the start (format, rate)
// and stop commands. Streams the signal source, given in microvolts, at the commanded rate.
class SimHeadset : public SimPeripheral
{
    Q_OBJECT
public:
    using Signal = std::function<double(int channel, qint64 sample)>;

    // channels: 1, 2, 4, 6 or 8; frame6x3: the headset also speaks the six-channel single-packet
    // format (start byte 0 = 2).
    SimHeadset(const QString& name, int channels, bool frame6x3, const QBluetoothAddress& address,
               BleTimeSource* time, QObject* parent = nullptr);

    // The 3 bytes (big-endian, two's complement) of a value in microvolts; 3125/65536 uV per count.
    static QByteArray encode24(double microvolts);

    void setSignal(Signal signal) { m_signal = std::move(signal); }
    void setFirstCounter(uint8_t counter) { m_counter = counter; }
    void setConfirmStop(bool confirm) { m_confirmStop = confirm; }
    // Delivered rate relative to the commanded one (1.0 = exact).
    void setRateFactor(double factor) { m_rateFactor = factor; }
    // With manual streaming the clock produces nothing; sendFrames() sends on demand.
    void setManualStreaming(bool manual) { m_manual = manual; }
    void sendFrames(int frames);

    int commandedRate() const { return m_rate; }
    int commandedFormat() const { return m_format; }
    bool isStreaming() const { return m_streaming; }
    qint64 samplesSent() const { return m_produced; }
    int channels() const { return m_channels; }
    int samplesPerFrame() const;
    double signal(int channel, qint64 sample) const { return m_signal(channel, sample); }

protected:
    WriteResult onWrite(const QBluetoothUuid& characteristic, const QByteArray& value) override;
    void onConnectionChanged(bool connected) override;

private:
    void tick();
    void sendFrame();

    int m_channels;
    bool m_frame6x3;
    Signal m_signal;
    BleTimer* m_timer;
    int m_rate = 0;
    int m_format = 0; // 0: four-packet frames, 18: six channels per packet
    bool m_streaming = false;
    bool m_manual = false;
    bool m_confirmStop = true;
    double m_rateFactor = 1.0;
    qint64 m_streamStart = 0;
    qint64 m_produced = 0;
    uint8_t m_counter = 0;
};
