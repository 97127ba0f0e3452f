/*
 * Synthesises test signals on a timer: each tick turns the elapsed time into a whole number of
 * samples, fills a channels by samples block with the selected waveform and emits it. The sine
 * family and the random noise use process-wide state shared by every generator in every thread: a
 * sample index counter advanced atomically and one seeded sequence under a mutex. Saw, square wave
 * and ECG keep per-channel phases in this object, reset when the channel count changes.
 */
#include "devices/generatorvirtualdevice.h"

#include "infra/ntimer.h"
#include "infra/settings/virtualdevicessettings.h"

#include <QDateTime>
#include <QDebug>
#include <QRandomGenerator>

#include <atomic>
#include <cmath>
#include <mutex>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr qint64 kSineCounterLimit = 2147483647; // 2^31 - 1

// One sequence per process, seeded with the single word 1, so every run is reproducible.
// Generators of several engines draw from it in their own threads: every draw (and a whole
// block's draws) happens under the mutex, so no value is handed out twice.
QRandomGenerator& sharedRandom()
{
    static QRandomGenerator generator(1u);
    return generator;
}

std::mutex& sharedRandomMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The sine family's sample index is shared by every generator of the process.
std::atomic<qint64> g_sineCounter{0};

// Reserves n indexes of the shared sine counter and returns the first; the counter restarts at
// 0 when it would reach 2^31 - 1. Read and advance are one atomic step, so generators in
// different threads never lose an advance.
qint64 takeSineIndexes(int n)
{
    qint64 k = g_sineCounter.load();
    qint64 next;
    do {
        // Example: with the counter at 2147483640 and n = 10 the caller still gets indexes from
        // 2147483640 and the counter becomes 0; compare_exchange_weak reloads k and retries when
        // another thread advanced the counter in between.
        next = k + n >= kSineCounterLimit ? 0 : k + n;
    } while (!g_sineCounter.compare_exchange_weak(k, next));
    return k;
}

// The ECG beat template: value a t^2 + b t + c + d + d sin(w t + phi) over [start %, end %).
struct EcgSegment
{
    double a, b, c, d, w, phi;
    int startPercent, endPercent;
};
// Each segment fills the beat from its start to its end percentage, and the gaps at 15-20 % and
// 36-45 % stay 0. The P wave is 0.05(1 - cos 2πt), a hump up to 0.1; R rises from -0.1 to 1.0 and
// falls to -0.4, S returns to 0, and T climbs to 0.2 and falls back.
const EcgSegment kEcgSegments[] = {
    {0, 0, 0, 0.05, 2 * kPi, -kPi / 2, 0, 15}, // P wave
    {0, -0.1, 0, 0, 0, 0, 20, 25},             // Q
    {0, 1.1, -0.1, 0, 0, 0, 25, 29},           // R rise
    {0, -1.4, 1, 0, 0, 0, 29, 33},             // R fall
    {0, 0.4, -0.4, 0, 0, 0, 33, 36},           // S return
    {0, 0, 0, 0.1, kPi, -kPi / 2, 45, 60},     // T rise
    {0, 0, 0, 0.1, kPi, kPi / 2, 60, 70},      // T fall
    {0, 0, 0, 0, 0, 0, 70, 100},               // baseline
};

// Longest beat buffer we build; with the settings' limits (>= 1 bpm, <= 1000 Hz) beats are far
// shorter, this only guards against absurd values set through the explicit setters.
constexpr int kMaxBeatLength = 1 << 20;
} // namespace

GeneratorVirtualDevice::GeneratorVirtualDevice(QObject* parent)
    : AbstractDevice(parent), m_timer(new NTimer(this))
{
    setName(QStringLiteral("GeneratorDevice"));
    m_timer->setObjectName(QStringLiteral("GeneratorTimer"));
    m_timer->setInterval(kTickMs);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &GeneratorVirtualDevice::onDataTimer);
}

GeneratorVirtualDevice::~GeneratorVirtualDevice() = default;

void GeneratorVirtualDevice::setSettings(VirtualDevicesSettings* settings)
{
    if (!settings)
        return;
    QStringList names;
    // Names are split on commas and trimmed, so "Fp1, Fp2" gives two channels; an empty text still
    // yields one empty name, and so one channel.
    for (const QString& part : settings->getGeneratorChannelNames().split(QLatin1Char(',')))
        names << part.trimmed();
    setSettings(float(settings->getGeneratorSamplingRate()), settings->getGeneratorBaseFrequency(),
                settings->getGeneratorFrequencyIncrement(), settings->getGeneratorAmplitude(), names,
                int(settings->getSignalType()), settings->getGeneratorSecondFrequency());
    // ECG rate and variability are not parameters of the explicit overload, so this overload sets
    // them afterwards.
    m_ecgBpm = settings->getGeneratorECGbpm();
    m_ecgVariability = settings->getGeneratorECGHRV();
}

void GeneratorVirtualDevice::setSettings(float samplingRate, float baseFrequency, float frequencyIncrement,
                                         float amplitude, const QStringList& channelNames, int signalType,
                                         float secondFrequency)
{
    setFrequency(samplingRate);
    m_baseFrequency = baseFrequency;
    m_frequencyIncrement = frequencyIncrement;
    m_amplitude = amplitude;
    setChannelNames(channelNames);
    // The one secondFrequency argument is the second sine for DoubleSine and the modulation for
    // ModulatedSine, and is ignored otherwise. Both are cleared first so that no stale value
    // remains, since generateSine acts on any value above 0.
    m_secondFrequency = 0.0f;
    m_modulationFrequency = 0.0f;
    if (signalType == GeneratorTypes::DoubleSine)
        m_secondFrequency = secondFrequency;
    else if (signalType == GeneratorTypes::ModulatedSine)
        m_modulationFrequency = secondFrequency;
    // Zeroing the previous tick makes the next tick only restart timing, so no block is computed
    // across the change of settings.
    m_previousTick = 0;
    setSignalType(signalType);
}

void GeneratorVirtualDevice::setFrequency(float samplingRate)
{
    setSamplingRate(samplingRate);
    // A rate of 0 or less leaves samples-per-ms at its previous value.
    if (samplingRate > 0.0f)
        m_samplesPerMs = samplingRate / 1000.0f;
}

void GeneratorVirtualDevice::setBaseFreq(float hz)
{
    m_baseFrequency = hz;
}

void GeneratorVirtualDevice::setFreqIncrement(float hz)
{
    m_frequencyIncrement = hz;
}

void GeneratorVirtualDevice::setAmplitude(float amplitude)
{
    m_amplitude = amplitude;
}

void GeneratorVirtualDevice::setSignalType(int type)
{
    // Types outside Sine..ECG fall back to Random, which is also the default case of the tick's
    // switch.
    if (type < GeneratorTypes::Sine || type > GeneratorTypes::ECG) {
        qDebug() << "GeneratorVirtualDevice: unknown signal type" << type << "- using Random";
        type = GeneratorTypes::Random;
    }
    m_type = GeneratorType(type);
}

void GeneratorVirtualDevice::setChannelNames(const QStringList& names)
{
    AbstractDevice::setChannelNames(names);
    setChannelCount(names.size());
}

void GeneratorVirtualDevice::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // The sample counter gets the same clock, so its rates follow the generated timing in tests.
    counter()->setClock(m_clock);
}

qint64 GeneratorVirtualDevice::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

double GeneratorVirtualDevice::randomFloat(double min, double max)
{
    double r;
    {
        std::lock_guard<std::mutex> lock(sharedRandomMutex());
        r = sharedRandom().generateDouble();
    }
    return min + (max - min) * r;
}

void GeneratorVirtualDevice::resetSharedState()
{
    std::lock_guard<std::mutex> lock(sharedRandomMutex());
    sharedRandom().seed(1u);
    g_sineCounter = 0;
}

void GeneratorVirtualDevice::open()
{
    start(0);
}

void GeneratorVirtualDevice::close()
{
    m_timer->stop();
}

bool GeneratorVirtualDevice::start(int)
{
    m_timer->start();
    setConnectedState(ConnectionStates::CONNECTED);
    return true;
}

bool GeneratorVirtualDevice::stop()
{
    m_timer->stop();
    return true;
}

void GeneratorVirtualDevice::onDataTimer()
{
    const qint64 t = now();
    // The first tick after a reset only records the time; samples are counted from it on the next
    // tick.
    if (m_previousTick == 0) {
        m_previousTick = t;
        m_samplesThisTick = 0;
        return;
    }
    // Example at 250 Hz (0.25 samples per ms): a 50 ms tick gives 12.5, so 12 samples and a carry
    // of 0.5; the next gives 13.0, so 13 samples and no carry. A clock going backwards gives 0
    // samples and drops the carry.
    const float x = float(t - m_previousTick) * m_samplesPerMs + m_carry;
    const int n = x > 0.0f ? int(std::floor(x)) : 0;
    m_carry = x > 0.0f ? x - float(n) : 0.0f;
    m_previousTick = t;
    m_samplesThisTick = n;
    const int channels = channelCount();
    if (n <= 0 || channels <= 0)
        return;

    ensureChannelState();
    QVector<QVector<float>> block(channels);
    for (QVector<float>& ch : block)
        ch.resize(n);
    switch (m_type) {
    case GeneratorTypes::Sine:
    case GeneratorTypes::DoubleSine:
    case GeneratorTypes::ModulatedSine: generateSine(block, n); break;
    case GeneratorTypes::Saw: generateSaw(block, n); break;
    case GeneratorTypes::Meander: generateMeander(block, n); break;
    case GeneratorTypes::ECG: generateEcg(block, n); break;
    case GeneratorTypes::Random:
    default: generateRandom(block, n); break;
    }
    emitSample(block);
}

void GeneratorVirtualDevice::ensureChannelState()
{
    const int channels = channelCount();
    // Only the saw vector's size is checked; all four vectors are rebuilt together, so they keep
    // the same length, and every phase restarts at 0.
    if (m_sawPhase.size() == channels)
        return;
    m_sawPhase.fill(0, channels);
    m_meanderCount.fill(0, channels);
    m_meanderLevel.fill(false, channels);
    m_ecg.clear();
    m_ecg.resize(channels);
}

void GeneratorVirtualDevice::generateSine(QVector<QVector<float>>& block, int n)
{
    const double fs = samplingRate();
    const double omega = fs > 0.0 ? 2.0 * kPi / fs : 0.0;
    // All channels of a block use the same indexes from the shared counter, and another generator
    // in the process takes the indexes between this one's blocks. At 250 Hz a 10 Hz channel gives
    // sin(2π·10·i/250), one cycle per 25 indexes.
    const qint64 k = takeSineIndexes(n);
    for (int c = 0; c < block.size(); ++c) {
        const double fc = channelFrequency(c);
        const double f2 = double(m_secondFrequency) + c * double(m_frequencyIncrement);
        float* out = block[c].data();
        for (int j = 0; j < n; ++j) {
            const double i = double(k + j);
            double v = std::sin(fc * i * omega);
            // DoubleSine adds two unit sines, so its peak can reach twice the amplitude;
            // ModulatedSine scales the first sine by |sin| of the modulation and stays within the
            // amplitude.
            if (m_secondFrequency > 0.0f)
                v += std::sin(f2 * i * omega);
            else if (m_modulationFrequency > 0.0f)
                v *= std::fabs(std::sin(double(m_modulationFrequency) * i * omega));
            out[j] = float(m_amplitude * v);
        }
    }
}

int GeneratorVirtualDevice::periodSamples(int channel) const
{
    const double fc = channelFrequency(channel);
    if (!(fc > 0.0))
        return 0;
    // Example: 250 Hz at a 10 Hz channel gives 25 samples; above half the rate the lower bound
    // keeps the period at 2.
    return int(qBound(2.0, std::trunc(double(m_samplingRate) / fc), double(kMaxBeatLength)));
}

void GeneratorVirtualDevice::generateSaw(QVector<QVector<float>>& block, int n)
{
    for (int c = 0; c < block.size(); ++c) {
        float* out = block[c].data();
        const int period = periodSamples(c);
        if (period == 0) {
            std::fill(out, out + n, 0.0f);
            continue;
        }
        int& p = m_sawPhase[c];
        for (int j = 0; j < n; ++j) {
            // The ramp runs from 0 up to (period - 1)/period of the amplitude and then restarts at
            // 0; the phase carries over from block to block.
            out[j] = float(p) * m_amplitude / float(period);
            p = p + 1 >= period ? 0 : p + 1;
        }
    }
}

void GeneratorVirtualDevice::generateMeander(QVector<QVector<float>>& block, int n)
{
    for (int c = 0; c < block.size(); ++c) {
        float* out = block[c].data();
        // A full cycle is two periods: at 250 Hz and 10 Hz the level changes every 25 samples,
        // giving a 5 Hz square wave between 0 and the amplitude.
        const int half = periodSamples(c); // the level flips every "period" samples
        if (half == 0) {
            std::fill(out, out + n, 0.0f);
            continue;
        }
        int& h = m_meanderCount[c];
        for (int j = 0; j < n; ++j) {
            out[j] = m_meanderLevel[c] ? m_amplitude : 0.0f;
            if (++h >= half) {
                h = 0;
                m_meanderLevel[c] = !m_meanderLevel[c];
            }
        }
    }
}

void GeneratorVirtualDevice::generateRandom(QVector<QVector<float>>& block, int n)
{
    const double a = m_amplitude;
    // One lock for the block: its draws stay consecutive in the shared sequence.
    std::lock_guard<std::mutex> lock(sharedRandomMutex());
    QRandomGenerator& rng = sharedRandom();
    for (int c = 0; c < block.size(); ++c) {
        float* out = block[c].data();
        for (int j = 0; j < n; ++j)
            out[j] = float(rng.generateDouble() * 2.0 * a - a);
    }
}

void GeneratorVirtualDevice::buildBeat(QVector<float>& beat, int length)
{
    beat.fill(0.0f, length);
    for (const EcgSegment& s : kEcgSegments) {
        // Bounds truncate: for a 250-sample beat the R rise covers samples 62 to 71 (25 % gives
        // 62.5, and 29 % gives 72.5, which is exclusive).
        const int start = int(std::trunc(double(length) * s.startPercent / 100.0));
        const int end = qMin(length, int(std::trunc(double(length) * s.endPercent / 100.0)));
        const int span = end - start;
        for (int p = start; p < end; ++p) {
            // t runs from 0 up to (span - 1)/span and never reaches 1; an empty span skips the
            // loop, so no division by zero happens.
            const double t = double(p - start) / span;
            beat[p] = float(s.a * t * t + s.b * t + s.c + s.d + s.d * std::sin(s.w * t + s.phi));
        }
    }
}

void GeneratorVirtualDevice::generateEcg(QVector<QVector<float>>& block, int n)
{
    const double fs = samplingRate();
    // A beat shortens by at most a tenth of a second of samples, and a variability of 5 makes the
    // step that whole maximum; at 250 Hz and variability 0.5 the maximum is 25 and the step is
    // trunc(2.5) = 2.
    const int maxShortening = int(std::trunc(fs / 10.0));
    const int step = int(std::trunc(maxShortening * double(m_ecgVariability) / 5.0));
    for (int c = 0; c < block.size(); ++c) {
        float* out = block[c].data();
        // The increment adds beats per second for each channel, not beats per minute: 60 bpm with
        // an increment of 0.5 gives 1, 1.5 and 2 beats per second.
        const double beatsPerSecond = c * double(m_frequencyIncrement) + double(m_ecgBpm) / 60.0;
        if (!(beatsPerSecond > 0.0) || !(fs > 0.0)) {
            std::fill(out, out + n, 0.0f);
            continue;
        }
        // At 250 Hz and 1 beat per second the template is 250 samples; a change of length rebuilds
        // it and restarts the beat.
        const int length = int(qBound(2.0, std::trunc(fs / beatsPerSecond), double(kMaxBeatLength)));
        EcgChannel& ch = m_ecg[c];
        if (ch.beat.size() != length) {
            buildBeat(ch.beat, length);
            ch.position = 0;
        }
        for (int j = 0; j < n; ++j) {
            if (ch.position >= 0 && ch.position < length) {
                out[j] = -m_amplitude * ch.beat[ch.position];
            } else {
                qDebug() << "BAD ECG sample";
                out[j] = 0.0f;
            }
            ++ch.position;
            // A beat ends shortening samples early, and each ending moves shortening by the step.
            // With a maximum of 25 and a step of 2 it goes 2, 4, ..., 24; then 26 exceeds 25 and
            // becomes 23 going down to 1; then -1 becomes 2 going up. Beats therefore last between
            // 226 and 250 samples.
            if (ch.position >= length - ch.shortening) {
                ch.shortening += ch.up ? step : -step;
                if (ch.shortening > maxShortening) {
                    ch.shortening = maxShortening - step;
                    ch.up = !ch.up;
                }
                if (ch.shortening < 0) {
                    ch.shortening = step;
                    ch.up = !ch.up;
                }
                ch.position = 0;
            }
        }
    }
}
