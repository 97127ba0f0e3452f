/*
 * Drives a Talvimark BLE EEG device. The advertised name sets the channel layout and default rate.
 * Once the vendor service is discovered, start() subscribes to the data characteristic and writes
 * a (format, rate) command, deferring if the service is not ready yet. Notifications are checked
 * for counter gaps and decoded into sample blocks. A rate watchdog raises wrongDataRate, and
 * innerStop() sends the stop command and waits in a local loop for its confirmation before
 * closing.
 */
#include "devices/ble/talvimarkdevice.h"

#include "devices/ble/blecontroller.h"
#include "devices/ble/bleservice.h"
#include "devices/ble/bletimesource.h"

#include <QDebug>

#include <limits>

// Channel name lists picked by capabilityByDeviceName(); the list size becomes the channel count.
const QStringList TalvimarkDevice::TM_ChanNames1 = {"O1"};
const QStringList TalvimarkDevice::TM_ChanNames2 = {"O1", "O2"};
const QStringList TalvimarkDevice::TM_ChanNames4 = {"O1", "Fp1", "Fp2", "O2"};
const QStringList TalvimarkDevice::TM_ChanNames6 = {"O1", "T3", "Fp1", "Fp2", "T4", "O2"};
const QStringList TalvimarkDevice::TM_ChanNames8 = {"O1", "P3", "C3", "F3", "F4", "C4", "P4", "O2"};
const QStringList TalvimarkDevice::AB_ChanNames1 = {"ECG"};
const QStringList TalvimarkDevice::AB_ChanNames2 = {"ECG", "ECG2"};

namespace {
// Case-insensitive prefix test against each candidate.
bool startsWithAny(const QString& name, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (name.startsWith(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    return false;
}
} // namespace

TalvimarkDevice::TalvimarkDevice(const QBluetoothDeviceInfo& info, BleTransport* transport, QObject* parent)
    : AbstractBleDevice(info, transport, parent)
{
    const DeviceCapability capability = capabilityByDeviceName(info.name());
    setChannelNames(capability.channels);
    setChannelCount(capability.channels.size());
    setSamplingRate(capability.frequency);
}

TalvimarkDevice::~TalvimarkDevice() = default;

QStringList TalvimarkDevice::ValidNames()
{
    static const QStringList names = {"Talvimark", "TM", "Ardelbrimo"};
    return names;
}

// Case-insensitive, so any name starting with "tm", such as "TM8", qualifies.
bool TalvimarkDevice::isTalvimarkName(const QString& name)
{
    for (const QString& prefix : ValidNames())
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

DeviceCapability TalvimarkDevice::capabilityByDeviceName(const QString& name)
{
    DeviceCapability c;
    // The order matters and these contains() checks are case-sensitive. "Ardelbrimo-2" must come
    // before "Ar", which would match it too. "Ardelbrimo-1" gives 1 channel at 1000 Hz, "TM4x"
    // gives 4 channels at 125 Hz, and unmatched names get 8 channels at 125 Hz.
    if (name.contains(QLatin1String("Ardelbrimo-2"))) {
        c.channels = AB_ChanNames2;
        c.frequency = 500;
    } else if (name.contains(QLatin1String("Ar"))) {
        c.channels = AB_ChanNames1;
        c.frequency = 1000;
    } else if (name.contains(QLatin1String("TM8G (2C"))) {
        c.channels = TM_ChanNames2;
        c.frequency = 250;
    } else if (startsWithAny(name, {"Talvimark-4", "Talvimark4", "TM4", "TG4"})) {
        c.channels = TM_ChanNames4;
        c.frequency = 125;
    } else if (startsWithAny(name, {"Talvimark-6", "Talvimark6", "TM6", "TG6", "Pelquin", "Vastrel-6",
                                    "Vastrel6", "Vastrel"})) {
        c.channels = TM_ChanNames6;
        c.frequency = 125;
    } else {
        c.channels = TM_ChanNames8;
        c.frequency = 125;
    }
    c.deviceType = QStringLiteral("Talvimark");
    return c;
}

bool TalvimarkDevice::isSupportFrameFormat6x3() const
{
    // Only names starting with "Talvimark-6G" use the six-channel single-packet format.
    return bluetoothDeviceInfo().name().startsWith(QLatin1String("Talvimark-6G"), Qt::CaseInsensitive);
}

QBluetoothUuid TalvimarkDevice::serviceUuid()
{
    return QBluetoothUuid(QStringLiteral("{f0001298-0451-4000-b000-000000000000}"));
}

QBluetoothUuid TalvimarkDevice::dataUuid()
{
    return QBluetoothUuid(QStringLiteral("{f0001299-0451-4000-b000-000000000000}"));
}

QBluetoothUuid TalvimarkDevice::controlUuid()
{
    return QBluetoothUuid(QStringLiteral("{f000129a-0451-4000-b000-000000000000}"));
}

void TalvimarkDevice::parseDiscoveredService(const QBluetoothUuid& uuid)
{
    // Ignores other services, a second discovery of this one, and a missing controller.
    if (uuid != serviceUuid() || m_service || !controller())
        return;
    m_service = controller()->createServiceObject(uuid, this);
    if (!m_service)
        return;
    connect(m_service, &BleService::stateChanged, this, &TalvimarkDevice::onServiceStateChanged,
            Qt::QueuedConnection);
    // Direct, so that the local event loop of the stop sequence sees the confirmation.
    connect(m_service, &BleService::characteristicWritten, this, &TalvimarkDevice::onCharacteristicWritten,
            Qt::DirectConnection);
    connect(m_service, &BleService::characteristicChanged, this, &TalvimarkDevice::onCharacteristicChanged,
            Qt::QueuedConnection);
    m_service->discoverDetails();
}

void TalvimarkDevice::onServiceStateChanged(QLowEnergyService::ServiceState state)
{
    // Only the fully discovered state is acted on.
    if (state != QLowEnergyService::ServiceDiscovered || !m_service)
        return;
    m_data = m_service->characteristic(dataUuid());
    // Without the data characteristic the device stays not ready, and a pending start waits.
    if (!m_data.isValid())
        return;
    m_dataConfig = m_data.descriptor(clientConfigurationUuid());
    m_control = m_service->characteristic(controlUuid());
    // Replays a start that was requested before the service was ready, at the rate stored then.
    if (m_control.isValid() && m_startRequested)
        start(int(samplingRate()));
}

bool TalvimarkDevice::isReady() const
{
    // The service, both characteristics and the data descriptor are all required before a start.
    return m_service && m_data.isValid() && m_control.isValid() && m_dataConfig.isValid();
}

bool TalvimarkDevice::start(int samplingRate)
{
    // Stored before the readiness check so a deferred start replays this rate.
    setSamplingRate(samplingRate);
    qDebug() << "RATE" << samplingRate;
    startReadBattery();
    if (!isReady()) {
        m_startRequested = true;
        return false;
    }
    // Notifications are enabled before the start command is written.
    m_service->writeDescriptor(m_dataConfig, notificationsOn());
    // Unsupported rates fall back to 125 Hz. The rate byte is rate/125, so 500 Hz sends 4.
    if (samplingRate != 125 && samplingRate != 250 && samplingRate != 500 && samplingRate != 1000)
        samplingRate = 125;
    setSamplingRate(samplingRate);
    QByteArray command(2, '\0');
    command[0] = char(isSupportFrameFormat6x3() ? 2 : 1);
    command[1] = char(samplingRate / 125);
    m_service->writeCharacteristic(m_control, command, true);
    m_startRequested = false;
    m_streaming = true;
    watchConnection();
    return true;
}

void TalvimarkDevice::onCharacteristicChanged(const BleCharacteristic& characteristic,
                                              const QByteArray& value)
{
    // Only the data characteristic notifies; anything else is not ours to decode.
    if (characteristic.uuid() != dataUuid() || !m_streaming)
        return;
    // The decoder is rebuilt, and the gap tracker reset, whenever the channel count no longer
    // matches.
    if (!m_grabber || m_grabber->channelCount() != channelCount()) {
        m_grabber = std::make_unique<TalvimarkDataGrabber>(
            channelCount(), isSupportFrameFormat6x3() ? TalvimarkFrameFormat18 : TalvimarkFrameFormat0);
        m_grabber->setName(name());
        m_gaps.reset();
        m_gaps.setPacketsPerSecond(packetsPerSecond());
    }
    // Byte 0 counts packets; a jump in it is a run of packets that never arrived, reported
    // before the block that follows the gap.
    if (value.size() == TalvimarkDataGrabber::PacketSize) {
        // Only full-size packets feed the gap tracker, with their counter byte and arrival time.
        const qint64 missing = m_gaps.add(quint8(value[0]), m_time->now());
        if (missing > 0) {
            qDebug().noquote() << name() + " lost " + QString::number(missing) + " packets";
            // Clamped so a huge gap still fits the int signal argument.
            emit packetsLost(int(qMin<qint64>(missing, std::numeric_limits<int>::max())));
        }
    }
    const QVector<QVector<float>> block = m_grabber->addData(value);
    counter()->setLostPackets(m_grabber->lostPackets());
    // Empty results, such as a partial frame, emit nothing.
    if (!block.isEmpty() && !block.first().isEmpty())
        emitSample(block);
}

double TalvimarkDevice::packetsPerSecond() const
{
    if (isSupportFrameFormat6x3())
        return m_samplingRate; // one sample per packet
    // Four packets per frame. If a frame held 3 samples, 125 Hz would mean 125 × 4 / 3 ≈ 166.7
    // packets per second; a zero frame size gives 0.
    const int perFrame = TalvimarkDataGrabber::samplesPerFrame(m_channelCount);
    return perFrame > 0 ? double(m_samplingRate) * 4.0 / perFrame : 0.0;
}

void TalvimarkDevice::onCharacteristicWritten(const BleCharacteristic& characteristic, const QByteArray&)
{
    // Only the first confirmed control write during a stop counts. Waking waitFor() lets
    // innerStop() finish early.
    if (characteristic.uuid() != controlUuid() || !m_stopping || m_stopConfirmed)
        return;
    m_stopConfirmed = true;
    qDebug() << "STOP CHAR WRITTEn!";
    m_time->stopWaiting();
}

void TalvimarkDevice::innerWatchConnection()
{
    if (m_watchEnded)
        return;
    const float rate = samplingRate();
    // The ratio of the measured data rate to the set rate; it is 0 when no rate is set.
    const double ratio = rate > 0 ? double(dataRate()) / rate : 0.0;
    // The tick that reaches WatchLimit ends watching for good without being evaluated.
    if (++m_watchTicks == WatchLimit) {
        qDebug() << "From now on bad frame rate is not watched";
        m_watchEnded = true;
        return;
    }
    // Ratios at or below 0.3 neither raise nor lower the bad count.
    if (ratio <= 0.3)
        return;
    const int before = m_badRateCount;
    // Ratios outside 0.59–1.3 raise the count, and good ones lower it toward 0. Going from
    // threshold−1 to threshold emits, while climbing past it does not.
    if (ratio < 0.59 || ratio > 1.3) {
        qDebug().noquote() << "KINDA WRONG DATA RATE " + QString::number(ratio, 'g', 6);
        ++m_badRateCount;
    } else if (m_badRateCount > 0) {
        --m_badRateCount;
    }
    // Only on arriving at the threshold: a count that stays put does not raise the alarm again.
    if (m_badRateCount == BadRateThreshold && before != BadRateThreshold) {
        emit wrongDataRate();
        qDebug() << "WRONG DATA RATE!!!";
    }
}

void TalvimarkDevice::innerStop()
{
    m_startRequested = false;
    m_streaming = false;
    // The stop handshake is attempted only over a live connection.
    m_stopping = connectionState() == ConnectionStates::CONNECTED;
    if (!m_stopping) {
        m_stopConfirmed = true;
        qDebug() << "ALREADY STOPPED" << name();
        // No data yet, but the link (and a deferred start) may be up: drop it all the same.
        close();
        return;
    }
    m_stopConfirmed = false;
    if (m_service) {
        if (m_dataConfig.isValid())
            m_service->writeDescriptor(m_dataConfig, notificationsOff());
        if (m_control.isValid())
            m_service->writeCharacteristic(m_control, QByteArray(2, '\0'), true);
    }
    // The wait loop runs events that may delete this device; the QPointer detects that.
    QPointer<TalvimarkDevice> self(this);
    const qint64 started = m_time->now();
    // Waits in slices of at most 100 ms until confirmed or StopTimeoutMs has passed. If the
    // timeout were 1000 ms and 950 ms had elapsed, the last slice would be 50 ms.
    while (self && !m_stopConfirmed && m_time->now() - started < StopTimeoutMs)
        m_time->waitFor(int(qMin<qint64>(100, StopTimeoutMs - (m_time->now() - started))));
    // If the device was destroyed during the wait, no member is touched.
    if (!self)
        return;
    // The link is closed whether the stop was confirmed or timed out.
    m_stopping = false;
    qDebug() << "STOPPED" << name() << "in" << m_time->now() - started << "ms";
    close();
}
