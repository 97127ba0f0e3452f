#pragma once

#include "devices/connectionstate.h"
#include "devices/datacounter.h"
#include "infra/connectionhelper.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// Base of every signal source: Bluetooth LE headsets and belts, the generator and the EDF player.
//
// A device delivers samples as a channel-wise block (outer index: channel in channelNames()
// order; inner: samples oldest first; all channels the same length), in the channel's physical
// unit (microvolts for EEG). Devices live in their engine's thread and emit every signal from it.
//
// The order of the signals below is relied upon by code that connects to them by index.
class AbstractDevice : public QObject
{
    Q_OBJECT
public:
    explicit AbstractDevice(QObject* parent = nullptr);
    ~AbstractDevice() override;

    // Counts the block, emits dataReady and marks the device connected on its first block.
    void emitSample(const QVector<QVector<float>>& channelWise);
    // Emits accelerometerDataReady for a non-empty block; the rate counter is not touched.
    void emitAccelerometerSample(const QVector<QVector<float>>& channelWise);
    // Samples per second of one channel over the counter window.
    float dataRate() const;

    DataCounter* counter() const { return m_counter; }

public slots:
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool start(int samplingRate) = 0;
    virtual bool stop() = 0;
    virtual bool hasBattery() = 0;
    virtual bool hasImpedance() = 0;
    virtual bool hasAccelerometer();
    virtual void measureImpedance(bool on);
    virtual QString deviceType() = 0;
    virtual QString deviceVersion() = 0;
    virtual ConnectionState connectionState();
    virtual QStringList channelNames();
    virtual int channelCount();
    virtual float samplingRate();
    virtual QString name();
    virtual QString privateName();
    virtual int batteryLevel();
    virtual void setBatteryLevel(int level);
    virtual QString receiverId();
    virtual void setReceiverId(QString id);
    virtual void customCommand(QString command);

signals:
    void disconnected();
    void connected();
    void batteryLevelUpdated(int value);
    void dataReady(QVector<QVector<float>> channelWise);
    void accelerometerDataReady(QVector<QVector<float>> channelWise);
    void impedanceFetched(QList<double> impedances);
    void connectionStateChanged();
    void wrongDataRate();
    void accelerometerData(float x, float y, float z);
    // A run of notification packets that never arrived; count is the number of packets missing
    // from the run, not 1 per run. Emitted by the Bluetooth devices whose packets carry a
    // counter, before the first block that follows the gap. Declared last so that the indices
    // of the signals above stay as they are.
    void packetsLost(int count);

protected:
    void setConnected(bool connected);
    void setConnectedState(ConnectionState state);
    void setName(const QString& name) { m_name = name; }
    void setChannelNames(const QStringList& names) { m_channelNames = names; }
    void setChannelCount(int count) { m_channelCount = count; }
    void setSamplingRate(float rate) { m_samplingRate = rate; }
    ConnectionHelper& connections() { return m_connections; }

    DataCounter* m_counter;
    QString m_name;
    QString m_privateName;
    QStringList m_channelNames;
    QString m_receiverId;
    int m_channelCount = 0;
    int m_batteryLevel = -1; // percent, -1 unknown
    float m_samplingRate = 0.0f;
    ConnectionState m_connectionState = ConnectionStates::NOT_CONNECTED;

private:
    ConnectionHelper m_connections;
};

Q_DECLARE_METATYPE(QVector<QVector<float>>)
