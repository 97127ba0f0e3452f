// Data path, filter and channel settings, spectrum and meta indices of the engine.
#include "core/deredocore.h"

#include "core/devicecatalog.h"
#include "core/record/recordblock.h"
#include "dsp/analysis/custombcialgorithm.h"

#include <QDateTime>

#include <cmath>

namespace {
// Turns NaN, infinities and anything at or below 0 into 0, which the filter fields read as off.
// For example, -3 gives 0 and 12.5 stays 12.5.
float nonNegative(float v)
{
    return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}
} // namespace

// Processes one block with one vector per channel. Checking, link counting, DataPath processing,
// the spectrum stage and the record snapshot all run under a single lock, so readers never see
// half a block. The signals and the record write run after unlocking, because a slot connected
// directly could call one of the locking getters on this non-recursive std::mutex. A rejected
// block answers a default result and emits nothing.
DeredoDataResult DeredoCore::addDataChannelWise(QVector<QVector<float>> block)
{
    DeredoDataResult result;
    RecordBlock record;
    // The flag is read once before the lock, so filling the snapshot and calling recordBlock below
    // agree even if recording stops while the block is processed.
    const bool recording = isRecording();
    bool frame = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With no channel count (no device configured), or an empty block, nothing is counted or
        // emitted.
        if (m_channelCount <= 0 || block.isEmpty() || block.constFirst().isEmpty())
            return result;
        // A block that DataPath refuses is counted as malformed and dropped before addBlock, so
        // the running sample index the cursor reads use does not advance.
        if (!m_data.accepts(block)) {
            m_link.addMalformed();
            return result;
        }
        // This one time stamps the link statistics, the result, the spectrum frame and the record
        // block alike.
        const qint64 t = QDateTime::currentMSecsSinceEpoch();
        // Adds the per-channel sample count, taken from the first channel. For example, 8 channels
        // of 25 samples each add 25 to the running index.
        m_link.addBlock(block.constFirst().size(), t);
        // The count that process returns is added to the link's non-finite tally.
        m_link.addNonFinite(m_data.process(block));
        result.filtered = m_data.blockFiltered();
        result.timestamp = t;
        m_spectrum.processCustomData(result.filtered);
        // Answers whether a new spectrum frame was made. The retention span is converted to
        // milliseconds in 64 bits: 10 s gives 10000 ms. The result is passed in so the stage can
        // fill the meditation and concentration fields that the record snapshot copies below.
        frame = m_spectrum.process(result.filtered, t, m_data.grabMode(), qint64(m_storageSeconds) * 1000,
                                   m_data.bufferLength(), result);
        result.signalQuality = m_spectrum.quality();
        result.customValues = m_spectrum.customValueList();
        // The snapshot is copied under the same lock, so it matches exactly this block. The
        // spectrum is attached only when this block produced a new frame.
        if (recording) {
            record.time = t;
            record.filtered = result.filtered;
            record.unfiltered = m_data.blockRaw();
            record.newSpectrum = frame;
            if (frame)
                record.spectrum = m_spectrum.lastSpectrum();
            record.rhythms = m_spectrum.lastRhythms();
            record.quality = result.signalQuality;
            record.meditationPresent = result.meditationPresent;
            record.meditation = result.meditation;
            record.concentrationPresent = result.concentrationPresent;
            record.concentration = result.concentration;
            record.customValues = m_spectrum.customValues();
        }
    }
    emit newDataByChannel(result.filtered);
    // Signal quality is emitted only with a new frame, so it follows the spectrum step rate rather
    // than every block.
    if (frame)
        emit newSignalQuality(result.signalQuality);
    // The record write works on the copy, outside the lock.
    if (recording)
        recordBlock(record);
    emit newDeredoDataResult(result);
    return result;
}

// Expects channel-major samples: channel c holds samples[c*n] to samples[c*n+n-1], with n = size /
// channels. For example, 3 channels and 10 samples give n = 3, channel 1 gets samples 3 to 5, and
// sample 9 is dropped. Fewer samples than channels answer a default result.
DeredoDataResult DeredoCore::addData(QVector<float> samples)
{
    int channels = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The channel count is only read here. The lock is released before addDataChannelWise
        // takes it again, because std::mutex is not recursive.
        channels = m_channelCount;
    }
    if (channels <= 0 || samples.size() / channels == 0)
        return DeredoDataResult();
    const int n = samples.size() / channels;
    QVector<QVector<float>> block(channels);
    for (int c = 0; c < channels; ++c)
        block[c] = samples.mid(c * n, n);
    return addDataChannelWise(block);
}

// Appends source, then keeps only the newest maxSize values. For example, 8 held plus 4 new with
// maxSize 10 gives 12, and the 2 oldest are removed. A maxSize of 0 or below empties the target.
// Source is only read.
void DeredoCore::appendAndCropDataVector(QVector<float>& target, QVector<float>& source, int maxSize)
{
    target.append(source);
    if (target.size() > maxSize)
        target.remove(0, target.size() - std::max(0, maxSize));
}

// Like the other getters here, this copies under the lock, so any thread may call it.
QVector<QVector<float>> DeredoCore::getRawDeviceData() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.deviceData();
}

QVector<QVector<float>> DeredoCore::getRawData() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.rawData();
}

QVector<QVector<float>> DeredoCore::getFilteredData() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.filteredData();
}

// The grab accessors go through DataPath's grab buffers, which are apart from the rolling buffers
// the cursor reads use.
QVector<QVector<float>> DeredoCore::grabOriginalData()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.grabOriginal();
}

QVector<QVector<float>> DeredoCore::grabFilteredData()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.grabFiltered();
}

// The same flag is also passed to the spectrum stage on every block, so toggling it affects data
// and spectrum from the next block on.
void DeredoCore::enableDataGrabMode(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_data.setGrabMode(on);
}

bool DeredoCore::isDataGrabModeEnabled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.grabMode();
}

QList<int> DeredoCore::getSignalQuality() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectrum.quality();
}

void DeredoCore::setStorageTimeSeconds(int seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // For example, 0 becomes 1 and 7200 becomes 3600. The value reaches DataPath at once, and
    // every rebuild applies it again.
    m_storageSeconds = std::clamp(seconds, 1, 3600);
    m_data.setStorageSeconds(m_storageSeconds);
}

int DeredoCore::getStorageTimeSeconds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_storageSeconds;
}

// ---- rebuild ----

void DeredoCore::rebuildLocked(bool applyEngineFilters)
{
    // The caller must hold m_mutex, as recreateDataAndFilters does. When the device has a fixed
    // montage, the whole montage is replaced by the catalog default, built from m_channelCount
    // empty names and the engine-wide filter values.
    if (applyEngineFilters) {
        const QString device = m_currentInfo.name;
        if (DeviceCatalog::hasFixedMontage(device, m_channelCount)) {
            QStringList names;
            for (int i = 0; i < m_channelCount; ++i)
                names << QString();
            m_montage = DeviceCatalog::defaultMontage(device, names, m_lpf, m_hpf, m_bsf, m_bsf2, m_lpfOrder,
                                                      m_hpfOrder);
        } else {
            // Otherwise only the six filter fields of each existing channel are overwritten;
            // names, scales and offsets stay. Either way, any per-channel filter set by setFilter
            // is lost here.
            for (MontageChannel& ch : m_montage) {
                ch.lowPass = m_lpf;
                ch.highPass = m_hpf;
                ch.bandStop = m_bsf;
                ch.secondBandStop = m_bsf2;
                ch.lowPassOrder = m_lpfOrder;
                ch.highPassOrder = m_hpfOrder;
            }
        }
    }
    m_data.setStorageSeconds(m_storageSeconds);
    m_data.configure(m_montage, m_channelCount, m_rate);
    QStringList names;
    for (const MontageChannel& ch : qAsConst(m_montage))
        names << ch.name;
    // Without a sample rate (no device), the spectrum is rebuilt with no channels.
    m_spectrum.rebuild(m_rate > 0.0f ? names : QStringList(), m_rate);
}

void DeredoCore::refreshAlgorithmChannels()
{
    // The names are read first, because getCurrentMontageChannelNames locks on its own. The lock
    // is taken only after it returns.
    const QStringList names = getCurrentMontageChannelNames();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spectrum.setAlgorithmChannels(names);
}

// The rebuild runs under the lock. The algorithm channels, the settings annotation and
// dataRecreated follow outside it, in that order, so slots see the rebuilt state.
void DeredoCore::recreateDataAndFilters(bool applyEngineFilters)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        rebuildLocked(applyEngineFilters);
    }
    refreshAlgorithmChannels();
    annotateSettingsChange();
    emit dataRecreated();
}

// ---- filter settings ----

void DeredoCore::storeFilter(float& field, float value, bool recreate)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        field = nonNegative(value);
    }
    if (recreate)
        recreateDataAndFilters(true);
}

void DeredoCore::setHPF(float hz, bool recreate)
{
    storeFilter(m_hpf, hz, recreate);
}

void DeredoCore::setLPF(float hz, bool recreate)
{
    storeFilter(m_lpf, hz, recreate);
}

void DeredoCore::setBSF(float hz, bool recreate)
{
    storeFilter(m_bsf, hz, recreate);
}

void DeredoCore::setBSF2(float hz, bool recreate)
{
    storeFilter(m_bsf2, hz, recreate);
}

void DeredoCore::setHPFOrder(int order, bool recreate)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Orders below 1 become 1; for example, 0 gives 1.
        m_hpfOrder = std::max(1, order);
    }
    if (recreate)
        recreateDataAndFilters(true);
}

void DeredoCore::setLPFOrder(int order, bool recreate)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lpfOrder = std::max(1, order);
    }
    if (recreate)
        recreateDataAndFilters(true);
}

// Sets all four engine-wide cutoffs under one lock and always rebuilds once. The orders are left
// as they are.
void DeredoCore::setFilters(float lpf, float hpf, float bsf, float bsf2)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lpf = nonNegative(lpf);
        m_hpf = nonNegative(hpf);
        m_bsf = nonNegative(bsf);
        m_bsf2 = nonNegative(bsf2);
    }
    recreateDataAndFilters(true);
}

// An edit to one channel. The rebuild passes false so the engine-wide values do not overwrite it.
// Any later engine-wide setter, or setMontageChannelNames, rebuilds with true and discards it. An
// out-of-range channel changes nothing and skips the rebuild. Only the first band stop is
// reachable here.
void DeredoCore::setFilter(Filters which, int channel, float value, bool recreate)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (channel < 0 || channel >= m_montage.size())
            return;
        MontageChannel& ch = m_montage[channel];
        const double v = nonNegative(value);
        switch (which) {
        case HPF: ch.highPass = v; break;
        case LPF: ch.lowPass = v; break;
        case BSF: ch.bandStop = v; break;
        }
    }
    if (recreate)
        recreateDataAndFilters(false);
}

float DeredoCore::getFilter(Filters which, int channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An out-of-range channel reads as 0, the same as off.
    if (channel < 0 || channel >= m_montage.size())
        return 0.0f;
    const MontageChannel& ch = m_montage[channel];
    switch (which) {
    case HPF: return float(ch.highPass);
    case LPF: return float(ch.lowPass);
    case BSF: return float(ch.bandStop);
    }
    return 0.0f;
}

float DeredoCore::getHPF() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hpf;
}

float DeredoCore::getLPF() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lpf;
}

float DeredoCore::getBSF() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bsf;
}

float DeredoCore::getBSF2() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bsf2;
}

int DeredoCore::getHPFOrder() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hpfOrder;
}

int DeredoCore::getLPFOrder() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lpfOrder;
}

void DeredoCore::getFilters(float& lpf, float& hpf, float& bsf, float& bsf2) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    lpf = m_lpf;
    hpf = m_hpf;
    bsf = m_bsf;
    bsf2 = m_bsf2;
}

// ---- channel settings and montage ----

template <typename F> void DeredoCore::updateMontageChannel(int channel, bool recreate, F change)
{
    {
        // An out-of-range channel returns before any rebuild. The change runs under the lock, so
        // it must not call a locking getter.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (channel < 0 || channel >= m_montage.size())
            return;
        change(m_montage[channel]);
    }
    if (recreate)
        recreateDataAndFilters(false);
}

void DeredoCore::setChannelScale(int channel, double scale, bool recreate)
{
    if (std::isfinite(scale))
        updateMontageChannel(channel, recreate, [scale](MontageChannel& ch) { ch.scale = scale; });
}

void DeredoCore::setChannelOffset(int channel, double offset, bool recreate)
{
    if (std::isfinite(offset))
        updateMontageChannel(channel, recreate, [offset](MontageChannel& ch) { ch.offset = offset; });
}

void DeredoCore::setChannelVisualScale(int channel, double scale, bool recreate)
{
    // The range is checked here from a copy of the montage, so the signal is emitted only for an
    // existing channel. updateMontageChannel checks it again under its own lock.
    if (!std::isfinite(scale) || channel < 0 || channel >= getCurrentMontage().size())
        return;
    updateMontageChannel(channel, recreate, [scale](MontageChannel& ch) { ch.visualScale = scale; });
    emit channelVisualScaleChanged(channel, scale);
}

double DeredoCore::getChannelScale(int channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return channel >= 0 && channel < m_montage.size() ? m_montage[channel].scale : 1.0;
}

double DeredoCore::getChannelOffset(int channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return channel >= 0 && channel < m_montage.size() ? m_montage[channel].offset : 1.0;
}

double DeredoCore::getChannelVisualScale(int channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return channel >= 0 && channel < m_montage.size() ? m_montage[channel].visualScale : 1.0;
}

QList<MontageChannel> DeredoCore::getCurrentMontage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_montage;
}

MontageChannel DeredoCore::montageChannel(int channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return channel >= 0 && channel < m_montage.size() ? m_montage[channel] : MontageChannel();
}

QStringList DeredoCore::getCurrentMontageChannelNames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList names;
    for (const MontageChannel& ch : m_montage)
        names << ch.name;
    return names;
}

int DeredoCore::getMontageChannelIndex(const QString& name) const
{
    // The first case-insensitive match wins, so with duplicate names the lower index is answered.
    // No match gives -1.
    const QStringList names = getCurrentMontageChannelNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool DeredoCore::setMontageChannelNames(const QStringList& names)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The count must equal the montage size, or nothing changes and false is answered.
        if (names.size() != m_montage.size())
            return false;
        for (int i = 0; i < names.size(); ++i)
            m_montage[i].name = names[i];
    }
    // Rebuilds with the engine filters, which discards per-channel filter edits. With a
    // fixed-montage device, the catalog default replaces the montage after the names are stored.
    recreateDataAndFilters(true);
    emit montageChanged();
    return true;
}

// Empty parts, as in "O1,,O2", are skipped as unknown names. A name listed twice yields its index
// twice, since nothing removes duplicates.
QVector<int> DeredoCore::channelIndexesFromNameString(const QString& text) const
{
    QVector<int> indexes;
    for (const QString& part : text.split(QLatin1Char(','))) {
        // "O1, O2" must select O2 as well: every name is trimmed before it is looked up.
        const int i = getMontageChannelIndex(part.trimmed());
        if (i >= 0)
            indexes << i;
    }
    return indexes;
}

// ---- spectrum and meta indices ----

bool DeredoCore::startSpectrumCalculation(float windowSeconds, float stepSeconds, float hammingPercent)
{
    // Always answers true. With no sample rate, the stage is configured with no channels.
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList names;
    if (m_rate > 0.0f)
        for (const MontageChannel& ch : qAsConst(m_montage))
            names << ch.name;
    m_spectrum.configure(names, m_rate, windowSeconds, stepSeconds, hammingPercent);
    return true;
}

float DeredoCore::getSpectrumFrequencyStep() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectrum.frequencyStep();
}

float DeredoCore::getSpectrumWindowSeconds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectrum.windowSeconds();
}

float DeredoCore::getSpectrumWindowStepSeconds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectrum.stepSeconds();
}

float DeredoCore::getSpectrumHanningPercent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectrum.hammingPercent();
}

QVector<float> DeredoCore::getCurrentSpectrumFrequencies() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectrum.frequencies();
}

QVector<QVector<float>> DeredoCore::getLastSpectrum() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectrum.lastSpectrum();
}

QVector<TimestampedData> DeredoCore::getSpectrumData() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectrum.spectrumData();
}

QVector<TimestampedData> DeredoCore::grabSpectrumData()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectrum.takeSpectrumData();
}

QVector<StandartRhythmSample> DeredoCore::getLastStandartRhythms() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectrum.lastRhythms();
}

QVector<QVector<StandartRhythmSample>> DeredoCore::grabLastStandartRhythms()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectrum.takeRhythmHistory();
}

bool DeredoCore::startMetaIndexMetering(int index, QVector<int> channels, float initialLow, float initialTop,
                                        float lowMin, float lowMax, float topMin, float topMax,
                                        int historySize, int lowHistorySize, int topHistorySize,
                                        int smoothingLength, bool limitTo100)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null answer means there is no meta index with that number, and nothing is changed.
    MetaIndex* meta = m_spectrum.metaIndex(index);
    if (!meta)
        return false;
    meta->setChannels(channels);
    // init takes the arguments in another order than this method: the low bounds and low history,
    // then the top ones, then the history size, the smoothing and the limit.
    meta->normalizer().init(initialLow, initialTop, lowMin, lowMax, lowHistorySize, topMin, topMax,
                            topHistorySize, historySize, smoothingLength, limitTo100);
    // restart comes after the channels and the normalizer are set, so the index starts over with
    // the new settings.
    meta->restart();
    return true;
}

bool DeredoCore::startMetaIndexMetering(int index, QString channels, float initialLow, float initialTop,
                                        float lowMin, float lowMax, float topMin, float topMax,
                                        int historySize, int lowHistorySize, int topHistorySize,
                                        int smoothingLength, bool limitTo100)
{
    // The names are resolved before the other overload takes the lock. An all-unknown string gives
    // an empty channel list, yet true is still answered for an existing index.
    return startMetaIndexMetering(index, channelIndexesFromNameString(channels), initialLow, initialTop,
                                  lowMin, lowMax, topMin, topMax, historySize, lowHistorySize, topHistorySize,
                                  smoothingLength, limitTo100);
}

void DeredoCore::setMeditationRange(float low, float high)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spectrum.setMeditationRange(low, high);
}

float DeredoCore::getCurrentMetaIndexLevel(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // metaIndex is reached through const_cast only to read the current sample.
    const MetaIndex* meta = const_cast<SpectrumStage&>(m_spectrum).metaIndex(index);
    return meta ? meta->currentSample().smoothed : -1.0f;
}

RhythmNormSample DeredoCore::getLastMetaIndexResult(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const MetaIndex* meta = const_cast<SpectrumStage&>(m_spectrum).metaIndex(index);
    return meta ? meta->currentSample() : RhythmNormSample();
}

QVector<RhythmNormSample> DeredoCore::grabMetaIndexData(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    MetaIndex* meta = m_spectrum.metaIndex(index);
    return meta ? meta->takeHistory() : QVector<RhythmNormSample>();
}

void DeredoCore::addCustomBCIAlgorithm(CustomBCIAlgorithm* algorithm)
{
    // A null algorithm is ignored.
    if (!algorithm)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spectrum.addCustomAlgorithm(algorithm);
}

bool DeredoCore::removeCustomBCIAlgorithm(QString name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectrum.removeCustomAlgorithm(name);
}

void DeredoCore::clearCustomBCIAlgorithms()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spectrum.clearCustomAlgorithms();
}

QList<CustomBCIAlgorithm*> DeredoCore::getCustomAlgoritms() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectrum.customAlgorithms();
}

QMap<QString, double> DeredoCore::getCustomAlgorithmValues() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectrum.customValues();
}
