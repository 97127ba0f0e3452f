/*
 * Implements the Cinchwave family of Bluetooth LE headsets and EMG sensors on the common BLE
 * device base. The constructor picks the model from the advertised name, which sets the channel
 * names, count, rate and decoder. Service discovery fills in the data-service characteristics
 * (samples, impedance, motion) and the control-service ones (command, calibration). start writes
 * the notification descriptors and a signed settings command, or records the request for
 * retryPendingStart to repeat once both services are ready. Sample notifications become emitted
 * blocks; impedance and calibration arrive as reads, and impedance polling and the LED blink run
 * on the transport's timers.
 */
#include "devices/ble/cinchwavedevice.h"

#include "devices/ble/blecontroller.h"
#include "devices/ble/bleservice.h"
#include "devices/ble/bletimer.h"
#include "devices/ble/bletimesource.h"
#include "devices/ble/protocol/cinchwavecalibration.h"
#include "devices/ble/protocol/cinchwavemessages.h"
#include "devices/ble/protocol/cinchwavesensorparser.h"
#include "devices/ble/protocol/cinchwavesigner.h"

#include <QDebug>

#include <limits>

// Channel name lists for the 1-, 16- and 21-channel models. The constructor's choice sets
// channelCount, which start uses to pick the settings command.
const QStringList CinchwaveDevice::CW_ChanNames1 = {"ECG"};
const QStringList CinchwaveDevice::CW_ChanNames16 = {"Fp1", "Fp2", "F3", "F4", "C3", "C4", "P3", "P4",
                                                     "O1",  "O2",  "T7", "T8", "Fz", "Cz", "Pz", "Aux"};
const QStringList CinchwaveDevice::CW_ChanNames21 = {"Fp1", "Fp2", "F3", "F4", "C3", "C4", "P3",
                                                     "P4",  "O1",  "O2", "F7", "F8", "T3", "T4",
                                                     "T5",  "T6",  "A1", "A2", "Fz", "Cz", "Pz"};

namespace {
// Advertised name of a cap that is presented under a different name; privateName keeps it, and
// hasImpedance is false for it.
const char* const UnrenamedCapName = "CW2-EEG16-1024";

bool isOneChannelModel(const QString& name)
{
    // Built once: 8 listed numbers plus 1162 to 1171, 18 names in all, compared
    // case-insensitively.
    static const QStringList names = [] {
        QStringList list;
        for (int n : {1033, 1086, 1106, 1107, 1108, 1109, 1110, 1111})
            list << QStringLiteral("CW2-EEG16-%1").arg(n);
        for (int n = 1162; n <= 1171; ++n)
            list << QStringLiteral("CW2-EEG16-%1").arg(n);
        return list;
    }();
    return names.contains(name, Qt::CaseInsensitive);
}
} // namespace

CinchwaveDevice::CinchwaveDevice(const QBluetoothDeviceInfo& info, BleTransport* transport,
                                 const CinchwaveKeys& keys, QObject* parent)
    : AbstractBleDevice(info, transport, parent), m_keys(keys)
{
    // The branches are tried in order: exact unrenamed name, 21-channel prefix, QELMOR prefix,
    // one-channel list, otherwise 16 channels. Example: "CW2-EEG16-1165" is in the list and
    // becomes "ARB-1165", with one "ECG" channel at 1000 Hz. Only the 21-channel, EMG and
    // one-channel branches set a sampling rate.
    QString name = info.name();
    m_privateName = name;
    if (name == QLatin1String(UnrenamedCapName)) {
        name = QStringLiteral("TM16-Cap (0001)");
        setChannelNames(CW_ChanNames16);
    } else if (name.startsWith(QLatin1String("CW2-EEG21-"), Qt::CaseInsensitive)) {
        setChannelNames(CW_ChanNames21);
        setSamplingRate(250);
    } else if (name.startsWith(QLatin1String("QELMOR"), Qt::CaseInsensitive)) {
        m_emg = true;
        setChannelNames({QStringLiteral("EMG")});
        setSamplingRate(1000);
    } else if (isOneChannelModel(name)) {
        name.replace(QLatin1String("CW2-EEG16-"), QLatin1String("ARB-"), Qt::CaseInsensitive);
        setChannelNames(CW_ChanNames1);
        setSamplingRate(1000);
    } else {
        setChannelNames(CW_ChanNames16);
    }
    setName(name);
    setChannelCount(channelNames().size());
    // The decoder is sized from the final channel count, so it must follow setChannelCount.
    m_decoder = CinchwavePacketDecoder(channelCount());
}

CinchwaveDevice::~CinchwaveDevice() = default;

QStringList CinchwaveDevice::ValidNames()
{
    static const QStringList names = {"CW2", "QELMOR"};
    return names;
}

bool CinchwaveDevice::isCinchwaveName(const QString& name)
{
    // Case-insensitive prefix match, unlike capabilityByDeviceName, which searches
    // case-sensitively anywhere in the name.
    for (const QString& prefix : ValidNames())
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

DeviceCapability CinchwaveDevice::capabilityByDeviceName(const QString& name)
{
    DeviceCapability c;
    // QELMOR is tested first. Every other name containing CW2 is reported as 16 channels at 1000
    // Hz whatever its model, and any other name gets a default DeviceCapability.
    if (name.contains(QLatin1String("QELMOR"))) {
        c.channels = QStringList{QStringLiteral("EMG")};
        c.frequency = 1000;
        c.deviceType = QStringLiteral("QELMOR");
    } else if (name.contains(QLatin1String("CW2"))) {
        c.channels = CW_ChanNames16;
        c.frequency = 1000;
        c.deviceType = QStringLiteral("Cinchwave");
    }
    return c;
}

QByteArray CinchwaveDevice::ledBytes(uint8_t r, uint8_t g, uint8_t b)
{
    return CinchwaveMessages::ledBytes(r, g, b);
}

// Static wrappers around the protocol helpers; the signing key is the one the given keys hold for
// the given model type.
QByteArray CinchwaveDevice::signData(const QByteArray& message, CinchwaveType type, const CinchwaveKeys& keys)
{
    return CinchwaveSigner::signData(message, keys.key(type));
}

QByteArray CinchwaveDevice::signedMessageBytes(const QByteArray& message, CinchwaveType type,
                                               const CinchwaveKeys& keys)
{
    return CinchwaveSigner::signedMessageBytes(message, keys.key(type));
}

int CinchwaveDevice::read3BytesToInt(const QByteArray& bytes, int offset)
{
    return CinchwavePacketDecoder::read3BytesToInt(bytes, offset);
}

QVector<QVector<float>> CinchwaveDevice::ParseEMGData(const QByteArray& bytes, int* counter)
{
    return CinchwaveSensorParser::parseEmg(bytes, counter);
}

QVector<QVector<float>> CinchwaveDevice::ParseEEMG_X_Y_Z_Data(const QByteArray& bytes, int* counter)
{
    return CinchwaveSensorParser::parseMotion(bytes, counter);
}

QBluetoothUuid CinchwaveDevice::dataServiceUuid()
{
    return QBluetoothUuid(QStringLiteral("{5775ab91-ee53-57e1-a77b-1c87183bd78c}"));
}

QBluetoothUuid CinchwaveDevice::sampleUuid()
{
    return QBluetoothUuid(QStringLiteral("{75851135-953a-7739-c781-5a935531397a}"));
}

QBluetoothUuid CinchwaveDevice::impedanceUuid()
{
    return QBluetoothUuid(QStringLiteral("{7cece531-5773-5598-b885-5c193377de57}"));
}

QBluetoothUuid CinchwaveDevice::motionUuid()
{
    return QBluetoothUuid(QStringLiteral("{a397cc38-e8c3-5d7c-9353-31bae53881ff}"));
}

QBluetoothUuid CinchwaveDevice::controlServiceUuid()
{
    return QBluetoothUuid(QStringLiteral("{a183c5a7-1e93-8deb-a113-e8d5bb5581db}"));
}

QBluetoothUuid CinchwaveDevice::commandUuid()
{
    return QBluetoothUuid(QStringLiteral("{7395ca15-5997-5a1b-a138-75a7a573b8e5}"));
}

QBluetoothUuid CinchwaveDevice::calibrationUuid()
{
    return QBluetoothUuid(QStringLiteral("{13553757-7d95-5fd9-91b3-87cf759abc79}"));
}

bool CinchwaveDevice::hasImpedance()
{
    return privateName() != QLatin1String(UnrenamedCapName);
}

void CinchwaveDevice::parseDiscoveredService(const QBluetoothUuid& uuid)
{
    if (!controller())
        return;
    // Each service object is made once. Data-service state changes and notifications use queued
    // connections, so they run after the emitting call returns.
    if (uuid == dataServiceUuid() && !m_dataService) {
        m_dataService = controller()->createServiceObject(uuid, this);
        if (!m_dataService)
            return;
        connect(m_dataService, &BleService::stateChanged, this, &CinchwaveDevice::onDataServiceStateChanged,
                Qt::QueuedConnection);
        connect(m_dataService, &BleService::characteristicChanged, this,
                &CinchwaveDevice::onCharacteristicChanged, Qt::QueuedConnection);
        // The impedance characteristic belongs to this service, so its reads are reported here.
        connect(m_dataService, &BleService::characteristicRead, this, &CinchwaveDevice::onCharacteristicRead);
        m_dataService->discoverDetails();
    } else if (uuid == controlServiceUuid() && !m_controlService) {
        m_controlService = controller()->createServiceObject(uuid, this);
        if (!m_controlService)
            return;
        connect(m_controlService, &BleService::stateChanged, this,
                &CinchwaveDevice::onControlServiceStateChanged);
        connect(m_controlService, &BleService::characteristicRead, this,
                &CinchwaveDevice::onCharacteristicRead);
        m_controlService->discoverDetails();
    }
}

void CinchwaveDevice::onDataServiceStateChanged(QLowEnergyService::ServiceState state)
{
    if (state != QLowEnergyService::ServiceDiscovered || !m_dataService)
        return;
    m_sample = m_dataService->characteristic(sampleUuid());
    m_sampleConfig = m_sample.descriptor(clientConfigurationUuid());
    m_impedance = m_dataService->characteristic(impedanceUuid());
    if (m_emg) {
        m_motion = m_dataService->characteristic(motionUuid());
        m_motionConfig = m_motion.descriptor(clientConfigurationUuid());
    }
    // start may have been asked for before discovery finished. Both handlers retry, but only once
    // both services are discovered does allServicesValid pass.
    retryPendingStart();
}

void CinchwaveDevice::onControlServiceStateChanged(QLowEnergyService::ServiceState state)
{
    if (state != QLowEnergyService::ServiceDiscovered || !m_controlService)
        return;
    m_command = m_controlService->characteristic(commandUuid());
    if (!m_emg)
        m_calibration = m_controlService->characteristic(calibrationUuid());
    retryPendingStart();
}

void CinchwaveDevice::retryPendingStart()
{
    if (m_startRequested && allServicesValid())
        start(int(samplingRate()));
}

bool CinchwaveDevice::allServicesValid() const
{
    if (!m_dataService || !m_controlService || !m_command.isValid() || !m_sample.isValid())
        return false;
    if (!m_emg && !m_calibration.isValid())
        return false;
    if (m_emg && !m_motion.isValid())
        return false;
    return true;
}

bool CinchwaveDevice::start(int samplingRate)
{
    qDebug() << "CW ADC" << samplingRate;
    // The applied rate from effectiveRate is stored, and the impedance timer stopped, before any
    // check, so even a failed or deferred start leaves impedance mode off.
    const int code = CinchwaveMessages::rateCode(samplingRate);
    setSamplingRate(CinchwaveMessages::effectiveRate(samplingRate));
    if (m_impedanceTimer)
        m_impedanceTimer->stop();
    m_impedanceMode = false;
    m_streaming = true;
    startReadBattery();

    // Missing services or sample/command characteristics mean discovery is not done yet: the
    // request is recorded and retried by retryPendingStart.
    if (!m_dataService || !m_controlService || !m_command.isValid() || !m_sample.isValid()) {
        m_startRequested = true;
        return false;
    }
    // From here the request is consumed, so the failures below are not retried.
    m_startRequested = false;
    if (!allServicesValid()) {
        // Both services are there but lack a characteristic this model needs: it cannot stream.
        qDebug() << name() << "Cinchwave services incomplete, cannot start";
        m_streaming = false;
        return false;
    }
    // Without a key for this model no command can be signed, so streaming is not begun.
    if (!m_keys.hasKey(cinchwaveType())) {
        qWarning() << name() << "no signing key configured for this model, cannot start";
        m_streaming = false;
        return false;
    }

    m_dataService->writeDescriptor(m_sampleConfig, notificationsOn());
    if (m_emg) {
        m_dataService->writeDescriptor(m_motionConfig, notificationsOn());
        writeSettingsEMG();
    } else {
        // Count 21 selects the 21-channel settings; otherwise the one-channel flag is passed. EEG
        // models then read the calibration record, which onCharacteristicRead handles.
        if (channelCount() == 21)
            writeSettings21(code);
        else
            writeSettings(code, channelCount() == 1);
        m_controlService->readCharacteristic(m_calibration);
    }
    m_emgGaps.reset();
    // Expected packet rate for gap counting: the sampling rate divided by
    // CinchwaveSensorParser::EmgSamples.
    m_emgGaps.setPacketsPerSecond(double(m_samplingRate) / CinchwaveSensorParser::EmgSamples);
    // The watchdog resets the rate counter and starts the grace period for the first block.
    watchConnection();
    return true;
}

bool CinchwaveDevice::writeSettings(const QByteArray& message)
{
    if (!m_controlService || !m_command.isValid())
        return false;
    // An empty result means no key for this model. Otherwise the signed bytes are written with
    // response.
    const QByteArray wire = CinchwaveSigner::signedMessageBytes(message, m_keys.key(cinchwaveType()));
    if (wire.isEmpty()) {
        qWarning() << name() << "no signing key configured, command not sent";
        return false;
    }
    m_controlService->writeCharacteristic(m_command, wire, true);
    return true;
}

bool CinchwaveDevice::writeSettings(int rateCode, bool oneChannel)
{
    return writeSettings(CinchwaveMessages::eegSettings(rateCode, oneChannel));
}

bool CinchwaveDevice::writeSettings21(int rateCode)
{
    return writeSettings(CinchwaveMessages::eeg21Settings(rateCode));
}

bool CinchwaveDevice::writeSettingsEMG()
{
    return writeSettings(CinchwaveMessages::emgSettings());
}

void CinchwaveDevice::stopStreaming()
{
    if (m_impedanceTimer)
        m_impedanceTimer->stop();
    // Cleared first, so notifications still queued are dropped by onCharacteristicChanged.
    // Notifications are switched off only on descriptors that were found.
    m_streaming = false;
    writeSettings(CinchwaveMessages::stop());
    if (m_dataService) {
        if (m_sampleConfig.isValid())
            m_dataService->writeDescriptor(m_sampleConfig, notificationsOff());
        if (m_motionConfig.isValid())
            m_dataService->writeDescriptor(m_motionConfig, notificationsOff());
    }
}

void CinchwaveDevice::innerStop()
{
    m_impedanceMode = false;
    // Cleared so that a service discovery finishing later does not restart streaming after the
    // stop.
    m_startRequested = false;
    stopStreaming();
}

void CinchwaveDevice::measureImpedance(bool on)
{
    // Turning impedance off always restarts streaming at the current rate, even if no stream ran
    // before.
    if (!on) {
        if (m_impedanceTimer)
            m_impedanceTimer->stop();
        m_impedanceMode = false;
        start(int(samplingRate()));
        return;
    }
    if (m_emg || !hasImpedance())
        return;
    if (m_streaming) {
        // End the stream but keep the link: a full stop() would announce a disconnect.
        stopStreaming();
        // Queues the watchdog stop, so the absence of sample blocks during impedance mode does not
        // trigger a stop.
        stopTimer();
    }
    // Created once. Each timeout reads the impedance characteristic, and the value comes back
    // through onCharacteristicRead as impedanceFetched.
    if (!m_impedanceTimer) {
        m_impedanceTimer = m_time->createTimer(QStringLiteral("Cinchwave impedance"), this);
        connect(m_impedanceTimer, &BleTimer::timeout, this, [this] {
            if (m_dataService && m_impedance.isValid())
                m_dataService->readCharacteristic(m_impedance);
        });
    }
    // Impedance mode is entered by its own signed settings command, followed by periodic reads.
    m_impedanceMode = true;
    writeSettings(CinchwaveMessages::impedanceSettings());
    m_impedanceTimer->start(ImpedancePeriodMs);
}

void CinchwaveDevice::onCharacteristicChanged(const BleCharacteristic& characteristic,
                                              const QByteArray& value)
{
    // Notifications still queued after a stop, or from a characteristic we did not ask for, are dropped.
    if (!m_streaming)
        return;
    if (characteristic.uuid() == sampleUuid()) {
        // Only the EMG parser reports a packet counter. For EEG it stays -1, so gaps are counted
        // only for EMG.
        int packetCounter = -1;
        const QVector<QVector<float>> block =
            m_emg ? CinchwaveSensorParser::parseEmg(value, &packetCounter) : m_decoder.decode(value);
        if (packetCounter >= 0) {
            const qint64 missing = m_emgGaps.add(quint32(packetCounter), m_time->now());
            if (missing > 0) {
                qDebug().noquote() << name() + " lost " + QString::number(missing) + " packets";
                // The missing count is capped to the int range for the signal.
                emit packetsLost(int(qMin<qint64>(missing, std::numeric_limits<int>::max())));
            }
        }
        // An empty block means the notification gave no samples; it is logged and dropped.
        if (!block.isEmpty())
            emitSample(block);
        else
            qDebug() << "Dropped a sample notification of" << value.size() << "bytes from" << name();
    } else if (m_emg && characteristic.uuid() == motionUuid()) {
        // Motion data is taken only from EMG models, and only when its first row has values.
        const QVector<QVector<float>> motion = CinchwaveSensorParser::parseMotion(value);
        if (!motion.isEmpty() && !motion.first().isEmpty())
            emitAccelerometerSample(motion);
    }
}

// Connected to both services, so impedance and calibration reads both arrive here.
void CinchwaveDevice::onCharacteristicRead(const BleCharacteristic& characteristic, const QByteArray& value)
{
    if (characteristic.uuid() == impedanceUuid()) {
        const QList<double> impedances = CinchwaveSensorParser::parseImpedance(value);
        if (!impedances.isEmpty())
            emit impedanceFetched(impedances);
    } else if (characteristic.uuid() == calibrationUuid() && !m_emg) {
        const auto calibration = CinchwaveCalibration::parse(value, channelCount());
        // A rejected record leaves the decoder with its previous calibration, or none.
        if (!calibration) {
            qDebug() << name()
                     << "calibration record rejected (too short, or gains not finite as floats), size"
                     << value.size();
            return;
        }
        m_decoder.setCalibration(*calibration);
        m_factors = calibration->factor;
        m_calibrated = true;
    }
}

void CinchwaveDevice::customCommand(QString command)
{
    // Only EMG models act on "blink"; every other command is ignored.
    if (command == QLatin1String("blink") && m_emg)
        blink();
}

void CinchwaveDevice::writeLed(uint8_t r, uint8_t g, uint8_t b)
{
    // LED bytes are written unsigned, unlike the settings commands.
    if (m_controlService && m_command.isValid())
        m_controlService->writeCharacteristic(m_command, CinchwaveMessages::ledBytes(r, g, b), true);
}

void CinchwaveDevice::blink()
{
    // Green at once, then 11 single-shot timers: off at 500 ms, green at 1000 ms, and so on every
    // 500 ms up to green at 5000 ms, ending blue at 5500 ms. Each timer deletes itself after
    // writing its colour.
    writeLed(0, 0xFF, 0);
    struct Step
    {
        int atMs;
        uint8_t r, g, b;
    };
    static const Step steps[] = {{500, 0, 0, 0},  {1000, 0, 0xFF, 0}, {1500, 0, 0, 0},   {2000, 0, 0xFF, 0},
                                 {2500, 0, 0, 0}, {3000, 0, 0xFF, 0}, {3500, 0, 0, 0},   {4000, 0, 0xFF, 0},
                                 {4500, 0, 0, 0}, {5000, 0, 0xFF, 0}, {5500, 0, 0, 0xFF}};
    for (const Step& step : steps) {
        BleTimer* timer = m_time->createTimer(QString(), this);
        timer->setSingleShot(true);
        connect(timer, &BleTimer::timeout, this, [this, timer, step] {
            writeLed(step.r, step.g, step.b);
            timer->deleteLater();
        });
        timer->start(step.atMs);
    }
}
