/*
 * Replays an EDF/BDF file as a device. setPath opens the file and loads its samples into m_window;
 * open and start run a precise timer every kTickMs. Each tick turns the clock time since the
 * previous tick into a sample count, copies that many from m_position and emits them with
 * emitSample, wrapping to the start at the end of the file. unload, called by setPath and close,
 * stops the timer and drops the file, the channels and the timing state.
 */
#include "core/sources/edfvirtualdevice.h"

#include "files/edfreader.h"
#include "infra/ntimer.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <cmath>

EDFVirtualDevice::EDFVirtualDevice(QObject* parent) : AbstractDevice(parent), m_timer(new NTimer(this))
{
    setName(QStringLiteral("EDFVirtualDevice"));
    m_timer->setObjectName(QStringLiteral("EDFVirtualDeviceTimer"));
    m_timer->setInterval(kTickMs);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &EDFVirtualDevice::onDataTimer);
    // Marked connected from construction: there is no hardware link to wait for.
    setConnectedState(ConnectionStates::CONNECTED);
}

EDFVirtualDevice::~EDFVirtualDevice() = default;

void EDFVirtualDevice::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // The counter reads the same clock, so both take their time from one source.
    counter()->setClock(m_clock);
}

qint64 EDFVirtualDevice::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

void EDFVirtualDevice::unload()
{
    m_timer->stop();
    m_window.clear();
    // The window is cleared first, as it holds a raw pointer to this reader.
    m_reader.reset();
    m_length = 0;
    m_position = 0;
    m_previousTick = 0;
    m_carry = 0.0f;
    AbstractDevice::setChannelNames({});
    setChannelCount(0);
}

void EDFVirtualDevice::setPath(const QString& path)
{
    // A failed open leaves no channels, so open and start do not run the timer; m_path is kept
    // even then.
    unload();
    m_path = path;
    auto reader = std::make_unique<EDFReader>(path);
    if (!reader->open()) {
        qDebug() << "Error opening file" << path << reader->errorString();
        return;
    }
    const float rate = reader->samplingRate();
    // Written as !(rate > 0) so a NaN rate is rejected too.
    if (!(rate > 0.0f) || reader->channelAmount() <= 0 || reader->lengthSamples() <= 0) {
        qDebug() << "Error opening file" << path << "- no samples to replay";
        return;
    }
    // load keeps the raw reader pointer only for a piecewise file; that is why the reader is moved
    // into m_reader below in that case alone.
    if (!m_window.load(reader.get(), m_memoryLimit)) {
        qDebug() << "Error opening file" << path << m_window.errorString();
        return;
    }
    m_length = reader->lengthSamples();
    setSamplingRate(rate);
    m_samplesPerMs = rate / 1000.0f;
    // Example: 250 Hz gives 10; the first data tick replaces it with the count actually sent.
    m_samplesThisTick = int(std::trunc(rate / 25.0f));
    QStringList names;
    for (const QString& name : reader->getChannelNames())
        names << name.trimmed();
    AbstractDevice::setChannelNames(names);
    setChannelCount(names.size());
    // A file held whole needs its reader no more; a piecewise one keeps reading through it.
    if (m_window.isPiecewise())
        m_reader = std::move(reader);
}

void EDFVirtualDevice::open()
{
    if (channelCount() > 0)
        m_timer->start();
}

void EDFVirtualDevice::close()
{
    unload();
}

bool EDFVirtualDevice::start(int)
{
    // The first tick only takes the time: a pause is not caught up in one burst.
    m_previousTick = 0;
    m_carry = 0.0f;
    if (channelCount() > 0)
        m_timer->start();
    return true;
}

bool EDFVirtualDevice::stop()
{
    m_timer->stop();
    return true;
}

void EDFVirtualDevice::onDataTimer()
{
    const qint64 t = now();
    // The first tick after start, and any tick whose clock has gone back, only records the time.
    if (m_previousTick == 0 || t < m_previousTick) {
        m_previousTick = t;
        m_carry = 0.0f;
        return;
    }
    // The cap bounds the burst after a stall. Example: 250 Hz is 0.25 samples per ms, so 40 ms
    // with a carry of 0.1 give x = 10.1, n = 10 and a carry of 0.1 for the next tick.
    const qint64 elapsed = std::min<qint64>(t - m_previousTick, kMaxCatchUpMs);
    m_previousTick = t;
    const float x = float(elapsed) * m_samplesPerMs + m_carry;
    const int n = int(std::floor(x));
    m_carry = x - float(n);
    m_samplesThisTick = n;
    const int channels = channelCount();
    if (n <= 0 || channels <= 0 || m_length <= 0)
        return;

    const qint64 p = m_position;
    // Clipped at the end of the file: the samples of this tick beyond it are not taken from the
    // start.
    const int available = int(std::min<qint64>(n, m_length - p));
    QVector<QVector<float>> block(channels);
    for (QVector<float>& channel : block)
        channel.resize(available);
    // A failed read stops the replay and reports the device as disconnected.
    if (!m_window.copy(p, available, block, 0)) {
        qDebug() << "EDFVirtualDevice: replay of" << m_path << "stopped:" << m_window.errorString();
        m_timer->stop();
        setConnected(false);
        return;
    }
    // Example: length 1000, p = 995 and n = 10 send 5 samples and the next tick starts at 0.
    m_position = p + n >= m_length ? 0 : p + n;
    emitSample(block);
}
