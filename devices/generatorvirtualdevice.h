#pragma once

#include "devices/abstractdevice.h"
#include "infra/settings/generatortype.h"

#include <QVector>

#include <functional>

class NTimer;
class VirtualDevicesSettings;

// A virtual device that synthesises test signals (sine, saw, random noise, square wave, two
// sines, amplitude-modulated sine, ECG-like beats) so that the whole processing chain runs
// without hardware. Every 50 ms it emits one block with as many samples as the configured rate
// asks for since the previous tick; a fractional carry keeps the average rate exact whatever the
// timer's jitter.
//
// A channel whose frequency is 0 Hz or less is flat 0 for the saw and the square wave (their
// period would be infinite).
class GeneratorVirtualDevice : public AbstractDevice
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    static constexpr int kTickMs = 50;

    explicit GeneratorVirtualDevice(QObject* parent = nullptr);
    ~GeneratorVirtualDevice() override;

    // Applies the generator group of the virtual-device settings (no-op for null).
    void setSettings(VirtualDevicesSettings* settings);
    void setSettings(float samplingRate, float baseFrequency, float frequencyIncrement, float amplitude,
                     const QStringList& channelNames, int signalType, float secondFrequency);

    void setFrequency(float samplingRate);
    void setBaseFreq(float hz);
    void setFreqIncrement(float hz);
    void setAmplitude(float amplitude);
    void setSignalType(int type);
    void setChannelNames(const QStringList& names);
    void setEcgRate(float bpm) { m_ecgBpm = bpm; }
    void setEcgVariability(float variability) { m_ecgVariability = variability; }

    GeneratorType signalType() const { return m_type; }
    float baseFrequency() const { return m_baseFrequency; }
    float secondFrequency() const { return m_secondFrequency; }
    float modulationFrequency() const { return m_modulationFrequency; }
    float amplitude() const { return m_amplitude; }
    float frequencyIncrement() const { return m_frequencyIncrement; }

    // Replaces the wall clock (tests drive ticks with a clock of their own).
    void setClock(Clock clock);

    // A uniformly distributed value in [min, max) from the process-wide generator seeded with 1.
    // Generators in any thread share that one sequence and the sine family's sample counter;
    // each draw and each advance of the counter is atomic, so no value or index is used twice.
    static double randomFloat(double min, double max);
    // Restarts the process-wide random sequence and sine sample counter (tests only).
    static void resetSharedState();

public slots:
    void open() override;
    void close() override;
    bool start(int samplingRate) override;
    bool stop() override;
    bool hasBattery() override { return false; }
    bool hasImpedance() override { return false; }
    bool hasAccelerometer() override { return false; }
    QString deviceType() override { return QStringLiteral("GeneratorDevice"); }
    QString deviceVersion() override { return QStringLiteral("1"); }

    void onDataTimer();

private:
    struct EcgChannel
    {
        QVector<float> beat;
        int position = 0;
        int shortening = 0;
        bool up = true;
    };

    qint64 now() const;
    void ensureChannelState();
    void generateSine(QVector<QVector<float>>& block, int n);
    void generateSaw(QVector<QVector<float>>& block, int n);
    void generateMeander(QVector<QVector<float>>& block, int n);
    void generateRandom(QVector<QVector<float>>& block, int n);
    void generateEcg(QVector<QVector<float>>& block, int n);
    float channelFrequency(int c) const { return m_baseFrequency + float(c) * m_frequencyIncrement; }
    // max(2, trunc(rate / channel frequency)) samples; 0 when the frequency is 0 or less (flat).
    int periodSamples(int channel) const;
    static void buildBeat(QVector<float>& beat, int length);

    NTimer* m_timer;
    qint64 m_previousTick = 0;
    float m_carry = 0.0f;
    float m_secondFrequency = 0.0f;
    float m_modulationFrequency = 0.0f;
    float m_amplitude = 250.0f;
    float m_frequencyIncrement = 0.0f;
    float m_samplesPerMs = 0.0f;
    float m_baseFrequency = 10.0f;
    int m_samplesThisTick = 0;
    GeneratorType m_type = GeneratorTypes::Random;
    float m_ecgBpm = 60.0f;
    float m_ecgVariability = 0.5f;

    // per-channel phases; rebuilt whenever the channel count changes
    QVector<int> m_sawPhase;
    QVector<int> m_meanderCount;
    QVector<bool> m_meanderLevel;
    QVector<EcgChannel> m_ecg;

    Clock m_clock;
};
