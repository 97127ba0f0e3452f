/*
 * Serves the samples, channel information and markers of one EDF file, optionally through a
 * filtered copy. The constructor opens the source reader. applyFilters() makes a gain-scaled,
 * high-pass, low-pass and notch filtered copy in a temporary file beside the source, written with
 * EDFWriter and opened with a second reader. activeReader() returns the copy while filtering is
 * on, so every sample getter follows the settings. saveChanges() puts the copy's bytes over a
 * target, which becomes the new unfiltered source; closeFile() and reopenFile() release and
 * re-acquire both readers.
 */
#include "files/edfdataprovider.h"

#include "dsp/filters/filterchain.h"
#include "files/edfreader.h"
#include "files/edfwriter.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kNotchWidth = 3.0f;
constexpr int kFilterOrder = 4;

} // namespace

EDFDataProvider::EDFDataProvider(const QString& path, QObject* parent) : GeneralDataProvider(parent)
{
    // A reader that fails to open is closed and dropped, so m_source is non-null, and m_valid set,
    // only for an opened file.
    std::unique_ptr<EDFReader> reader(new EDFReader(path));
    if (reader->open()) {
        m_source = std::move(reader);
        m_path = path;
        m_valid = true;
    } else {
        qDebug() << "INVALID FILE" << path << reader->errorString();
        reader->close();
    }
}

EDFDataProvider::~EDFDataProvider()
{
    // The filtered copy is a temporary file: it does not outlive the provider unless saved.
    dropCopy();
}

EDFReader* EDFDataProvider::activeReader() const
{
    // The copy serves only while filtering is on and its file is open; otherwise the source does,
    // or null when there is none.
    if (isFiltered() && m_copy && m_copy->isFileOpened())
        return m_copy.get();
    return m_source ? m_source.get() : nullptr;
}

bool EDFDataProvider::isValid()
{
    return m_valid;
}

float EDFDataProvider::getSamplingRate()
{
    EDFReader* r = activeReader();
    return r ? r->samplingRate() : 0.0f;
}

float EDFDataProvider::getDurationSeconds()
{
    EDFReader* r = activeReader();
    return r ? float(r->getSeconds()) : 0.0f;
}

int EDFDataProvider::getDurationSamples()
{
    EDFReader* r = activeReader();
    // Clamped to the int maximum because the interface counts samples in int.
    return r ? int(std::min<qint64>(r->lengthSamples(), std::numeric_limits<int>::max())) : 0;
}

int EDFDataProvider::getChannelCount()
{
    EDFReader* r = activeReader();
    return r ? r->channelAmount() : 0;
}

QStringList EDFDataProvider::getChannelNames()
{
    EDFReader* r = activeReader();
    return r ? r->getChannelNames() : QStringList();
}

QStringList EDFDataProvider::getChannelTypes()
{
    qDebug() << "EDFDataReader: getChannelTypes() NOT IMPLEMENTED";
    QStringList types;
    for (int c = 0; c < getChannelCount(); ++c)
        types << QStringLiteral("EEG");
    return types;
}

// An end below 0 or past the file means "to the end": start 100, end -1 on 1000 samples gives 900
// samples. The result is empty when start reaches the end or the channel does not exist.
QVector<float> EDFDataProvider::getSingleChannelDataSamples(uint channel, uint start, int end)
{
    EDFReader* r = activeReader();
    if (!r || !r->isFileOpened() || int(channel) >= r->channelAmount())
        return {};
    const qint64 length = r->lengthSamples();
    const qint64 to = (end < 0 || end > length) ? length : end;
    if (qint64(start) >= to)
        return {};
    return r->getChannelDataFloat(int(channel), start, to - start);
}

// Same range rule for all channels at once. Each vector is sized before its data pointer is taken,
// so the reader writes straight into the result. A failed read returns one empty vector per
// channel rather than partial data.
QVector<QVector<float>> EDFDataProvider::getDataSamples(uint start, int end)
{
    EDFReader* r = activeReader();
    if (!r || !r->isFileOpened() || r->channelAmount() == 0)
        return {};
    const qint64 length = r->lengthSamples();
    const qint64 to = (end < 0 || end > length) ? length : end;
    QVector<QVector<float>> block(r->channelAmount());
    if (qint64(start) >= to)
        return block;
    QVector<float*> outs;
    for (QVector<float>& ch : block) {
        ch.resize(int(to - start));
        outs.append(ch.data());
    }
    if (r->getBlockDataFloat(start, to - start, outs.data()) != 0)
        return QVector<QVector<float>>(r->channelAmount());
    return block;
}

QMap<double, QString> EDFDataProvider::getMarkers()
{
    QMultiMap<double, QString> markers;
    if (!m_source)
        return markers;
    // Markers always come from the source. Onsets in ticks are divided by 10^7, so 25000000
    // becomes 2.5 s.
    const QMap<qint64, QString> a = m_source->getAnnotations();
    for (auto it = a.constBegin(); it != a.constEnd(); ++it)
        markers.insert(double(it.key()) / 1e7, it.value());
    return markers;
}

bool EDFDataProvider::isFiltered() const
{
    // A gain other than 1 counts as filtering on its own and needs a copy.
    return m_lowPass > 0 || m_highPass > 0 || m_bandStop > 0 || m_gain != 1.0;
}

QMap<QString, float> EDFDataProvider::getPrefilters() const
{
    EDFReader* r = activeReader();
    return r ? r->getFilters() : QMap<QString, float>();
}

// Closes the copy's reader before removing its file, and clears the path so saveChanges() sees no
// copy.
void EDFDataProvider::dropCopy()
{
    if (m_copy) {
        m_copy->close();
        m_copy.reset();
    }
    if (!m_copyPath.isEmpty()) {
        QFile::remove(m_copyPath);
        m_copyPath.clear();
    }
}

bool EDFDataProvider::applyFilters(double highPass, double lowPass, double bandStop, double gain)
{
    m_highPass = highPass;
    m_lowPass = lowPass;
    m_bandStop = bandStop;
    m_gain = gain;
    // Any earlier copy is dropped first, so a copy made with older settings is never served; with
    // neutral settings, nothing more is needed.
    dropCopy();
    if (!isFiltered())
        return true;
    if (m_source && m_source->isFileOpened() && makeCopy())
        return true;
    dropCopy();
    // The source is served unfiltered again: the settings must say so, or isFiltered() and
    // getPrefilters() would describe data that no one is given.
    qDebug() << "EDFDataProvider: the filtered copy of" << m_path << "failed; serving the unfiltered file";
    m_highPass = m_lowPass = m_bandStop = 0;
    m_gain = 1.0;
    return false;
}

// Writes the copy one second at a time, n being the whole-hertz rate. For 2500 samples at 1000 Hz,
// the blocks hold 1000, 1000 and 500 samples, and the last block's vectors are shrunk to fit.
bool EDFDataProvider::makeCopy()
{
    EDFReader& src = *m_source;
    const float rate = src.samplingRate();
    // The copy is written by EDFWriter: whole-hertz rates, microvolts, every signal at one rate.
    // Anything else would make a copy that differs from the source beyond the filtering, and
    // saving it would lose data, so no copy is made.
    const QString dim = src.dimension().toLower();
    if (rate < 1 || std::floor(rate) != rate ||
        src.fileReader().dataSignals().size() != src.channelAmount() ||
        !(dim == QLatin1String("uv") || dim == QString::fromUtf8("µv"))) {
        qDebug() << "EDFDataProvider: cannot make a filtered copy of" << m_path
                 << "(needs whole-hertz rate, microvolts and all signals at one rate)";
        return false;
    }
    // The added filters go into the written prefilter map beside the source's own, under keys LP2,
    // HP2 and BS2.
    QMap<QString, float> map = src.getFilters();
    if (m_lowPass > 0)
        map.insert(QStringLiteral("LP2"), float(m_lowPass));
    if (m_highPass > 0)
        map.insert(QStringLiteral("HP2"), float(m_highPass));
    if (m_bandStop > 0)
        map.insert(QStringLiteral("BS2"), float(m_bandStop));
    // Example: "rec.edf" gives "rec.edf.temp.edf" beside the source.
    m_copyPath = m_path + QLatin1String(".temp.") + QFileInfo(m_path).suffix();

    const int n = int(rate);
    const int channels = src.channelAmount();
    EDFWriter writer(m_copyPath, src.getChannelNames(), n, map);
    if (!writer.isFileOpen())
        return false;
    // The start time, patient info and annotations are carried over, so the copy differs from the
    // source only in its samples and prefilters.
    writer.setStartDateTime(src.startDate());
    PatientInfo patient;
    if (src.getPatientInfo(patient))
        writer.setPatientInfo(patient);
    QVector<EdfAnnotation> annotations;
    src.getAnnotationList(annotations);
    for (const EdfAnnotation& a : qAsConst(annotations))
        writer.addAnnotation(a);

    // High-pass, low-pass, then the notch, each channel from zero state.
    FilterChain::Settings settings;
    settings.sampleRate = rate;
    settings.highPassHz = m_highPass > 0 ? float(m_highPass) : 0.0f;
    settings.highPassOrder = kFilterOrder;
    settings.lowPassHz = m_lowPass > 0 ? float(m_lowPass) : 0.0f;
    settings.lowPassOrder = kFilterOrder;
    settings.notchHz = m_bandStop > 0 ? float(m_bandStop) : 0.0f;
    settings.notchWidth = kNotchWidth;
    settings.order = FilterChain::Order::HighPassFirst;
    // One FilterChain per channel is reused for every block, so each channel's filter state
    // carries on from one block into the next.
    std::vector<FilterChain> filters;
    filters.reserve(size_t(channels));
    for (int c = 0; c < channels; ++c)
        filters.emplace_back(settings);
    QVector<QVector<float>> block(channels, QVector<float>(n));
    QVector<float*> outs;
    for (QVector<float>& ch : block)
        outs.append(ch.data());
    const qint64 length = src.lengthSamples();
    // A failed write stops the writer (and this loop); close() then reports it.
    for (qint64 at = 0; at < length && writer.isFileOpen(); at += n) {
        const int k = int(std::min<qint64>(n, length - at));
        if (k != n)
            for (QVector<float>& ch : block)
                ch.resize(k);
        if (src.getBlockDataFloat(at, k, outs.data()) != 0) {
            qDebug() << "EDFDataProvider: reading" << m_path << "failed while filtering";
            writer.close();
            return false;
        }
        for (int c = 0; c < channels; ++c) {
            float* d = block[c].data();
            // Gain is applied before the filters.
            for (int i = 0; i < k; ++i)
                d[i] = float(d[i] * m_gain);
            filters[size_t(c)].process(d, k);
        }
        writer.writeData(block);
    }
    // A source shorter than a whole record at the end: keep its samples (padded) rather than
    // dropping them.
    writer.clearShift();
    if (!writer.close())
        return false;
    // The copy is read back through a fresh reader, so what is served is exactly what was written.
    m_copy.reset(new EDFReader(m_copyPath));
    if (!m_copy->open()) {
        qDebug() << "EDFDataProvider: cannot read the filtered copy" << m_copyPath << m_copy->errorString();
        return false;
    }
    return true;
}

void EDFDataProvider::closeFile()
{
    if (m_source)
        m_source->close();
    if (m_copy)
        m_copy->close();
}

// setPath() points the source at m_path again, which saveChanges() may just have changed. Returns
// false when either reader fails to open.
bool EDFDataProvider::reopenFile()
{
    if (!m_source)
        return false;
    m_source->setPath(m_path);
    bool ok = m_source->open();
    if (m_copy)
        ok = m_copy->open() && ok;
    return ok;
}

// An empty path means the source itself. Both readers are closed first, because the target can be
// the very file being read.
bool EDFDataProvider::saveChanges(const QString& path)
{
    if (m_copyPath.isEmpty() || !QFile::exists(m_copyPath) || !m_source)
        return false;
    const QString target = path.isEmpty() ? m_path : path;
    closeFile();
    // Write the copy's bytes into a temporary file beside the target and rename it over the
    // target in one step: the source (or an existing target) is replaced only once the new
    // file is complete, and stays as it was when anything fails.
    bool ok = false;
    {
        QFile in(m_copyPath);
        QSaveFile out(target);
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
            ok = true;
            QByteArray chunk;
            while (ok && !in.atEnd()) {
                chunk = in.read(4 * 1024 * 1024);
                ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
            }
            ok = ok && out.commit();
            if (!ok)
                out.cancelWriting();
        }
        if (!ok)
            qDebug() << "EDFDataProvider: saving" << target << "failed:" << out.errorString()
                     << in.errorString();
    }
    if (!ok) {
        reopenFile();
        return false;
    }
    // After success, the saved file holds the filtered data and becomes the source, so the
    // settings return to neutral; keeping them would filter the data a second time.
    m_copy.reset();
    QFile::remove(m_copyPath);
    m_copyPath.clear();
    m_path = target;
    m_lowPass = m_highPass = m_bandStop = 0;
    m_gain = 1.0;
    reopenFile();
    return true;
}
