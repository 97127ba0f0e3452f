/*
 * Turns blocks of filtered samples into rhythm shares, signal quality, the two meta indices and
 * custom-algorithm values. rebuild() creates one analyzer per channel, each holding the five
 * rhythms in the order of the Rhythm enum. process() feeds each block to the analyzers; only when
 * a frame completes does it read them all, update the indices from good channels, extend the grab
 * histories and run the spectrum algorithms. processCustomData() and processCustomSpectra() both
 * write m_customValues, which refreshCustomList() mirrors into a shared list.
 */
#include "core/spectrumstage.h"

#include "dsp/analysis/custombcialgorithm.h"
#include "dsp/analysis/custommathalgorithm.h"
#include "dsp/analysis/spectrumanalyzer.h"

#include <algorithm>
#include <cmath>

namespace {
// Each analyzer's rhythms, in the order rebuild() adds them.
enum Rhythm { kAlpha = 0, kBeta = 1, kTheta = 2, kDelta = 3, kGamma = 4 };
} // namespace

// The two indices sit in the order of the Index enum, which metaIndex() and process() use as array
// positions.
SpectrumStage::SpectrumStage()
    : m_indices{MetaIndex(QStringLiteral("Meditation")), MetaIndex(QStringLiteral("Concentration"))}
{
}

SpectrumStage::~SpectrumStage()
{
    clearCustomAlgorithms();
}

void SpectrumStage::configure(const QStringList& channelNames, float rate, float windowSeconds,
                              float stepSeconds, float hammingPercent)
{
    m_window = windowSeconds;
    m_step = stepSeconds;
    m_percent = hammingPercent;
    rebuild(channelNames, rate);
}

void SpectrumStage::rebuild(const QStringList& channelNames, float rate)
{
    m_analyzers.clear();
    // Reset so that a stage with no channels reports a zero step; otherwise every analyzer gets
    // the same settings and the last one's step is kept.
    m_frequencyStep = 0.0f;
    for (const QString& name : channelNames) {
        auto a = std::make_unique<SpectrumAnalyzer>();
        a->setChannelName(name);
        // In the order of the k* indexes.
        a->addRhythm(QStringLiteral("alpha"), 8.0f, 14.0f);
        a->addRhythm(QStringLiteral("beta"), 14.0f, 35.0f);
        a->addRhythm(QStringLiteral("theta"), 4.0f, 8.0f);
        a->addRhythm(QStringLiteral("delta"), 0.5f, 4.0f);
        a->addRhythm(QStringLiteral("gamma"), 35.0f, 50.0f);
        a->configure(rate, m_window, m_step, m_percent);
        m_frequencyStep = a->getFrequencyStep();
        m_analyzers.push_back(std::move(a));
    }
    clear();
}

void SpectrumStage::clear()
{
    const int n = int(m_analyzers.size());
    m_lastRhythms = QVector<StandartRhythmSample>(n);
    m_quality.clear();
    m_rhythmHistory.clear();
    m_spectrumData.clear();
    for (MetaIndex& index : m_indices)
        index.normalizer().clearPartialValues();
}

// Below 10 the quality rises by one per 0.1, from 10 to 30 it is 100, and above 30 it falls
// linearly to 0 at 50 and stays there. For example, 5.05 gives 50, 20 gives 100 and 40 gives (1 -
// 10/20) x 100 = 50; negative or non-finite amplitudes give 0.
int SpectrumStage::qualityFromAmplitude(float a)
{
    if (!std::isfinite(a) || a < 0.0f)
        return 0;
    if (a < 10.0f)
        return int(std::floor(a / 0.1f));
    if (a <= 30.0f)
        return 100;
    return std::max(0, int(std::floor((1.0f - (std::min(a, 50.0f) - 30.0f) / 20.0f) * 100.0f)));
}

bool SpectrumStage::process(const QVector<QVector<float>>& filtered, qint64 t, bool grab, qint64 storageMs,
                            int maxIndexHistory, DeredoDataResult& result)
{
    bool frame = false;
    // Channels beyond the analyzer count are ignored, and analyzers with no channel in this block
    // get nothing.
    const int n = std::min(int(m_analyzers.size()), filtered.size());
    for (int c = 0; c < n; ++c) {
        const QVector<float>& samples = filtered[c];
        if (m_analyzers[size_t(c)]->addSamples(samples.constData(), samples.size()))
            frame = true;
    }
    result.newSpectrum = frame;
    // Even without a new frame, the result carries the last rhythms and index samples.
    if (!frame) {
        fillResult(result);
        return false;
    }

    const QVector<int>& medChannels = m_indices[Meditation].channels();
    const QVector<int>& conChannels = m_indices[Concentration].channels();
    m_quality.clear();
    for (int c = 0; c < int(m_analyzers.size()); ++c) {
        SpectrumAnalyzer& a = *m_analyzers[size_t(c)];
        StandartRhythmSample s;
        s.alpha = a.lastRhythmShare(kAlpha);
        s.beta = a.lastRhythmShare(kBeta);
        s.gamma = a.lastRhythmShare(kGamma);
        s.delta = a.lastRhythmShare(kDelta);
        s.theta = a.lastRhythmShare(kTheta);
        // Negative sums are clamped to 0 before the square root.
        s.amplitude = std::sqrt(std::max(0.0f, a.lastRhythmSum()));
        s.timestamp = t;
        m_lastRhythms[c] = s;
        const int q = qualityFromAmplitude(s.amplitude);
        m_quality.append(q);
        // Only channels above quality 80 (amplitudes roughly from 8.1 to 33.8) feed the indices;
        // their rhythms and quality are recorded either way.
        if (q <= 80)
            continue;
        if (medChannels.contains(c)) {
            const float v = a.calculateCustomRhythm(float(m_meditationLow), float(m_meditationHigh)) * 100.0f;
            if (std::isfinite(v))
                m_indices[Meditation].normalizer().addPartialValue(v);
        }
        if (conChannels.contains(c)) {
            // Concentration uses the beta and theta shares as they are, unlike the meditation
            // value, which is multiplied by 100.
            const float v = s.beta - s.theta;
            if (std::isfinite(v))
                m_indices[Concentration].normalizer().addPartialValue(v);
        }
    }

    for (MetaIndex& index : m_indices)
        if (index.isMetered())
            index.endFrame(t, grab, maxIndexHistory);

    if (grab) {
        m_rhythmHistory.append(m_lastRhythms);
        // The rhythm history keeps the newest 10000 frames, dropping from the front.
        if (m_rhythmHistory.size() > kMaxRhythmHistory)
            m_rhythmHistory.remove(0, m_rhythmHistory.size() - kMaxRhythmHistory);
        m_spectrumData.append(TimestampedData(t, lastSpectrum()));
        int drop = 0;
        // Frames arrive in time order, so the expired ones form a prefix: with storageMs 5000 and
        // t 20000, frames older than 15000 are removed.
        while (drop < m_spectrumData.size() && m_spectrumData[drop].time < t - storageMs)
            ++drop;
        if (drop > 0)
            m_spectrumData.remove(0, drop);
    }

    processCustomSpectra();

    fillResult(result);
    return true;
}

void SpectrumStage::fillResult(DeredoDataResult& result) const
{
    result.rhythms = m_lastRhythms;
    result.meditationPresent = m_indices[Meditation].isMetered();
    result.meditation = m_indices[Meditation].currentSample();
    result.concentrationPresent = m_indices[Concentration].isMetered();
    result.concentration = m_indices[Concentration].currentSample();
}

void SpectrumStage::processCustomData(const QVector<QVector<float>>& filtered)
{
    bool any = false;
    for (int i = 0; i < m_custom.size(); ++i) {
        CustomBCIAlgorithm* a = m_custom.at(i);
        if (a->dataType() != DataType_Data)
            continue;
        // Each algorithm gets its own copy of the block, so nothing it does to it reaches the next
        // one.
        QVector<QVector<float>> data = filtered;
        m_customValues.insert(a->name(), a->processData(data));
        any = true;
    }
    if (any)
        refreshCustomList();
}

void SpectrumStage::refreshCustomList()
{
    // Detaches only when a result still holds the previous list; otherwise filled in place.
    m_customList.resize(m_custom.size());
    for (int i = 0; i < m_custom.size(); ++i)
        m_customList[i] = m_customValues.value(m_custom.at(i)->name());
}

void SpectrumStage::processCustomSpectra()
{
    if (m_custom.size() == 0)
        return;
    QVector<QVector<float>> spectra = lastSpectrum();
    for (int i = 0; i < m_custom.size(); ++i) {
        CustomBCIAlgorithm* a = m_custom.at(i);
        if (a->dataType() != DataType_Spectrum)
            continue;
        if (auto* math = qobject_cast<CustomMathAlgorithm*>(a))
            math->setVariableValues(m_customValues);
        const double v = a->processSpectrumData(spectra, m_frequencyStep);
        // A formula that divides by a zero band share must not put inf into the files.
        m_customValues.insert(a->name(), std::isfinite(v) ? v : 0.0);
    }
    refreshCustomList();
}

QVector<float> SpectrumStage::frequencies() const
{
    if (m_analyzers.empty())
        return QVector<float>{1.0f};
    return m_analyzers.front()->getFrequencies();
}

QVector<QVector<float>> SpectrumStage::lastSpectrum() const
{
    QVector<QVector<float>> out;
    out.reserve(int(m_analyzers.size()));
    for (const auto& a : m_analyzers)
        out.append(a->getLastSpectrum());
    return out;
}

QVector<TimestampedData> SpectrumStage::takeSpectrumData()
{
    QVector<TimestampedData> out;
    // Swapping hands over the frames gathered since the last take and leaves the stage's list
    // empty.
    out.swap(m_spectrumData);
    return out;
}

QVector<QVector<StandartRhythmSample>> SpectrumStage::takeRhythmHistory()
{
    QVector<QVector<StandartRhythmSample>> out;
    out.swap(m_rhythmHistory);
    return out;
}

MetaIndex* SpectrumStage::metaIndex(int index)
{
    return index >= 0 && index < 2 ? &m_indices[index] : nullptr;
}

void SpectrumStage::setMeditationRange(double low, double high)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        return;
    // Non-finite input is ignored; the low edge is at least 0.5 and the high edge at least the low
    // one, so (0.2, 0.1) becomes 0.5 to 0.5.
    m_meditationLow = std::max(0.5, low);
    m_meditationHigh = std::max(m_meditationLow, high);
}

void SpectrumStage::addCustomAlgorithm(CustomBCIAlgorithm* algorithm)
{
    // A null pointer or one already held is ignored; otherwise the stage takes ownership.
    if (!algorithm || customAlgorithms().contains(algorithm))
        return;
    m_custom.add(std::unique_ptr<CustomBCIAlgorithm>(algorithm));
    refreshCustomList();
}

bool SpectrumStage::removeCustomAlgorithm(const QString& name)
{
    // Returns false when no algorithm had that name; its stored value is removed too, so the list
    // shrinks in step.
    if (!m_custom.remove(name))
        return false;
    m_customValues.remove(name);
    refreshCustomList();
    return true;
}

void SpectrumStage::clearCustomAlgorithms()
{
    m_custom.clear();
    m_customValues.clear();
    m_customList.clear();
}

QList<CustomBCIAlgorithm*> SpectrumStage::customAlgorithms() const
{
    QList<CustomBCIAlgorithm*> list;
    for (int i = 0; i < m_custom.size(); ++i)
        list << m_custom.at(i);
    return list;
}
