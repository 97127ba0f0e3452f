/*
 * Runs one record from start to stop. startRecord() opens the filtered EDF, which is required,
 * plus the optional raw, text, TMD and spectrum writers, all named after one base path; it then
 * logs the setup and takes in recent pending labels. writeBlock() feeds each block to every open
 * writer and counts samples, so pause, lost-packet and settings annotations land at the last
 * sample written. A failed EDF write goes through failRecord() to stopRecord(), which closes the
 * writers and reports their paths. Log items offered while idle are queued as pending labels and
 * kept for up to 5 s.
 */
#include "core/record/recordsession.h"

#include "core/record/recordlog.h"
#include "core/record/tmdrecorder.h"
#include "core/record/transliteration.h"
#include "files/edfwriter.h"
#include "files/spectrumfile.h"
#include "files/textdatafile.h"
#include "infra/texthelper.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Log key that marks an item as an annotation; addLogItem() uses it to decide whether a pending
// label also goes into the EDF file.
const QString kAnnotationKey = QStringLiteral("Annotation");
// A label offered this long before a record starts no longer belongs to it.
constexpr qint64 kPendingLabelMs = 5000;
// Characters of one settings annotation: well inside a record's annotation room, also when
// some characters take several bytes.
constexpr int kSettingsPieceChars = 240;

// Builds the EDF writer's prefilter map from the global filter settings and leaves out any filter
// at 0 or below. For example, hpf 0.5, lpf 0, bsf 50 and bsf2 0 give {BS: 50, HP: 0.5}, since QMap
// keeps its keys sorted.
QMap<QString, float> prefilterMap(const RecordSetup& s)
{
    QMap<QString, float> map;
    if (s.hpf > 0)
        map.insert(QStringLiteral("HP"), s.hpf);
    if (s.lpf > 0)
        map.insert(QStringLiteral("LP"), s.lpf);
    if (s.bsf > 0)
        map.insert(QStringLiteral("BS"), s.bsf);
    if (s.bsf2 > 0)
        map.insert(QStringLiteral("BS2"), s.bsf2);
    return map;
}

} // namespace

RecordSession::RecordSession(QObject* parent) : QObject(parent) {}

RecordSession::~RecordSession()
{
    // The files are closed properly, but no signal goes out: the receivers (the engine owns this
    // object as its child) may be half destroyed already.
    blockSignals(true);
    // stopRecord() returns at once when nothing records.
    stopRecord();
}

void RecordSession::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

// Every time this class uses comes from here, so a clock set by setClock() also names the records
// and times the pauses.
qint64 RecordSession::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

QString RecordSession::lastRecordFileName() const
{
    // Locked because other threads may read the name while the engine's thread changes it.
    QMutexLocker lock(&m_namesLock);
    return m_basePath;
}

QString RecordSession::lastRecordError() const
{
    QMutexLocker lock(&m_namesLock);
    return m_lastError;
}

void RecordSession::setBasePath(const QString& path)
{
    QMutexLocker lock(&m_namesLock);
    m_basePath = path;
}

void RecordSession::setLastError(const QString& error)
{
    QMutexLocker lock(&m_namesLock);
    m_lastError = error;
}

void RecordSession::setIsRecording(bool recording)
{
    // Set before the signal, so receivers already see the new state through isRecording().
    m_recording = recording;
    emit isRecordingChanged(recording);
}

void RecordSession::startRecord(const QString& path, bool allowRaw, const RecordSetup& setup)
{
    qDebug() << "STOP ON START";
    // A running record is ended first and emits recordStopped() before this record starts.
    stopRecord();
    m_paused = false;
    // The pause flag is already cleared. A rate of 0 or below ends here with no error set, and the
    // negated test also turns away NaN.
    if (!(setup.samplingRate > 0))
        return;
    setLastError(QString());
    m_setup = setup;

    QString base = path;
    if (base.isEmpty()) {
        // The folder gets its separator: "records" + name would land beside the folder, not in it.
        QString folder = m_dataFolder;
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('/');
        // For example, data folder "records" gives "records/" followed by the local start time;
        // each file then appends its own extension to this base.
        base = folder + TextHelper::DateTimeFileString(QDateTime::fromMSecsSinceEpoch(now()), true);
    }
    // Creates the base's parent folder so that the writers can create their files in it.
    QDir().mkpath(QFileInfo(base).absolutePath());
    setBasePath(base);
    m_addedFiles.clear();
    m_samplesWritten = 0;
    m_durationSeconds = 0;
    // The log exists before the EDF file is tried, so a failure to create the EDF can still be
    // logged.
    m_log.reset(new RecordLog(base + QStringLiteral(".log")));

    const int rate = int(setup.samplingRate);
    m_edf.reset(new EDFWriter(base + QStringLiteral(".edf"), setup.channelNames, rate, prefilterMap(setup)));
    if (!m_edf->isFileOpen()) {
        // Without the main file there is no record: say so rather than run an empty one.
        m_edf.reset();
        const QString error = QStringLiteral("Cannot create %1.edf").arg(base);
        setLastError(error);
        m_log->append(now(), QStringLiteral("RECORD_ERROR"), error);
        emit recordWriteFailed(error);
        return;
    }
    // No sync to the disk per record: each record reaches the operating system as it is written,
    // which is what survives a crash of the process, and a sync here would stall this thread (the
    // engine's data path) for milliseconds once a second.
    m_writeFailure.clear();
    // The writer's reason is kept so that failRecord() can name it.
    connect(m_edf.get(), &EDFWriter::writeFailed, this, [this](const QString& why) { m_writeFailure = why; });

    // The raw file needs both the session switch and the caller's permission. It carries no
    // prefilters, and failing to create it only drops it.
    if (m_rawEdfEnabled && allowRaw) {
        m_rawEdf.reset(new EDFWriter(base + QStringLiteral(".raw.bdf"), setup.channelNames, rate, {}));
        if (m_rawEdf->isFileOpen()) {
            connect(m_rawEdf.get(), &EDFWriter::writeFailed, this,
                    [this](const QString& why) { m_writeFailure = why; });
        } else {
            qDebug() << "RecordSession: the unfiltered file cannot be created; recording without it";
            m_rawEdf.reset();
        }
    }
    if (m_tdfEnabled) {
        QMap<QString, QVariant> meta;
        // Each channel's filters go in as metadata; for example, channel "Fp1" gets Fp1_LPF,
        // Fp1_HPF and Fp1_BSF with two decimals. A channel with no entry in channelFilters gets
        // the default values that value() returns.
        for (int c = 0; c < setup.channelNames.size(); ++c) {
            const RecordSetup::ChannelFilters f = setup.channelFilters.value(c);
            const QString& name = setup.channelNames.at(c);
            meta.insert(name + QStringLiteral("_LPF"), QString::number(double(f.lpf), 'f', 2));
            meta.insert(name + QStringLiteral("_HPF"), QString::number(double(f.hpf), 'f', 2));
            meta.insert(name + QStringLiteral("_BSF"), QString::number(double(f.bsf), 'f', 2));
        }
        m_tdf.reset(new TextDataFile(base + QStringLiteral(".tdf")));
        if (!m_tdf->openForWrite(setup.channelNames, double(setup.samplingRate), meta)) {
            qDebug() << "RecordSession: the text data file cannot be opened; recording without it";
            m_tdf.reset();
        }
    }
    // The per-channel files need channel names to name their columns.
    const bool haveChannels = !setup.channelNames.isEmpty();
    if (m_tmdEnabled && haveChannels) {
        m_tmd.reset(
            new TmdRecorder(base + QStringLiteral(".tmd"), setup.channelNames, setup.customAlgorithmNames));
        if (!m_tmd->isValid()) {
            qDebug() << "RecordSession: the TMD file cannot be opened; recording without it";
            m_tmd.reset();
        }
    }
    // The spectrum file also needs spectrum analyzers in the setup.
    if (m_spectrumEnabled && setup.hasSpectrumAnalyzers && haveChannels) {
        m_spectrum.reset(new SpectrumFile(base + QStringLiteral(".spectrum")));
        m_spectrum->setWriteSettings(setup.channelNames, setup.samplingRate, setup.spectrumFrequencyStep,
                                     setup.spectrumWindowSeconds, setup.spectrumStepSeconds,
                                     setup.spectrumWindowPercent);
        m_spectrum->setComment(setup.deviceDescription);
        if (!m_spectrum->startRecord()) {
            qDebug() << "RecordSession: the spectrum file cannot be opened; recording without it";
            m_spectrum.reset();
        }
    }

    setIsRecording(true);
    // The start time must be set before logStartEvents() and takePendingLabels(), which both read
    // it.
    m_recordStart = now();
    logStartEvents();
    takePendingLabels();
    emit recordStarted(base);
}

void RecordSession::logStartEvents()
{
    // All start lines share the one start time, so they stay together in the log.
    const qint64 t = m_recordStart;
    const RecordSetup& s = m_setup;
    auto log = [this, t](const char* key, const QString& value) {
        m_log->append(t, QLatin1String(key), value);
    };
    log("Device", s.deviceDescription);
    log("Date", QDateTime::fromMSecsSinceEpoch(t).toString(Qt::ISODateWithMs));
    log("Timestamp", QString::number(t));
    log("Frequency", QString::number(double(s.samplingRate)));
    log("Channels", s.channelNames.join(QLatin1Char(',')));
    log("ChannelCount", QString::number(s.channelNames.size()));
    log("HPF", QString::number(double(s.hpf)));
    log("LPF", QString::number(double(s.lpf)));
    log("BSF", QString::number(double(s.bsf)));
    log("BSF2", QString::number(double(s.bsf2)));
}

void RecordSession::takePendingLabels()
{
    // Copying and then clearing uses each label at most once. For example, with a start at 10 000
    // ms, a label at 6 000 differs by 4 000 and enters, while one at 4 000 differs by 6 000 and is
    // dropped. EDF onset 0 puts it at the record's start.
    const QList<PendingLabel> labels = m_pendingLabels;
    m_pendingLabels.clear();
    for (const PendingLabel& label : labels) {
        if (qAbs(m_recordStart - label.time) >= kPendingLabelMs)
            continue;
        m_log->append(label.time, label.key, label.text);
        if (label.writeToEdf && m_edf)
            m_edf->addAnnotation(Transliteration::toLatin(label.text), 0, label.duration);
    }
}

QStringList RecordSession::stopRecord()
{
    // Zeroed before the idle check, so an idle stop leaves no stale duration.
    m_durationSeconds = 0;
    if (!m_recording)
        return {};
    // The table's last rows go out before the stop is logged.
    flushTable();
    m_log->append(now(), QStringLiteral("StopRecord"), QString());

    QStringList paths;
    // Paths collect in this order: EDF, raw, spectrum (only if its stop succeeds), log (only if
    // the file exists), TMD, then the added files.
    if (m_edf) {
        paths << m_edf->path();
        // A writer that failed has closed its file already.
        if (m_edf->isFileOpen() && !m_edf->close())
            qDebug() << "RecordSession: closing" << m_edf->path() << "failed";
        // The duration comes from the EDF writer after it closes.
        m_durationSeconds = int(m_edf->getDurationSeconds());
        m_edf.reset();
    }
    if (m_rawEdf) {
        paths << m_rawEdf->path();
        if (m_rawEdf->isFileOpen())
            m_rawEdf->close();
        m_rawEdf.reset();
    }
    if (m_tdf) {
        m_tdf->close();
        m_tdf.reset();
    }
    if (m_spectrum) {
        if (m_spectrum->stopRecord())
            paths << m_spectrum->path();
        m_spectrum.reset();
    }
    if (m_log->exists())
        paths << m_log->path();
    setIsRecording(false);
    if (m_tmd) {
        // A record without a single analysis frame keeps its header line.
        m_tmd->finish();
        paths << m_tmd->path();
        m_tmd.reset();
    }
    paths << m_addedFiles;
    const float duration = float(m_durationSeconds.load());
    emit recordStopped(paths, duration);
    m_paused = false;
    // Leftover labels are dropped, so the next record takes only labels offered after this stop.
    m_pendingLabels.clear();
    return paths;
}

bool RecordSession::pauseRecord(const QString& reason)
{
    // Returns false and changes nothing when idle or already paused.
    if (!m_recording || m_paused)
        return false;
    // Marked at the last sample written: the gap in the signal starts there.
    const QString text =
        reason.isEmpty() ? QStringLiteral("RECORD_PAUSE") : QStringLiteral("RECORD_PAUSE: ") + reason;
    // The annotation goes in before the writers pause.
    annotateAtPosition(Transliteration::toLatin(text));
    if (m_edf)
        m_edf->pauseRecord();
    if (m_rawEdf)
        m_rawEdf->pauseRecord();
    flushTable();
    m_pauseStart = now();
    m_log->append(m_pauseStart, QStringLiteral("RECORD_PAUSE"), reason);
    m_paused = true;
    emit recordPaused();
    return true;
}

bool RecordSession::continueRecord(const QString& reason)
{
    if (!m_recording || !m_paused)
        return false;
    // No block has been written while paused, so the continue annotation below gets the same onset
    // as the pause annotation.
    m_paused = false;
    const qint64 t = now();
    // For example, a pause from 1 000 to 13 500 ms gives "12.5s".
    const QString length = QString::number(double(t - m_pauseStart) / 1000.0, 'f', 1) + QLatin1Char('s');
    const QString why = reason.isEmpty() ? QStringLiteral("PAUSED") : reason;
    // The reason, or "PAUSED", carries the length, and both lines share one time.
    m_log->append(t, why, length);
    m_log->append(t, QStringLiteral("RECORD_CONTINUE"), QString());
    if (m_edf)
        m_edf->continueRecord();
    if (m_rawEdf)
        m_rawEdf->continueRecord();
    annotateAtPosition(
        Transliteration::toLatin(QStringLiteral("RECORD_CONTINUE: %1 after %2").arg(why, length)));
    emit recordContinued();
    return true;
}

qint64 RecordSession::positionMs() const
{
    const int rate = int(m_setup.samplingRate);
    // For example, 2 500 samples at 250 Hz give 10 000 ms. Integer division rounds down, and a
    // rate of 0 gives 0.
    return rate > 0 ? m_samplesWritten * 1000 / rate : 0;
}

void RecordSession::annotateAtPosition(const QString& text)
{
    const int at = int(positionMs());
    if (m_edf)
        m_edf->addAnnotation(text, at, 0);
    if (m_rawEdf)
        m_rawEdf->addAnnotation(text, at, 0);
}

int RecordSession::addAnnotation(const QString& text, int start, int duration)
{
    // The text is logged, or queued as a pending label bound for the EDF, before the EDF check, so
    // an idle call still keeps it; start and duration reach only the EDF.
    addLogItem(text, kAnnotationKey, QDateTime::fromMSecsSinceEpoch(now()));
    if (!m_edf)
        return -1;
    // The EDF gets a Latin transliteration, while newAnnotation() carries the original text.
    const int t = m_edf->addAnnotation(Transliteration::toLatin(text), start, duration);
    // A text the file refused is not reported as added.
    if (t >= 0)
        emit newAnnotation(text, t);
    return t;
}

void RecordSession::addSettingsAnnotation(const QString& text)
{
    // While idle the text is dropped entirely; no pending label is made.
    if (!m_recording)
        return;
    // A record carries about 1 KB of annotation text and the writer never cuts a text, so the
    // description of many channels goes in as several annotations at the same point, split at
    // spaces.
    const QString latin = Transliteration::toLatin(text);
    // Each piece holds up to 240 characters and, when more text follows, ends just after the last
    // space at or before index from+240. For example, with a space at 230 the first piece is 231
    // characters and the next starts at 231. With no space after from, the cut falls mid-word at
    // 240.
    int from = 0;
    while (from < latin.size()) {
        int length = std::min(kSettingsPieceChars, latin.size() - from);
        if (from + length < latin.size()) {
            const int space = latin.lastIndexOf(QLatin1Char(' '), from + length);
            if (space > from)
                length = space - from + 1;
        }
        annotateAtPosition(latin.mid(from, length).trimmed());
        from += length;
    }
    // The log gets the full original text once, after all the pieces.
    m_log->append(now(), kAnnotationKey, text);
}

bool RecordSession::addLostPackets(int count, qint64 time)
{
    if (!m_recording || count <= 0)
        return false;
    // The gap is marked at the samples written so far, before the block that follows it.
    annotateAtPosition(QStringLiteral("Lost %1 packets").arg(count));
    m_log->append(time, QStringLiteral("LOST_PACKETS"), QString::number(count));
    return true;
}

bool RecordSession::addFileToRecord(const QString& name, const QByteArray& data)
{
    // This works whenever a base path is set, also after a stop, since stopRecord() keeps the base
    // path.
    if (m_basePath.isEmpty())
        return false;
    // For example, base "records/x" and name "notes.txt" give "records/x.notes.txt". The same name
    // overwrites the file and is listed once.
    const QString path = m_basePath + QLatin1Char('.') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() ||
        !file.flush()) {
        qDebug() << "RecordSession: cannot write" << path << file.errorString();
        return false;
    }
    if (!m_addedFiles.contains(path))
        m_addedFiles << path;
    return true;
}

bool RecordSession::addLogItem(const QVariant& value, const QString& key, const QDateTime& time)
{
    if (m_recording && !m_basePath.isEmpty()) {
        // While recording, the caller's time is used; a queued label takes now() instead.
        m_log->append(time.toMSecsSinceEpoch(), key, value.toString());
        return true;
    }
    PendingLabel label;
    label.time = now();
    // Only labels of the last 5 s can enter a record; older ones would pile up while idle.
    m_pendingLabels.erase(
        std::remove_if(m_pendingLabels.begin(), m_pendingLabels.end(),
                       [&label](const PendingLabel& p) { return label.time - p.time >= kPendingLabelMs; }),
        m_pendingLabels.end());
    label.text = value.toString();
    // Only annotations go into the EDF file when a record takes the label.
    label.writeToEdf = key == kAnnotationKey;
    m_pendingLabels << label;
    qDebug() << "Unable to put log: REC - " << m_recording.load() << ", FILE: " << m_basePath;
    return false;
}

void RecordSession::writeBlock(const RecordBlock& block)
{
    if (!m_recording)
        return;
    // Spectrum frames are written even while paused; the pause check comes after.
    if (block.newSpectrum && m_spectrum && !m_spectrum->addData(block.spectrum, block.time))
        qDebug() << "RecordSession: a spectrum frame was not written to" << m_spectrum->path();
    if (m_paused)
        return;
    const int channels = m_setup.channelNames.size();
    // A block whose channel count differs from the setup's is dropped whole, before any file gets
    // it.
    if (block.filtered.size() != channels) {
        qDebug() << "RecordSession: a block of" << block.filtered.size() << "channels ignored; the record has"
                 << channels;
        return;
    }
    // m_edf is set whenever recording is true: startRecord() returns before setIsRecording() when
    // the EDF cannot be opened, and stopRecord() clears both. The return is needed because
    // failRecord() has reset the writers.
    if (!writeEdf(*m_edf, block.filtered)) {
        failRecord(m_edf->path());
        return;
    }
    // Counts samples per channel from the first channel; for example, 4 channels of 25 samples add
    // 25.
    m_samplesWritten += block.filtered.isEmpty() ? 0 : block.filtered.first().size();
    m_durationSeconds = int(m_edf->getDurationSeconds());
    emit recordDurationChanged(float(m_durationSeconds.load()));
    // An unfiltered block of the wrong shape is skipped for the raw file without a log line.
    if (m_rawEdf && block.unfiltered.size() == channels) {
        if (!writeEdf(*m_rawEdf, block.unfiltered)) {
            failRecord(m_rawEdf->path());
            return;
        }
    }
    if (m_tdf && !m_tdf->writeMultiSamples(block.filtered)) {
        // The signal itself is in the EDF file; the record goes on without the text copy.
        m_log->append(block.time, QStringLiteral("RECORD_ERROR"),
                      QStringLiteral("Writing %1 failed; recording without it").arg(m_tdf->path()));
        m_tdf->close();
        m_tdf.reset();
    }
    if (m_tmd && !m_tmd->addFrame(block))
        m_log->append(block.time, QStringLiteral("RECORD_ERROR"),
                      QStringLiteral("Writing %1 failed; the table ends here").arg(m_tmd->path()));
}

void RecordSession::flushTable()
{
    if (m_tmd && !m_tmd->flush())
        m_log->append(now(), QStringLiteral("RECORD_ERROR"),
                      QStringLiteral("Writing %1 failed; the table ends here").arg(m_tmd->path()));
}

bool RecordSession::writeEdf(EDFWriter& writer, const QVector<QVector<float>>& channelWise)
{
    // The writer also refuses a block of the wrong shape; only a file it had to close (after
    // cutting it back to its complete records) ends the record.
    return writer.writeData(channelWise) || writer.isFileOpen();
}

void RecordSession::failRecord(const QString& failedPath)
{
    // m_writeFailure holds the reason the writeFailed handlers last stored for this record; it is
    // empty if none arrived.
    const QString error =
        QStringLiteral("Writing %1 failed (%2); the record was stopped").arg(failedPath, m_writeFailure);
    setLastError(error);
    m_log->append(now(), QStringLiteral("RECORD_ERROR"), error);
    emit recordWriteFailed(error);
    // recordWriteFailed() goes out before the recordStopped() that stopRecord() emits.
    stopRecord();
}
