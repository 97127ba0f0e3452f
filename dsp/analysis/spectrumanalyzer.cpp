#include "dsp/analysis/spectrumanalyzer.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TALVIMARK_SPECTRUM_SIMD 1
#include <immintrin.h>
#endif

namespace {

// round(rate * seconds) with halves rounded up, limited to the analyzer's maximum.
int samplesFor(float rate, float seconds)
{
    const double x = std::floor(static_cast<double>(rate * seconds) + 0.5);
    if (!(x >= 0.0))
        return 0;
    return x > SpectrumAnalyzer::kMaxWindowSamples ? SpectrumAnalyzer::kMaxWindowSamples
                                                   : static_cast<int>(x);
}

float amplitude(float re, float im, float divisor)
{
    const double r = re;
    const double i = im;
    const float magnitude = static_cast<float>(std::sqrt(r * r + i * i));
    return 2.0f * magnitude / divisor;
}

// out[k] = 2 |(re[k], im[k])| / divisor (the modulus in double, rounded to float) and the float sum
// of out in index order. That sum is one long chain of additions; a few bins at a time, it runs
// beside the square roots of the next ones instead of after all of them.
float amplitudesAndTotalScalar(const float* re, const float* im, float divisor, float* out, int count, int k,
                               float total)
{
    for (; k < count; ++k) {
        out[k] = amplitude(re[k], im[k], divisor);
        total += out[k];
    }
    return total;
}

#ifdef TALVIMARK_SPECTRUM_SIMD
float amplitudesAndTotalSse2(const float* re, const float* im, float divisor, float* out, int count)
{
    float total = 0.0f;
    int k = 0;
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 d = _mm_set1_ps(divisor);
    for (; k + 4 <= count; k += 4) {
        const __m128 r = _mm_loadu_ps(re + k);
        const __m128 i = _mm_loadu_ps(im + k);
        const __m128d rLow = _mm_cvtps_pd(r);
        const __m128d rHigh = _mm_cvtps_pd(_mm_movehl_ps(r, r));
        const __m128d iLow = _mm_cvtps_pd(i);
        const __m128d iHigh = _mm_cvtps_pd(_mm_movehl_ps(i, i));
        const __m128d mLow = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(rLow, rLow), _mm_mul_pd(iLow, iLow)));
        const __m128d mHigh = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(rHigh, rHigh), _mm_mul_pd(iHigh, iHigh)));
        const __m128 m = _mm_movelh_ps(_mm_cvtpd_ps(mLow), _mm_cvtpd_ps(mHigh));
        _mm_storeu_ps(out + k, _mm_div_ps(_mm_mul_ps(two, m), d));
        total += out[k];
        total += out[k + 1];
        total += out[k + 2];
        total += out[k + 3];
    }
    return amplitudesAndTotalScalar(re, im, divisor, out, count, k, total);
}

// The same eight bins at a time where the processor has AVX (no FMA: the products are rounded as
// above).
__attribute__((target("avx"))) float amplitudesAndTotalAvx(const float* re, const float* im, float divisor,
                                                           float* out, int count)
{
    float total = 0.0f;
    int k = 0;
    const __m256 two = _mm256_set1_ps(2.0f);
    const __m256 d = _mm256_set1_ps(divisor);
    for (; k + 8 <= count; k += 8) {
        const __m256 r = _mm256_loadu_ps(re + k);
        const __m256 i = _mm256_loadu_ps(im + k);
        const __m256d rLow = _mm256_cvtps_pd(_mm256_castps256_ps128(r));
        const __m256d rHigh = _mm256_cvtps_pd(_mm256_extractf128_ps(r, 1));
        const __m256d iLow = _mm256_cvtps_pd(_mm256_castps256_ps128(i));
        const __m256d iHigh = _mm256_cvtps_pd(_mm256_extractf128_ps(i, 1));
        const __m256d mLow =
            _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(rLow, rLow), _mm256_mul_pd(iLow, iLow)));
        const __m256d mHigh =
            _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(rHigh, rHigh), _mm256_mul_pd(iHigh, iHigh)));
        const __m256 m =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(mLow)), _mm256_cvtpd_ps(mHigh), 1);
        _mm256_storeu_ps(out + k, _mm256_div_ps(_mm256_mul_ps(two, m), d));
        for (int j = 0; j < 8; ++j)
            total += out[k + j];
    }
    return amplitudesAndTotalScalar(re, im, divisor, out, count, k, total);
}
#endif

float amplitudesAndTotal(const float* re, const float* im, float divisor, float* out, int count)
{
#ifdef TALVIMARK_SPECTRUM_SIMD
    static const bool avx = __builtin_cpu_supports("avx");
    return avx ? amplitudesAndTotalAvx(re, im, divisor, out, count)
               : amplitudesAndTotalSse2(re, im, divisor, out, count);
#else
    return amplitudesAndTotalScalar(re, im, divisor, out, count, 0, 0.0f);
#endif
}

} // namespace

SpectrumAnalyzer::SpectrumAnalyzer(QObject* parent) : QObject(parent)
{
    // The signals cross threads as queued calls; their argument types must be known by name.
    static const int registered = (qRegisterMetaType<QVector<float>>("QVector<float>"),
                                   qRegisterMetaType<QMap<QString, float>>("QMap<QString,float>"));
    Q_UNUSED(registered)
    refresh();
}

SpectrumAnalyzer::~SpectrumAnalyzer() = default;

void SpectrumAnalyzer::setDataFrequency(float rate)
{
    m_rate = rate >= 0.0f && std::isfinite(rate) ? rate : 0.0f;
    refresh();
}

void SpectrumAnalyzer::setWindowSize(float seconds)
{
    m_windowSize = seconds >= 0.1f && std::isfinite(seconds) ? seconds : 0.1f;
    refresh();
}

void SpectrumAnalyzer::setWindowStep(float seconds)
{
    m_windowStep = seconds >= 0.01f && std::isfinite(seconds) ? seconds : 0.01f;
    refresh();
}

void SpectrumAnalyzer::setSmoothingWindowPercent(float percent)
{
    m_percent = percent >= 0.0f ? std::min(percent, 50.0f) : 0.0f; // NaN becomes 0 too
    refresh();
}

void SpectrumAnalyzer::configure(float rate, float windowSeconds, float stepSeconds, float taperPercent)
{
    m_rate = rate >= 0.0f && std::isfinite(rate) ? rate : 0.0f;
    m_windowSize = windowSeconds >= 0.1f && std::isfinite(windowSeconds) ? windowSeconds : 0.1f;
    m_windowStep = stepSeconds >= 0.01f && std::isfinite(stepSeconds) ? stepSeconds : 0.01f;
    m_percent = taperPercent >= 0.0f ? std::min(taperPercent, 50.0f) : 0.0f;
    refresh();
}

void SpectrumAnalyzer::addRhythm(const QString& name, float low, float high)
{
    addRhythm(SpectrumRhythm(name, low, high));
}

void SpectrumAnalyzer::addRhythm(const SpectrumRhythm& rhythm)
{
    m_rhythms.append(rhythm);
    refresh();
}

// Configuration path: may allocate.
void SpectrumAnalyzer::refresh()
{
    m_buffer.clear();
    m_bufferStart = 0;
    m_windowLength = samplesFor(m_rate, m_windowSize);
    // A step of 0 samples (tiny rate) would never drain the buffer and compute a spectrum on
    // every call while the buffer grows; one sample is the smallest meaningful step.
    m_stepLength = std::max(1, samplesFor(m_rate, m_windowStep));
    m_fftSize = CalcSpectrumNFFT(m_rate, m_windowLength);
    m_frequencies = CalcSpectrumFrequencies(m_rate, m_windowLength);
    // Room for the dropped samples that wait for compaction (up to a window) besides the backlog.
    m_buffer.reserve(2 * static_cast<size_t>(m_windowLength) + static_cast<size_t>(m_stepLength) + 1024);
    m_window.resize(static_cast<size_t>(m_windowLength));

    m_rhythmBins.clear();
    m_lowestStart = m_frequencies.size();
    m_highestEnd = 0;
    for (const SpectrumRhythm& r : qAsConst(m_rhythms)) {
        const QPair<int, int> bins = binRange(r.lowFrequency, r.highFrequency);
        m_lowestStart = std::min(m_lowestStart, bins.first);
        m_highestEnd = std::max(m_highestEnd, bins.second);
        m_rhythmBins.append(bins);
    }
    m_rhythmWork.resize(static_cast<size_t>(m_rhythms.size()));

    m_taper.clear();
    m_taperDirty = true;
}

// (first bin with f >= low, first bin with f >= high), each 0 when no bin qualifies.
QPair<int, int> SpectrumAnalyzer::binRange(float low, float high) const
{
    int start = 0;
    int end = 0;
    const int count = m_frequencies.size();
    for (int k = 0; k < count; ++k) {
        if (m_frequencies[k] >= low) {
            start = k;
            break;
        }
    }
    for (int k = 0; k < count; ++k) {
        if (m_frequencies[k] >= high) {
            end = k;
            break;
        }
    }
    return qMakePair(start, end);
}

QVector<float> SpectrumAnalyzer::addDataSample(QVector<float> samples)
{
    return addSamples(samples.constData(), samples.size()) ? m_lastSpectrum : QVector<float>();
}

bool SpectrumAnalyzer::addSamples(const float* samples, int count)
{
    if (count > 0)
        m_buffer.insert(m_buffer.end(), samples, samples + count);
    const size_t n = static_cast<size_t>(m_windowLength);
    const size_t live = m_buffer.size() - m_bufferStart;
    if (n < 1 || live < n)
        return false;

    if (n > 2)
        computeSpectrum(m_buffer.data() + m_bufferStart);
    emit spectrumCalculated(m_lastSpectrum);

    // The oldest samples are dropped by moving the start; the storage is compacted once a
    // window's worth is dead, not on every frame.
    const size_t step = std::min(static_cast<size_t>(m_stepLength), live);
    m_bufferStart += step;
    // Bound the backlog (see the header): keep the newest N + step samples at most.
    const size_t maxBacklog = n + static_cast<size_t>(m_stepLength);
    if (live - step > maxBacklog)
        m_bufferStart = m_buffer.size() - maxBacklog;
    if (m_bufferStart >= n) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_bufferStart));
        m_bufferStart = 0;
    }
    return !m_lastSpectrum.isEmpty();
}

QVector<float> SpectrumAnalyzer::calculateSpectrum(QVector<float>&& window)
{
    if (window.size() != m_windowLength || m_windowLength < 1) {
        m_lastSpectrum.clear();
        m_lastTotal = 0.0f;
        return m_lastSpectrum;
    }
    computeSpectrum(window.data());
    return m_lastSpectrum;
}

void SpectrumAnalyzer::buildTaper(int taperLength)
{
    m_taper.resize(static_cast<size_t>(taperLength));
    double sum = 0.0;
    for (int i = 0; i < taperLength; ++i) {
        m_taper[i] = 0.5 * (1.0 - std::cos(2.0 * M_PI * i / taperLength));
        sum += m_taper[i];
    }
    m_taperGain = m_windowLength / ((m_windowLength - taperLength) + sum);
    // The same factors per sample of the window: the rising half, 1 between (a product with 1
    // is exact, so the middle samples come out as if left alone) and the falling half.
    const int n = m_windowLength;
    const int halfTaper = taperLength / 2;
    const int fallStart = n - taperLength + halfTaper;
    m_weights.assign(static_cast<size_t>(n), 1.0);
    for (int i = 0; i < halfTaper; ++i)
        m_weights[i] = m_taper[i];
    for (int i = fallStart, j = halfTaper; i < n; ++i, ++j)
        m_weights[i] = m_taper[j];
    m_taperDirty = false;
}

// samples holds exactly N samples; the tapered window is formed in m_window.
void SpectrumAnalyzer::computeSpectrum(const float* samples)
{
    const int n = m_windowLength;
    m_lastSpectrum.clear(); // keeps the capacity (unless a caller holds a copy)
    m_lastTotal = 0.0f;

    // Four independent double accumulators: no long dependency chain, and in double the order of
    // the additions does not show in the float mean.
    double partial[4] = {0.0, 0.0, 0.0, 0.0};
    int i4 = 0;
    for (; i4 + 4 <= n; i4 += 4) {
        partial[0] += samples[i4];
        partial[1] += samples[i4 + 1];
        partial[2] += samples[i4 + 2];
        partial[3] += samples[i4 + 3];
    }
    for (; i4 < n; ++i4)
        partial[0] += samples[i4];
    const double sum = (partial[0] + partial[1]) + (partial[2] + partial[3]);
    const float mean = static_cast<float>(sum / n);

    // Mean removed, then the taper factor and the gain, each product rounded to float: one pass.
    float* window = m_window.data();
    const double p = std::min(std::max(static_cast<double>(m_percent) / 100.0, 0.0), 0.5);
    const int taperLength = static_cast<int>(2.0 * n * p);
    if (taperLength >= 1 && taperLength <= n) {
        if (m_taperDirty || m_taper.empty() || static_cast<int>(m_taper.size()) != taperLength)
            buildTaper(taperLength);
        const double* weight = m_weights.data();
        const double gain = m_taperGain;
        for (int i = 0; i < n; ++i) {
            const float tapered = static_cast<float>((samples[i] - mean) * weight[i]);
            window[i] = static_cast<float>(tapered * gain);
        }
    } else {
        for (int i = 0; i < n; ++i)
            window[i] = samples[i] - mean;
    }

    if (m_fft.size() != m_fftSize)
        m_fft.setSize(m_fftSize);
    m_fft.transformReal(window, n);
    const int bins = m_fftSize / 2 + 1;
    m_lastSpectrum.resize(bins);
    float* out = m_lastSpectrum.data();
    const float* re = m_fft.real();
    const float* im = m_fft.imag();
    const float total = amplitudesAndTotal(re, im, static_cast<float>(n), out, bins);

    computeRhythms(m_lastSpectrum, total, m_lastRhythms);
    m_lastSharesValid = !m_lastRhythms.isEmpty();
    if (m_lastSharesValid) {
        m_lastShares.assign(m_rhythmWork.begin(), m_rhythmWork.end());
        m_lastSharesSum = m_lastTotal;
    }
    emit spectrumRhythmsCalculated(m_lastRhythms);
}

float SpectrumAnalyzer::lastRhythmShare(int index) const
{
    if (!m_lastSharesValid || index < 0 || index >= static_cast<int>(m_lastShares.size()))
        return 0.0f;
    const float v = m_lastShares[static_cast<size_t>(index)];
    return std::isnan(v) ? 0.0f : v;
}

QMap<QString, float> SpectrumAnalyzer::calculateRhythms(QVector<float> spectrum)
{
    QMap<QString, float> map;
    float total = 0.0f;
    for (float a : qAsConst(spectrum))
        total += a;
    computeRhythms(spectrum, total, map);
    return map;
}

// Fills map in place: when it already holds exactly the keys of this result (every frame after
// the first), only the values change and no node is allocated.
void SpectrumAnalyzer::computeRhythms(const QVector<float>& spectrum, float total, QMap<QString, float>& map)
{
    const int size = spectrum.size();
    auto outside = [size](int index) { return index < 0 || index >= size; };
    if (outside(m_lowestStart) || outside(m_highestEnd)) {
        map.clear();
        if (&map == &m_lastRhythms)
            m_mapLayoutValid = false;
        return;
    }
    const float* a = spectrum.constData();
    if (m_outputRhythmsValues)
        m_lastRhythmsValues.insert(QStringLiteral("sum"), spectrum);
    if (total <= 0.0f) {
        map.clear();
        if (&map == &m_lastRhythms)
            m_mapLayoutValid = false;
        return;
    }

    int present = 0;
    for (int r = 0; r < m_rhythms.size(); ++r) {
        const int start = m_rhythmBins[r].first;
        const int end = m_rhythmBins[r].second;
        if (outside(start) || outside(end)) {
            m_rhythmWork[r] = std::nanf("");
            if (m_outputRhythmsValues)
                m_lastRhythmsValues.remove(m_rhythms[r].name);
            continue;
        }
        float band = 0.0f;
        for (int k = start; k < end; ++k)
            band += a[k];
        m_rhythmWork[r] = band * 100.0f / total;
        ++present;
        if (m_outputRhythmsValues)
            m_lastRhythmsValues.insert(m_rhythms[r].name, spectrum.mid(start, std::max(0, end - start)));
    }
    m_lastTotal = total;

    // The engine's own map: while the same rhythms are present, only the values change, written
    // in the map's order without a look-up by name.
    const bool ownMap = &map == &m_lastRhythms;
    if (ownMap && m_mapLayoutValid && static_cast<int>(m_mapPresent.size()) == m_rhythms.size() &&
        map.size() == static_cast<int>(m_mapOrder.size())) {
        bool same = true;
        for (int r = 0; same && r < m_rhythms.size(); ++r)
            same = (m_mapPresent[static_cast<size_t>(r)] != 0) == !std::isnan(m_rhythmWork[r]);
        if (same) {
            auto it = map.begin();
            for (int slot : m_mapOrder) {
                it.value() = slot < 0 ? total : m_rhythmWork[static_cast<size_t>(slot)];
                ++it;
            }
            return;
        }
    }

    bool sameKeys = map.size() == present + 1 && map.contains(QStringLiteral("sum"));
    for (int r = 0; sameKeys && r < m_rhythms.size(); ++r) {
        if (!std::isnan(m_rhythmWork[r]) && !map.contains(m_rhythms[r].name))
            sameKeys = false;
    }
    if (!sameKeys)
        map.clear();
    for (int r = 0; r < m_rhythms.size(); ++r) {
        if (!std::isnan(m_rhythmWork[r]))
            map[m_rhythms[r].name] = m_rhythmWork[r];
    }
    map[QStringLiteral("sum")] = total;

    if (ownMap) {
        // Which rhythm each key's value came from: the last present one of that name ("sum" is
        // written last and wins over a rhythm of that name).
        m_mapPresent.resize(static_cast<size_t>(m_rhythms.size()));
        for (int r = 0; r < m_rhythms.size(); ++r)
            m_mapPresent[static_cast<size_t>(r)] = std::isnan(m_rhythmWork[r]) ? 0 : 1;
        m_mapOrder.clear();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            int slot = -1;
            if (it.key() != QLatin1String("sum")) {
                for (int r = 0; r < m_rhythms.size(); ++r)
                    if (m_mapPresent[static_cast<size_t>(r)] && m_rhythms[r].name == it.key())
                        slot = r;
            }
            m_mapOrder.push_back(slot);
        }
        m_mapLayoutValid = true;
    }
}

float SpectrumAnalyzer::calculateCustomRhythm(float low, float high)
{
    if (m_lastSpectrum.isEmpty())
        return 0.0f;
    const QPair<int, int> bins = binRange(low, high);
    m_lowestStart = std::min(m_lowestStart, bins.first);
    m_highestEnd = std::max(m_highestEnd, bins.second);
    const int size = m_lastSpectrum.size();
    float sum = 0.0f;
    for (int k = bins.first; k < bins.second && k < size; ++k)
        sum += m_lastSpectrum[k];

    float divisor = m_lastTotal;
    if (divisor == 0.0f) {
        // Integer mean amplitude: the running sum is truncated after every bin.
        double running = 0.0;
        for (int k = 0; k < size; ++k)
            running = std::trunc(running + m_lastSpectrum[k]);
        divisor = static_cast<float>(std::trunc(running / size));
        m_lastTotal = divisor;
    }
    if (divisor == 0.0f)
        return 0.0f;
    return sum / divisor;
}

int SpectrumAnalyzer::rhythmStart(const QString& rhythm) const
{
    if (rhythm == QLatin1String("sum"))
        return 0;
    for (int r = 0; r < m_rhythms.size(); ++r) {
        if (m_rhythms[r].name == rhythm)
            return m_rhythmBins[r].first;
    }
    return -1;
}

float SpectrumAnalyzer::calcWeightedAverageFrequency(const QString& rhythm) const
{
    const int start = rhythmStart(rhythm);
    const auto it = m_lastRhythmsValues.constFind(rhythm);
    if (start < 0 || it == m_lastRhythmsValues.constEnd())
        return 0.0f;
    const QVector<float>& a = it.value();
    float weighted = 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < a.size() && start + i < m_frequencies.size(); ++i) {
        weighted += a[i] * m_frequencies[start + i];
        sum += a[i];
    }
    return sum > 0.0f ? weighted / sum : 0.0f;
}

float SpectrumAnalyzer::calcMaximumDominantFrequency(const QString& rhythm, double width) const
{
    const int start = rhythmStart(rhythm);
    const auto it = m_lastRhythmsValues.constFind(rhythm);
    if (start < 0 || it == m_lastRhythmsValues.constEnd())
        return 0.0f;
    const QVector<float>& a = it.value();
    const int count = std::min(a.size(), m_frequencies.size() - start);
    if (count <= 0)
        return 0.0f;
    const float* f = m_frequencies.constData() + start;

    if (!(width > 0.0)) {
        int best = 0;
        for (int i = 1; i < count; ++i) {
            if (a[i] > a[best])
                best = i;
        }
        return f[best];
    }

    const double step = getFrequencyStep();
    int group = 1;
    if (step > 0.0) {
        const double bins = std::floor(width / step + 0.5);
        group = bins >= count ? count : std::max(1, static_cast<int>(bins));
    }
    group = std::min(group, count);
    int bestFirst = 0;
    float bestSum = -1.0f;
    for (int first = 0; first + group <= count; ++first) {
        float s = 0.0f;
        for (int i = first; i < first + group; ++i)
            s += a[i];
        if (s > bestSum) {
            bestSum = s;
            bestFirst = first;
        }
    }
    if (!(bestSum > 0.0f))
        return 0.5f * (f[bestFirst] + f[bestFirst + group - 1]);
    float weighted = 0.0f;
    for (int i = bestFirst; i < bestFirst + group; ++i)
        weighted += a[i] * f[i];
    return weighted / bestSum;
}

int SpectrumAnalyzer::CalcSpectrumNFFT(float rate, int n)
{
    Q_UNUSED(rate)
    if (n < 1)
        return 0;
    // Integer form of 2^ceil(log2 n): the floating-point logarithm can land just above an exact
    // power of two and double the size.
    int m = 1;
    while (m < n && m < (1 << 30))
        m <<= 1;
    return m;
}

float SpectrumAnalyzer::CalcSpectrumFrequenciesStep(float rate, int n)
{
    return CalcSpectrumFrequenciesStepFromNFFT(rate, CalcSpectrumNFFT(rate, n));
}

float SpectrumAnalyzer::CalcSpectrumFrequenciesStepFromNFFT(float rate, int m)
{
    return m > 0 ? rate / static_cast<float>(m) : 0.0f;
}

QVector<float> SpectrumAnalyzer::CalcSpectrumFrequencies(float rate, int n)
{
    const int m = CalcSpectrumNFFT(rate, n);
    QVector<float> frequencies;
    if (m < 1)
        return frequencies;
    frequencies.resize(m / 2 + 1);
    for (int k = 0; k <= m / 2; ++k)
        frequencies[k] = static_cast<float>(k) * rate / static_cast<float>(m);
    return frequencies;
}

void SpectrumAnalyzer::ConvertDataForFFt(int m, QVector<float>& samples, QVector<std::complex<float>>& out)
{
    const int size = std::max(m, samples.size());
    out.fill(std::complex<float>(0.0f, 0.0f), size);
    for (int i = 0; i < samples.size(); ++i)
        out[i] = std::complex<float>(samples[i], 0.0f);
}

void SpectrumAnalyzer::fft(int n, std::complex<float>* in, std::complex<float>* out)
{
    Radix2Fft plan;
    if (!plan.setSize(n))
        return;
    plan.transform(in, out);
}
