/*
 * Holds the state shared by every device and turns changes to it into signals. emitSample() is the
 * path every block takes: it counts the block, passes it on and marks the device connected.
 * setConnectedState() emits the change signals only when the state actually changes.
 */
#include "devices/abstractdevice.h"

AbstractDevice::AbstractDevice(QObject* parent) : QObject(parent), m_counter(new DataCounter(this))
{
    // Registered so that blocks and impedance lists can travel through queued connections to other
    // threads.
    qRegisterMetaType<QVector<QVector<float>>>("QVector<QVector<float>>");
    qRegisterMetaType<QList<double>>("QList<double>");
}

AbstractDevice::~AbstractDevice() = default;

void AbstractDevice::emitSample(const QVector<QVector<float>>& channelWise)
{
    if (channelWise.isEmpty())
        return;
    // The counter gets the first channel's length (one sample per time point), not the total
    // across channels.
    m_counter->addSamples(channelWise.first().size());
    emit dataReady(channelWise);
    // dataReady goes out before connected, so listeners of connected already have the first block;
    // this path does not go through setConnectedState().
    if (m_connectionState != ConnectionStates::CONNECTED) {
        m_connectionState = ConnectionStates::CONNECTED;
        emit connectionStateChanged();
        emit connected();
    }
}

void AbstractDevice::emitAccelerometerSample(const QVector<QVector<float>>& channelWise)
{
    if (!channelWise.isEmpty())
        emit accelerometerDataReady(channelWise);
}

float AbstractDevice::dataRate() const
{
    return m_counter->dataRate();
}

bool AbstractDevice::hasAccelerometer()
{
    return false;
}

void AbstractDevice::measureImpedance(bool) {}

ConnectionState AbstractDevice::connectionState()
{
    return m_connectionState;
}

QStringList AbstractDevice::channelNames()
{
    return m_channelNames;
}

int AbstractDevice::channelCount()
{
    return m_channelCount;
}

float AbstractDevice::samplingRate()
{
    return m_samplingRate;
}

QString AbstractDevice::name()
{
    return m_name;
}

QString AbstractDevice::privateName()
{
    return m_privateName.isEmpty() ? m_name : m_privateName;
}

int AbstractDevice::batteryLevel()
{
    return m_batteryLevel;
}

void AbstractDevice::setBatteryLevel(int level)
{
    // Only the top is capped: 150 becomes 100, while -1 for unknown passes through; an unchanged
    // level emits nothing.
    level = qMin(level, 100);
    if (level == m_batteryLevel)
        return;
    m_batteryLevel = level;
    emit batteryLevelUpdated(level);
}

QString AbstractDevice::receiverId()
{
    return m_receiverId;
}

void AbstractDevice::setReceiverId(QString id)
{
    m_receiverId = id;
}

void AbstractDevice::customCommand(QString) {}

void AbstractDevice::setConnected(bool connected)
{
    setConnectedState(connected ? ConnectionStates::CONNECTED : ConnectionStates::NOT_CONNECTED);
}

void AbstractDevice::setConnectedState(ConnectionState state)
{
    if (state == m_connectionState)
        return;
    m_connectionState = state;
    emit connectionStateChanged();
    // States other than connected and not connected emit only connectionStateChanged.
    if (state == ConnectionStates::CONNECTED)
        emit connected();
    else if (state == ConnectionStates::NOT_CONNECTED)
        emit disconnected();
}
