#pragma once

#include "devices/ble/protocol/cinchwavekeys.h"
#include "devices/ble/sim/simperipheral.h"

#include <QVector>

#include <functional>

class BleTimer;

// A simulated Cinchwave belt or EMG sensor: the data service (samples, impedance, motion) and the
// control service (signed commands, calibration record), as the device sees them. Commands whose
// signature does not check out under the configured key are refused, as the real device does.
class SimBelt : public SimPeripheral
{
    Q_OBJECT
public:
    enum Model { Eeg16, Eeg21, OneChannel, EmgSensor };
    using Signal = std::function<double(int channel, qint64 sample)>;

    struct Led
    {
        qint64 timeMs;
        uint8_t r, g, b;
    };

    SimBelt(const QString& name, Model model, const CinchwaveKeys& keys, const QBluetoothAddress& address,
            BleTimeSource* time, QObject* parent = nullptr);

    // Calibration record of the model's layout: reference v, per channel baseline b and
    // full-scale reading a, numerator d and divisors e.
    static QByteArray calibrationRecord(Model model, float v, const QVector<int>& b, const QVector<int>& a,
                                        uint8_t d, const QVector<uint8_t>& e);

    // Electrode potentials in microvolts (before any re-referencing).
    void setSignal(Signal signal) { m_signal = std::move(signal); }
    // Motion in the sensor's units (4000 / 65535 per count), channel 0..2 = x, y, z.
    void setMotionSignal(Signal signal) { m_motion = std::move(signal); }
    // 16 impedances in ohms; a negative value means no contact.
    void setImpedances(const QVector<double>& ohms) { m_impedances = ohms; }
    void setCalibration(float v, const QVector<int>& b, const QVector<int>& a);
    // Replaces the record sent on read (for malformed records).
    void setCalibrationRecord(const QByteArray& record) { m_calibrationRecord = record; }
    void setManualStreaming(bool manual) { m_manual = manual; }
    void sendPackets(int packets);

    Model model() const { return m_model; }
    int wireChannels() const;
    int setsPerPacket() const;
    bool isStreaming() const { return m_streaming; }
    bool isMeasuringImpedance() const { return m_impedanceMode; }
    int rateCode() const { return m_rateCode; }
    int rate() const;
    int rejectedCommands() const { return m_rejected; }
    QList<QByteArray> acceptedCommands() const { return m_commands; }
    QList<Led> ledWrites() const { return m_leds; }
    int impedanceReads() const { return m_impedanceReads; }
    double gain(int channel) const { return m_gain.value(channel, 1.0); }
    double offset(int channel) const { return m_offset.value(channel, 0.0); }
    double signal(int channel, qint64 sample) const { return m_signal(channel, sample); }

protected:
    WriteResult onWrite(const QBluetoothUuid& characteristic, const QByteArray& value) override;
    QByteArray onRead(const QBluetoothUuid& characteristic, bool* ok) override;
    void onConnectionChanged(bool connected) override;

private:
    bool handleCommand(const QByteArray& message);
    void tick();
    void sendEegPacket();
    void sendEmgPacket();
    void sendMotionPacket();
    int rawCount(int channel, qint64 sample) const;

    Model m_model;
    CinchwaveKeys m_keys;
    Signal m_signal;
    Signal m_motion;
    QVector<double> m_impedances;
    QVector<double> m_gain;
    QVector<double> m_offset;
    QByteArray m_calibrationRecord;
    BleTimer* m_timer;
    bool m_streaming = false;
    bool m_impedanceMode = false;
    bool m_manual = false;
    int m_rateCode = 1;
    qint64 m_streamStart = 0;
    qint64 m_produced = 0;
    qint64 m_motionProduced = 0;
    uint16_t m_counter = 0;
    uint16_t m_motionCounter = 0;
    int m_rejected = 0;
    int m_impedanceReads = 0;
    QList<QByteArray> m_commands;
    QList<Led> m_leds;
};
