#pragma once

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>

class BleTimeSource;

// A simulated Bluetooth LE peripheral, seen from the device's side: its GATT layout (with the
// standard battery service), what it does with writes, reads and subscriptions, and the faults
// a radio link has. Subclasses speak a protocol; tests and the simulated transport drive them.
//
// The simulated central (SimBleController, SimBleService) talks to it only through queued calls
// and signals, so a peripheral may live in another thread than the device using it.
class SimPeripheral : public QObject
{
    Q_OBJECT
public:
    struct Characteristic
    {
        QBluetoothUuid uuid;
        bool notifies = false;
    };
    struct Write
    {
        qint64 timeMs = 0;
        QBluetoothUuid characteristic;
        QByteArray value;
        bool descriptor = false; // a write of the characteristic's configuration descriptor
    };
    struct WriteResult
    {
        bool accepted = true;  // false: the write fails with an error
        bool confirmed = true; // false: no confirmation is ever sent
    };

    SimPeripheral(const QString& name, const QBluetoothAddress& address, BleTimeSource* time,
                  QObject* parent = nullptr);

    QString name() const { return m_name; }
    QBluetoothAddress address() const { return m_address; }
    QBluetoothDeviceInfo deviceInfo() const;
    BleTimeSource* timeSource() const { return m_time; }

    // GATT layout (fixed after construction).
    QList<QBluetoothUuid> serviceUuids() const { return m_serviceOrder; }
    bool hasCharacteristic(const QBluetoothUuid& service, const QBluetoothUuid& characteristic) const;
    bool characteristicNotifies(const QBluetoothUuid& characteristic) const;

    // Battery service.
    void setBatteryLevel(int percent) { m_battery = QByteArray(1, char(percent)); }
    void setBatteryValue(const QByteArray& raw) { m_battery = raw; }
    int batteryReads() const { return m_batteryReads; }

    // Faults of the link.
    void setRefuseConnection(bool refuse) { m_refuse = refuse; }
    void setAdvertising(bool advertising) { m_advertising = advertising; }
    bool isAdvertising() const { return m_advertising; }
    void dropNotifications(int count) { m_dropCount += count; }
    void duplicateNextNotification() { m_duplicateNext = true; }
    void swapNextTwoNotifications() { m_swapNext = true; }
    void setStalled(bool stalled) { m_stalled = stalled; }
    bool isStalled() const { return m_stalled; }
    void disconnectNow();

    // Observations.
    bool isConnected() const { return m_connected; }
    QList<Write> writes() const { return m_writes; }
    void clearWrites() { m_writes.clear(); }
    int notificationsSent() const { return m_notificationsSent; }
    bool notificationsEnabled(const QBluetoothUuid& characteristic) const;
    int connectionAttempts() const { return m_connectionAttempts; }

    // The central's side, reached through queued calls.
    bool centralConnect();
    void centralDisconnect();
    WriteResult centralWrite(const QBluetoothUuid& characteristic, const QByteArray& value);
    bool centralWriteDescriptor(const QBluetoothUuid& characteristic, const QByteArray& value);
    QByteArray centralRead(const QBluetoothUuid& characteristic, bool* ok);

    static QBluetoothUuid batteryServiceUuid();
    static QBluetoothUuid batteryLevelUuid();

signals:
    void notification(const QBluetoothUuid& characteristic, const QByteArray& value);
    void linkLost();

protected:
    void addService(const QBluetoothUuid& uuid, const QList<Characteristic>& characteristics);
    // Sends a notification through the faults; nothing when not connected or not subscribed.
    void notify(const QBluetoothUuid& characteristic, const QByteArray& value);

    virtual WriteResult onWrite(const QBluetoothUuid& characteristic, const QByteArray& value);
    virtual QByteArray onRead(const QBluetoothUuid& characteristic, bool* ok);
    virtual void onSubscriptionChanged(const QBluetoothUuid& characteristic, bool on);
    virtual void onConnectionChanged(bool connected);

    BleTimeSource* m_time;

private:
    void send(const QBluetoothUuid& characteristic, const QByteArray& value);

    QString m_name;
    QBluetoothAddress m_address;
    QList<QBluetoothUuid> m_serviceOrder;
    QMap<QBluetoothUuid, QList<Characteristic>> m_services;
    QMap<QBluetoothUuid, bool> m_subscribed;
    QByteArray m_battery = QByteArray(1, char(87));
    int m_batteryReads = 0;
    bool m_refuse = false;
    bool m_advertising = true;
    bool m_connected = false;
    int m_connectionAttempts = 0;
    int m_dropCount = 0;
    bool m_duplicateNext = false;
    bool m_swapNext = false;
    bool m_stalled = false;
    bool m_holding = false;
    QBluetoothUuid m_heldCharacteristic;
    QByteArray m_held;
    QList<Write> m_writes;
    int m_notificationsSent = 0;
};
