#pragma once

#include "devices/ble/abstractbledevice.h"
#include "devices/ble/protocol/packetgapcounter.h"
#include "devices/ble/protocol/talvimarkdatagrabber.h"
#include "devices/devicecapability.h"

#include <memory>

// The Talvimark EEG headsets: one GATT service whose data characteristic notifies 20-byte packets
// and whose control characteristic takes the start (format, rate) and stop commands.
//
// The model comes from the advertised name (capabilityByDeviceName). start() enables
// notifications and commands the rate, or is deferred until the service is discovered; stop()
// waits up to 2 s for the device to acknowledge the stop command before it drops the link.
class TalvimarkDevice : public AbstractBleDevice
{
    Q_OBJECT
public:
    TalvimarkDevice(const QBluetoothDeviceInfo& info, BleTransport* transport, QObject* parent = nullptr);
    ~TalvimarkDevice() override;

    static const QStringList TM_ChanNames1;
    static const QStringList TM_ChanNames2;
    static const QStringList TM_ChanNames4;
    static const QStringList TM_ChanNames6;
    static const QStringList TM_ChanNames8;
    static const QStringList AB_ChanNames1;
    static const QStringList AB_ChanNames2;

    static QStringList ValidNames();
    static bool isTalvimarkName(const QString& name);
    static DeviceCapability capabilityByDeviceName(const QString& name);
    bool isSupportFrameFormat6x3() const;

    static QBluetoothUuid serviceUuid();
    static QBluetoothUuid dataUuid();
    static QBluetoothUuid controlUuid();

    static constexpr int StopTimeoutMs = 2000;
    static constexpr int BadRateThreshold = 5;
    static constexpr int WatchLimit = 100;

    // The decoder of the current stream; null until the first notification.
    const TalvimarkDataGrabber* grabber() const { return m_grabber.get(); }
    bool stopConfirmed() const { return m_stopConfirmed; }

public slots:
    bool start(int samplingRate) override;
    bool hasImpedance() override { return false; }
    QString deviceType() override { return QStringLiteral("Talvimark"); }
    QString deviceVersion() override { return QStringLiteral("1"); }
    void parseDiscoveredService(const QBluetoothUuid& uuid) override;
    void innerWatchConnection() override;
    void innerStop() override;

private:
    void onServiceStateChanged(QLowEnergyService::ServiceState state);
    void onCharacteristicChanged(const BleCharacteristic& characteristic, const QByteArray& value);
    void onCharacteristicWritten(const BleCharacteristic& characteristic, const QByteArray& value);
    bool isReady() const;
    // Notification packets per second at the current rate, channel count and frame format.
    double packetsPerSecond() const;

    BleService* m_service = nullptr;
    BleCharacteristic m_control;
    BleCharacteristic m_data;
    BleDescriptor m_dataConfig;
    std::unique_ptr<TalvimarkDataGrabber> m_grabber;
    PacketGapCounter m_gaps; // packets missing from the stream, reported by packetsLost
    int m_badRateCount = 0;
    int m_watchTicks = 0;
    bool m_watchEnded = false;
    bool m_stopping = false;
    bool m_streaming = false; // notifications still queued after a stop must not revive the device
};
