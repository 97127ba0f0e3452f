#pragma once

#include "dsp/analysis/radix2fft.h"
#include "dsp/analysis/spectrumrhythm.h"

#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <complex>
#include <vector>

// Amplitude spectrum and band ("rhythm") shares of one channel.
//
// Windowing: samples are buffered; when N = round(rate * windowSize) samples are buffered, one
// spectrum of the first N is computed and the first `step` = round(rate * windowStep) samples are
// dropped. At most one spectrum is computed per addDataSample() call. Any setter or addRhythm()
// empties the buffer and restarts windowing.
//
// Spectrum of a window: mean removed; both ends tapered with the halves of one Hann window of
// L = trunc(2 * N * percent / 100) samples (percent 0..50; 50 tapers the whole window) and the
// result scaled by the taper's gain correction N / ((N - L) + sum(w)); zero-padded to the FFT
// size M (the smallest power of two >= N); amplitude of bin k (k = 0..M/2, at k * rate / M Hz) is
// 2 * |X[k]| / N in the units of the samples (microvolts). Samples are single precision, taper and
// gain double.
//
// Rhythm shares: percent of the sum of all bin amplitudes that falls in [low, high) of each band,
// in a map that also carries "sum" (that total). A band whose upper edge lies above the highest
// bin frequency gets no end bin and so contributes 0 %.
//
// Steady path: the FFT plan, the taper table and all work buffers are reused, so a spectrum
// allocates nothing as long as the caller does not keep copies of the previous spectrum or map
// (both are implicitly shared; a kept copy makes the next frame detach them once) and the
// output-rhythm-values flag is off (the kept band amplitudes are copies).
//
// Used by one thread at a time; no locking.
class SpectrumAnalyzer : public QObject
{
    Q_OBJECT
public:
    // Upper limit of the window and step lengths in samples: a mistyped setting (say a window of
    // a million seconds) must not overflow the sample counts or exhaust memory.
    static constexpr int kMaxWindowSamples = 1 << 22;

    explicit SpectrumAnalyzer(QObject* parent = nullptr);
    ~SpectrumAnalyzer() override;

    void setChannelName(const QString& name) { m_channelName = name; }
    QString channelName() const { return m_channelName; }

    // Each setter clamps its value (see the members) and refreshes: the buffer is emptied and the
    // window, step, FFT size, frequencies and band bins are recomputed.
    void setDataFrequency(float rate);
    void setWindowSize(float seconds);
    void setWindowStep(float seconds);
    void setSmoothingWindowPercent(float percent);
    // All four at once with a single refresh.
    void configure(float rate, float windowSeconds, float stepSeconds, float taperPercent);
    void addRhythm(const QString& name, float low, float high);
    void addRhythm(const SpectrumRhythm& rhythm);
    // With this flag on, calculateRhythms() also keeps each band's bin amplitudes (and the whole
    // spectrum under "sum"), which the frequency helpers below need.
    void setOutputRhythmsValues(bool on) { m_outputRhythmsValues = on; }
    bool outputRhythmsValues() const { return m_outputRhythmsValues; }

    // Appends samples; returns the new spectrum when a window was complete, else an empty vector.
    // When the caller feeds more than one step per call, the backlog is kept to at most
    // N + step samples (the oldest are dropped) so that memory and latency stay bounded.
    QVector<float> addDataSample(QVector<float> samples);
    // The same without a vector on either side (the engine's per-block call): true when a window
    // was complete and getLastSpectrum() holds its spectrum.
    bool addSamples(const float* samples, int count);
    // Spectrum of exactly N samples; any other length gives an empty vector.
    QVector<float> calculateSpectrum(QVector<float>&& window);
    QMap<QString, float> calculateRhythms(QVector<float> spectrum);

    // Share of [low, high) in the last spectrum as a fraction of the last total. When the last
    // total is 0 (no band registered), the divisor is the integer mean amplitude of the last
    // spectrum, which then becomes the last total. 0 without a spectrum or with a zero divisor.
    float calculateCustomRhythm(float low, float high);
    // Amplitude-weighted mean frequency of a band's kept amplitudes; 0 for an unknown band, no
    // kept amplitudes or a zero sum.
    float calcWeightedAverageFrequency(const QString& rhythm) const;
    // Dominant frequency of a band's kept amplitudes ("sum" is the whole spectrum).
    //  - width <= 0: the frequency of the largest amplitude (the first of equal maxima);
    //  - width > 0: the band is scanned with groups of g = max(1, round(width / frequency step))
    //    adjacent bins (the whole band when it has fewer); the group with the largest amplitude sum
    //    wins (the first of equal sums) and the result is the amplitude-weighted mean frequency of
    //    its bins, or its centre frequency when that sum is 0. A broad peak thus beats a narrow
    //    spike of larger height but smaller area.
    // 0 for an unknown band or no kept amplitudes.
    float calcMaximumDominantFrequency(const QString& rhythm, double width) const;

    QVector<float> getFrequencies() const { return m_frequencies; }
    float getFrequencyStep() const { return m_frequencies.size() < 2 ? 0.0f : m_frequencies[1]; }
    QVector<float> getLastSpectrum() const { return m_lastSpectrum; }
    QMap<QString, float> getLastRhythms() const { return m_lastRhythms; }
    QMap<QString, QVector<float>> getLastRhythmsValues() const { return m_lastRhythmsValues; }
    float getLastTotal() const { return m_lastTotal; }
    // What getLastRhythms() holds for rhythm `index` (in the order of getRhythms()) and for "sum",
    // without a look-up by name: 0 where the map has no entry.
    float lastRhythmShare(int index) const;
    float lastRhythmSum() const { return m_lastSharesValid ? m_lastSharesSum : 0.0f; }
    float getDataFrequency() const { return m_rate; }
    float getWindowSize() const { return m_windowSize; }
    float getWindowStep() const { return m_windowStep; }
    float getSmoothingWindowPercent() const { return m_percent; }
    int getWindowLength() const { return m_windowLength; }
    int getStepLength() const { return m_stepLength; }
    int getFftSize() const { return m_fftSize; }
    int bufferedSamples() const { return static_cast<int>(m_buffer.size() - m_bufferStart); }
    QVector<SpectrumRhythm> getRhythms() const { return m_rhythms; }
    // (start, end) bin indexes of each band, end exclusive, in the order of getRhythms().
    QVector<QPair<int, int>> getRhythmBins() const { return m_rhythmBins; }
    // The taper table and its gain correction, built at the first spectrum after a refresh.
    const std::vector<double>& getTaperTable() const { return m_taper; }
    double getTaperGain() const { return m_taperGain; }

    // Smallest power of two >= n (0 for n < 1; limited to 2^30).
    static int CalcSpectrumNFFT(float rate, int n);
    static float CalcSpectrumFrequenciesStep(float rate, int n);
    static float CalcSpectrumFrequenciesStepFromNFFT(float rate, int m);
    // The M/2 + 1 bin frequencies k * rate / M for M = CalcSpectrumNFFT(rate, n).
    static QVector<float> CalcSpectrumFrequencies(float rate, int n);
    // Copies samples into the real parts of a zero-filled vector of max(m, samples) entries.
    static void ConvertDataForFFt(int m, QVector<float>& samples, QVector<std::complex<float>>& out);
    // Transform of n points (a power of two; anything else leaves out untouched); in is left
    // unchanged. Builds a plan per call: the analyzer itself keeps one instead.
    static void fft(int n, std::complex<float>* in, std::complex<float>* out);
    static void make_w(int k, int n, std::complex<float>& w) { Radix2Fft::makeTwiddle(k, n, w); }

signals:
    void spectrumCalculated(QVector<float> spectrum);
    void spectrumRhythmsCalculated(QMap<QString, float> rhythms);

private:
    void refresh();
    QPair<int, int> binRange(float low, float high) const;
    void computeSpectrum(const float* samples);
    void buildTaper(int taperLength);
    // total: the float sum of the spectrum's amplitudes in bin order.
    void computeRhythms(const QVector<float>& spectrum, float total, QMap<QString, float>& map);
    int rhythmStart(const QString& rhythm) const;

    QString m_channelName;
    QVector<SpectrumRhythm> m_rhythms;
    QVector<QPair<int, int>> m_rhythmBins;
    int m_lowestStart = 0;
    int m_highestEnd = 0;
    QVector<float> m_frequencies;
    std::vector<float> m_buffer; // samples from m_bufferStart on are live
    size_t m_bufferStart = 0;
    std::vector<float> m_window; // the tapered copy of one window
    std::vector<float> m_rhythmWork;
    QMap<QString, float> m_lastRhythms;
    // m_lastRhythms by rhythm index (NaN: no entry), valid when the map is not empty.
    std::vector<float> m_lastShares;
    float m_lastSharesSum = 0.0f;
    bool m_lastSharesValid = false;
    // The key layout of m_lastRhythms as computeRhythms last built it: which rhythms were present
    // and, per key in the map's order, the rhythm whose value it holds (-1: "sum"). While the
    // same rhythms are present, a frame only overwrites the values in that order.
    std::vector<char> m_mapPresent;
    std::vector<int> m_mapOrder;
    bool m_mapLayoutValid = false;
    QMap<QString, QVector<float>> m_lastRhythmsValues;
    QVector<float> m_lastSpectrum;
    float m_lastTotal = 0.0f;

    float m_rate = 0.0f;       // Hz, >= 0
    float m_windowSize = 1.0f; // s, >= 0.1
    float m_windowStep = 1.0f; // s, >= 0.01
    float m_percent = 0.0f;    // taper percent, 0..50

    int m_windowLength = 0; // N
    int m_stepLength = 0;   // step in samples, at least 1
    int m_fftSize = 0;      // M
    std::vector<double> m_taper;
    std::vector<double> m_weights; // taper factor of each sample of the window (1 between the halves)
    double m_taperGain = 1.0;
    bool m_taperDirty = true;
    bool m_outputRhythmsValues = false;
    Radix2Fft m_fft;
};
