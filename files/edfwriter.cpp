#include "files/edfwriter.h"

#include "dsp/montage.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr double kPhysicalLimit = 32767.0;

QStringList numberedLabels(int count)
{
    QStringList labels;
    for (int i = 1; i <= count; ++i)
        labels << QString::number(i);
    return labels;
}

} // namespace

EDFWriter::EDFWriter(QObject* parent) : QObject(parent) {}

EDFWriter::EDFWriter(const QString& path, int channelCount, int samplingRate,
                     const QMap<QString, float>& prefilters, QObject* parent)
    : EDFWriter(path, numberedLabels(channelCount), samplingRate, prefilters, parent)
{
}

EDFWriter::EDFWriter(const QString& path, const QStringList& labels, int samplingRate,
                     const QMap<QString, float>& prefilters, QObject* parent)
    : QObject(parent), m_prefilters(prefilters)
{
    setup(path, labels, samplingRate);
    open();
}

EDFWriter::~EDFWriter()
{
    if (m_fileOpen)
        close();
}

void EDFWriter::setup(const QString& path, const QStringList& labels, int samplingRate)
{
    m_path = path;
    m_labels = labels;
    m_channelCount = labels.size();
    m_samplingRate = samplingRate;
    m_position = 0;
    m_durationSeconds = 0;
    m_bdf = path.endsWith(QLatin1String(".bdf"), Qt::CaseInsensitive);
    m_buffer.fill(0.0, std::max(0, m_channelCount * samplingRate));
}

bool EDFWriter::prepareWriter(const QString& path, QSharedPointer<Montage> montage, int samplingRate)
{
    if (m_fileOpen)
        close();
    m_file.reset();
    if (!montage)
        return false;
    setup(path, montage->getChannelNames(), samplingRate);
    return open();
}

QString EDFWriter::prefilterText(const QMap<QString, float>& prefilters)
{
    if (prefilters.isEmpty())
        return QStringLiteral("0");
    QString text;
    for (auto it = prefilters.constBegin(); it != prefilters.constEnd(); ++it)
        text +=
            it.key() + QLatin1Char(':') + QString::number(double(it.value()), 'f', 1) + QLatin1String("Hz ");
    return QString::fromLatin1(text.toLatin1());
}

void EDFWriter::setSyncEachRecord(bool on)
{
    m_sync = on;
    if (m_file)
        m_file->setSyncEachRecord(on);
}

bool EDFWriter::open()
{
    if (m_fileOpen)
        return true;
    if (m_channelCount < 1 || m_samplingRate < 1) {
        qDebug() << "EDFWriter: cannot open" << m_path << "with" << m_channelCount << "channels at"
                 << m_samplingRate << "Hz";
        return false;
    }
    const QFileInfo info(m_path);
    QDir().mkpath(info.absolutePath());
    {
        QFile probe(m_path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qDebug() << "EDFWriter: cannot create" << m_path << probe.errorString();
            return false;
        }
    }
    // A new file starts a new recording: nothing of an earlier one (samples of its unwritten
    // last record, its duration, its running time or pause) may leak into this one.
    m_position = 0;
    m_durationSeconds = 0;
    m_accumulatedMs = 0;
    m_lastAnnotationMs = 0;
    m_paused = false;
    takeStartTime();
    emit recordStarted(m_path);

    const QString prefilter = prefilterText(m_prefilters);
    QVector<EdfSignalHeader> signalList;
    for (const QString& label : qAsConst(m_labels)) {
        EdfSignalHeader s;
        // Cut by characters, not bytes, so that no character is split.
        s.label = label.left(15);
        s.dimension = QStringLiteral("uV");
        s.physicalMin = -kPhysicalLimit;
        s.physicalMax = kPhysicalLimit;
        // BDF keeps the headsets' 24-bit resolution: a step of 65534 / 16777215 uV (about
        // 0.004 uV) instead of EDF's 1 uV over the same physical range.
        s.digitalMin = m_bdf ? -8388608 : -32768;
        s.digitalMax = m_bdf ? 8388607 : 32767;
        s.prefilter = prefilter;
        s.samplesPerRecord = m_samplingRate;
        signalList.append(s);
    }
    m_file.reset(new EdfFileWriter);
    m_file->setSyncEachRecord(m_sync);
    QString error;
    if (!m_file->open(m_path, m_bdf, signalList, EdfTime::TicksPerSecond, AnnotationBytesPerRecord,
                      QDateTime::currentDateTime(), &error)) {
        qDebug() << "EDFWriter: cannot open" << m_path << error;
        m_file.reset();
        return false;
    }
    m_fileOpen = true;
    updatePatientField();
    updateRecordingField();
    emit recordStarted(m_path);
    return true;
}

bool EDFWriter::close()
{
    if (!m_fileOpen)
        return false;
    // Samples of an incomplete last record are not written, unless annotations would otherwise
    // be lost for want of a record to carry them.
    if (m_file->pendingAnnotations() > 0 && !m_file->pendingFitWrittenRecords() && m_position > 0) {
        qDebug() << "EDFWriter: writing the incomplete last record so that its annotations are kept";
        if (!writePaddedRecord())
            return false; // the failure has closed the file and been reported
    }
    m_fileOpen = false;
    const bool ok = m_file->close();
    if (!ok)
        qDebug() << "EDFWriter: closing" << m_path << "failed:" << m_file->errorString();
    m_file.reset();
    emit recordStopped(m_path);
    return ok;
}

bool EDFWriter::writeData(const QVector<QVector<float>>& channelWise)
{
    if (channelWise.size() != m_channelCount) {
        qDebug() << "EDFWriter: Wrong number of channels provided -" << channelWise.size() << ", should be"
                 << m_channelCount;
        return false;
    }
    if (m_channelCount == 0)
        return false;
    const int n = channelWise[0].size();
    for (int c = 1; c < channelWise.size(); ++c) {
        if (channelWise[c].size() != n) {
            qDebug() << "EDFWriter: non homogenous data on channel" << c << ", it has length"
                     << channelWise[c].size() << ", should be" << n;
            return false;
        }
    }
    if (!m_fileOpen)
        return false;
    // Copy straight from the channel vectors: no flat intermediate on the data path.
    return appendSamples(n, [&channelWise](int c) { return channelWise[c].constData(); });
}

bool EDFWriter::writeData(const QVector<float>& flat)
{
    if (m_channelCount == 0 || flat.size() % m_channelCount != 0) {
        qDebug() << "EDFWriter: Wrong number of channels provided -" << flat.size() << "values for"
                 << m_channelCount << "channels";
        return false;
    }
    return writeData(flat.size() / m_channelCount, flat.constData());
}

bool EDFWriter::writeData(int n, const float* data)
{
    if (!m_fileOpen || n < 0 || (n > 0 && !data))
        return false;
    return appendSamples(n, [data, n](int c) { return data + qint64(c) * n; });
}

template <typename ChannelStart> bool EDFWriter::appendSamples(int n, ChannelStart channelStart)
{
    // Blocks longer than one record are cut into pieces that each fill at most one record; the
    // files store the negated microvolt value.
    int done = 0;
    while (done < n) {
        const int k = std::min(n - done, m_samplingRate - m_position);
        for (int c = 0; c < m_channelCount; ++c) {
            const float* src = channelStart(c) + done;
            double* dst = m_buffer.data() + c * m_samplingRate + m_position;
            for (int i = 0; i < k; ++i)
                dst[i] = -double(src[i]);
        }
        m_position += k;
        done += k;
        if (m_position == m_samplingRate && !writeRecord())
            return false;
    }
    return true;
}

bool EDFWriter::writeRecord()
{
    if (!m_file->writeRecord(m_buffer.constData())) {
        stopAfterFailure();
        return false;
    }
    m_position = 0;
    ++m_durationSeconds;
    emit recordDurationChanged(m_durationSeconds);
    return true;
}

bool EDFWriter::writePaddedRecord()
{
    for (int c = 0; c < m_channelCount; ++c)
        std::fill(m_buffer.begin() + c * m_samplingRate + m_position,
                  m_buffer.begin() + (c + 1) * m_samplingRate, 0.0);
    if (!m_file->writeRecord(m_buffer.constData())) {
        stopAfterFailure();
        return false;
    }
    m_position = 0;
    return true;
}

void EDFWriter::stopAfterFailure()
{
    // The file layer has cut the file back to its complete records and refuses more; close it
    // now, so that the header and the annotations given so far are final and nothing later is
    // taken as recorded. The samples buffered for the failed record are lost with it.
    const QString reason = m_file->errorString();
    qWarning() << "EDFWriter: writing" << m_path << "failed after" << m_durationSeconds
               << "s; the recording is stopped:" << reason;
    m_fileOpen = false;
    m_position = 0;
    m_file->close(); // false, as a write has failed: the reason is already taken
    m_file.reset();
    emit writeFailed(reason);
    emit recordStopped(m_path);
}

void EDFWriter::clearShift()
{
    if (!m_fileOpen)
        return;
    // Nothing buffered: writing would add a second of invented zeros. A failed write has stopped
    // the recording and been reported.
    if (m_position > 0)
        writePaddedRecord();
    m_position = 0;
    m_durationSeconds = 0;
}

qint64 EDFWriter::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

qint64 EDFWriter::recordingTimeMs() const
{
    // While paused the clock stands still at what has been accumulated.
    if (m_paused || m_runStartMs == 0)
        return m_accumulatedMs;
    return m_accumulatedMs + (now() - m_runStartMs);
}

void EDFWriter::pauseRecord()
{
    if (m_paused)
        return;
    if (m_runStartMs != 0)
        m_accumulatedMs += now() - m_runStartMs;
    m_paused = true;
}

void EDFWriter::continueRecord()
{
    // Already running: restarting the running period would drop the time run since its start
    // and put later annotations too early.
    if (!m_paused && m_runStartMs != 0)
        return;
    m_runStartMs = now();
    m_paused = false;
}

void EDFWriter::takeStartTime()
{
    m_runStartMs = now();
}

void EDFWriter::resetStartTime()
{
    m_runStartMs = 0;
}

int EDFWriter::addAnnotation(const QString& text, int onset, int duration)
{
    if (!m_fileOpen)
        return -1;
    const qint64 at = onset < 0 ? recordingTimeMs() : qint64(onset);
    // A duration of 0 is written as 0 (an instantaneous event), not left out as unknown.
    const qint64 length = std::max(0, duration);
    EdfAnnotation a{at * EdfTime::TicksPerMs, length * EdfTime::TicksPerMs, text};
    if (!m_file->addAnnotation(a)) {
        qDebug() << "EDFWriter: annotation refused:" << m_file->errorString();
        return -1;
    }
    return int(at);
}

bool EDFWriter::addAnnotation(const EdfAnnotation& annotation)
{
    if (!m_fileOpen)
        return false;
    if (!m_file->addAnnotation(annotation)) {
        qDebug() << "EDFWriter: annotation refused:" << m_file->errorString();
        return false;
    }
    return true;
}

void EDFWriter::setStartDateTime(const QDateTime& start)
{
    if (!m_file)
        return;
    m_file->setStartDateTime(start);
    updateRecordingField();
}

QPair<bool, qint64> EDFWriter::addAnnotationR(const QString& text)
{
    if (!m_fileOpen || m_runStartMs == 0)
        return {false, 0};
    const qint64 at = recordingTimeMs();
    // A duration of one unit of 100 us.
    const bool ok = m_file->addAnnotation(EdfAnnotation{at * EdfTime::TicksPerMs, 1000, text});
    if (!ok)
        qDebug() << "EDFWriter: annotation refused:" << m_file->errorString();
    m_lastAnnotationMs = at;
    return {ok, at};
}

void EDFWriter::updatePatientField()
{
    if (!m_file)
        return;
    const QString sex = m_sex == PatientInfo::Male     ? QStringLiteral("M")
                        : m_sex == PatientInfo::Female ? QStringLiteral("F")
                                                       : QString();
    m_file->setPatientField(
        EdfFileWriter::patientField(m_patientCode, sex, m_birthDate, m_patientName, m_patientAdditional));
}

void EDFWriter::updateRecordingField()
{
    if (!m_file)
        return;
    m_file->setRecordingField(
        EdfFileWriter::recordingField(m_file->header().startDateTime.date(), m_equipment, QString()));
}

void EDFWriter::setPatientInfo(PatientInfo& info)
{
    if (!m_fileOpen)
        return;
    m_patientName = info.name;
    m_sex = info.sex;
    m_equipment = info.equipment;
    m_patientCode = info.patientCode;
    m_patientAdditional = info.additional;
    setPatientData(info.birthYear, info.birthMonth, info.birthDay);
    updatePatientField();
    updateRecordingField();
}

void EDFWriter::setPatientName(const QString& name)
{
    m_patientName = name;
    updatePatientField();
}

void EDFWriter::setPatientCode(const QString& code)
{
    m_patientCode = code;
    updatePatientField();
}

void EDFWriter::setPatientAdditional(const QString& text)
{
    m_patientAdditional = text;
    updatePatientField();
}

void EDFWriter::setPatientGender(int sex)
{
    m_sex = sex;
    updatePatientField();
}

void EDFWriter::setPatientData(int year, int month, int day)
{
    if (year < 1800 || year > 3000 || month < 1 || month > 12 || day < 1 || day > 31)
        return;
    const QDate d(year, month, day);
    if (!d.isValid())
        return;
    m_birthDate = d;
    updatePatientField();
}

void EDFWriter::setEquipmentInfo(const QString& equipment)
{
    m_equipment = equipment;
    updateRecordingField();
}
