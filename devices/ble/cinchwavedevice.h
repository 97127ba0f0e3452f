#pragma once

#include "devices/ble/abstractbledevice.h"
#include "devices/ble/protocol/cinchwavekeys.h"
#include "devices/ble/protocol/cinchwavepacketdecoder.h"
#include "devices/ble/protocol/packetgapcounter.h"
#include "devices/devicecapability.h"

#include <QList>

class BleTimer;

// The Cinchwave belts and caps: 16- and 21-channel EEG, a one-channel ECG model and a one-channel
// EMG sensor with accelerometer. Two GATT services (data and control); every configuration
// command carries a signature under one of two keys taken from the configuration; the EEG models
// send a calibration record after every start and can measure electrode impedance.
class CinchwaveDevice : public AbstractBleDevice
{
    Q_OBJECT
public:
    CinchwaveDevice(const QBluetoothDeviceInfo& info, BleTransport* transport, const CinchwaveKeys& keys,
                    QObject* parent = nullptr);
    ~CinchwaveDevice() override;

    static const QStringList CW_ChanNames1;
    static const QStringList CW_ChanNames16;
    static const QStringList CW_ChanNames21;

    static QStringList ValidNames();
    static bool isCinchwaveName(const QString& name);
    static DeviceCapability capabilityByDeviceName(const QString& name);

    static QByteArray ledBytes(uint8_t r, uint8_t g, uint8_t b);
    static QByteArray signData(const QByteArray& message, CinchwaveType type, const CinchwaveKeys& keys);
    static QByteArray signedMessageBytes(const QByteArray& message, CinchwaveType type,
                                         const CinchwaveKeys& keys);
    static int read3BytesToInt(const QByteArray& bytes, int offset);
    static QVector<QVector<float>> ParseEMGData(const QByteArray& bytes, int* counter = nullptr);
    static QVector<QVector<float>> ParseEEMG_X_Y_Z_Data(const QByteArray& bytes, int* counter = nullptr);

    static QBluetoothUuid dataServiceUuid();
    static QBluetoothUuid sampleUuid();
    static QBluetoothUuid impedanceUuid();
    static QBluetoothUuid motionUuid();
    static QBluetoothUuid controlServiceUuid();
    static QBluetoothUuid commandUuid();
    static QBluetoothUuid calibrationUuid();

    static constexpr int ImpedancePeriodMs = 1000;

    bool isEmgSensor() const { return m_emg; }
    CinchwaveType cinchwaveType() const { return m_emg ? CinchwaveEMG : CinchwaveEEG; }
    bool isStreaming() const { return m_streaming; }
    bool isMeasuringImpedance() const { return m_impedanceMode; }
    bool hasCalibration() const { return m_calibrated; }
    bool allServicesValid() const;

public slots:
    bool start(int samplingRate) override;
    bool hasImpedance() override;
    bool hasAccelerometer() override { return true; }
    void measureImpedance(bool on) override;
    void customCommand(QString command) override;
    QString deviceType() override { return QStringLiteral("Cinchwave"); }
    QString deviceVersion() override { return QStringLiteral("1"); }
    void parseDiscoveredService(const QBluetoothUuid& uuid) override;
    void innerStop() override;

    // Signs and writes a command; false when no key is configured or the link is not ready.
    bool writeSettings(const QByteArray& message);
    bool writeSettings(int rateCode, bool oneChannel);
    bool writeSettings21(int rateCode);
    bool writeSettingsEMG();

private:
    void onDataServiceStateChanged(QLowEnergyService::ServiceState state);
    void onControlServiceStateChanged(QLowEnergyService::ServiceState state);
    void onCharacteristicChanged(const BleCharacteristic& characteristic, const QByteArray& value);
    void onCharacteristicRead(const BleCharacteristic& characteristic, const QByteArray& value);
    void retryPendingStart();
    void stopStreaming();
    void writeLed(uint8_t r, uint8_t g, uint8_t b);
    void blink();

    CinchwaveKeys m_keys;
    BleService* m_dataService = nullptr;
    BleService* m_controlService = nullptr;
    BleCharacteristic m_command;
    BleCharacteristic m_sample;
    BleCharacteristic m_impedance;
    BleCharacteristic m_calibration;
    BleCharacteristic m_motion;
    BleDescriptor m_sampleConfig;
    BleDescriptor m_motionConfig;
    bool m_streaming = false;
    bool m_impedanceMode = false;
    bool m_emg = false;
    bool m_calibrated = false;
    BleTimer* m_impedanceTimer = nullptr;
    CinchwavePacketDecoder m_decoder;
    // The EMG sensor numbers its sample packets (16 bits); the EEG models' packets carry no
    // counter, so their losses cannot be seen.
    PacketGapCounter m_emgGaps{16};
    QVector<double> m_factors; // D / E[i] * 100 of the last calibration record
};
