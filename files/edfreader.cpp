/*
 * Wraps the low-level file reader for the rest of the program. open() reads the header through
 * m_file and keeps as channels only the data signals at the first data signal's rate. It also
 * moves the start time and annotation onsets to the first sample, parses the patient and recording
 * fields, and builds a montage; close() resets that state. Sample reads map a channel index to its
 * file signal through m_channelSignals and ask the file layer for physical values scaled by -1.
 * fileInfo() fills an EDFInfo from a reader that lives only for that call.
 */
#include "files/edfreader.h"

#include "dsp/montage.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

EDFReader::EDFReader(QObject* parent) : QObject(parent) {}

EDFReader::EDFReader(const QString& path, QObject* parent) : QObject(parent), m_path(path) {}

EDFReader::~EDFReader() = default;

// Each space-separated part with a colon gives a key of its first two characters and the number
// after the colon, less its last two characters. For example, "HP:0.5Hz LP:70.0Hz" gives {"HP":
// 0.5, "LP": 70}. Parts without a colon (such as the "0" EDFWriter writes for no prefilters) or
// with a value that does not parse are skipped.
QMap<QString, float> EDFReader::parsePrefilter(const QString& text)
{
    QMap<QString, float> map;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString part : parts) {
        const int colon = part.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = part.left(2);
        part.chop(2); // the unit "Hz"
        bool ok = false;
        // chop() has already shortened part, so mid() here reads "0.5" from "HP:0.5", not "0.5Hz".
        const float value = part.mid(colon + 1).toFloat(&ok);
        if (ok)
            map.insert(key, value);
    }
    return map;
}

QString EDFReader::formatName() const
{
    const EdfHeader& h = m_file.header();
    QString name = QLatin1String(h.bdf ? "BDF" : "EDF");
    if (h.plus)
        name += QLatin1String(h.discontinuous ? "+D" : "+C");
    return name;
}

bool EDFReader::open()
{
    // An earlier open's channels, annotations and montage are dropped first, so a failed open
    // leaves the reader closed.
    close();
    m_error.clear();
    if (!QFileInfo::exists(m_path)) {
        m_error = QStringLiteral("file does not exist: %1").arg(m_path);
        return false;
    }
    if (!m_file.open(m_path, &m_error))
        return false;
    const EdfHeader& h = m_file.header();
    m_warnings = m_file.warnings();
    // The first sample lies at the header's start (whole seconds) + the first record's onset;
    // annotation onsets count from the header's start. Samples and markers are numbered from
    // the first sample, so the start and the onsets are moved by that offset.
    const qint64 firstOnset = m_file.recordCount() > 0 ? m_file.recordOnset(0) : 0;
    // Integer division drops the part of the onset below one millisecond; an invalid header date
    // stays invalid.
    m_start = h.startDateTime.isValid() ? h.startDateTime.addMSecs(firstOnset / EdfTime::TicksPerMs)
                                        : h.startDateTime;
    m_durationSeconds = double(m_file.durationTicks()) / EdfTime::TicksPerSecond;

    // Channels: the data signals at the first data signal's rate.
    const QVector<int>& data = m_file.dataSignals();
    if (!data.isEmpty()) {
        const EdfSignalHeader& first = h.signalList[data.first()];
        // Rate = samples per record × ticks per second / record duration in ticks: 500 samples in
        // a 2 s record give 250 Hz. A zero record duration gives 0 instead of a division by zero.
        m_samplingRate =
            h.recordDurationTicks > 0
                ? float(double(first.samplesPerRecord) * EdfTime::TicksPerSecond / h.recordDurationTicks)
                : 0.0f;
        m_dimension = first.dimension.trimmed();
        m_prefilters = parsePrefilter(first.prefilter);
        for (int s : data) {
            const EdfSignalHeader& sig = h.signalList[s];
            // All signals share the record duration, so equal samples per record means an equal
            // rate.
            if (sig.samplesPerRecord != first.samplesPerRecord) {
                const double rate =
                    h.recordDurationTicks > 0
                        ? double(sig.samplesPerRecord) * EdfTime::TicksPerSecond / h.recordDurationTicks
                        : 0.0;
                // The signal is numbered from 1 in the warning, as users count signals.
                m_warnings << QStringLiteral(
                                  "signal %1 (\"%2\") at %3 Hz left out: the channels are read at %4 Hz")
                                  .arg(s + 1)
                                  .arg(sig.label)
                                  .arg(rate)
                                  .arg(double(m_samplingRate));
                continue;
            }
            m_channelSignals.append(s);
            m_channelNames.append(sig.label);
        }
        // Whole records only, counted with the first data signal's samples per record. With no
        // data signals, rate, length and the channel list all stay empty or 0.
        m_lengthSamples = m_file.recordCount() * first.samplesPerRecord;
    }

    // Patient and recording identification (EDF+ subfields; legacy files hold free text).
    const QStringList patient = h.patient.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // EDF+ patient subfields are code, sex, birthdate and name, with "X" for unknown and "_" for a
    // space. Otherwise the whole field becomes the name and the birthdate stays empty.
    if (h.plus && patient.size() >= 4) {
        auto un = [](QString t) {
            return t == QLatin1String("X") ? QString() : t.replace(QLatin1Char('_'), QLatin1Char(' '));
        };
        m_patientName = un(patient[3]);
        m_patientData = un(patient[2]);
        const QString sex = patient[1];
        m_patientSex = sex.startsWith(QLatin1Char('M'))   ? PatientInfo::Male
                       : sex.startsWith(QLatin1Char('F')) ? PatientInfo::Female
                                                          : PatientInfo::Unknown;
    } else {
        m_patientName = h.patient;
    }
    const QStringList recording = h.recording.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Index 4 is the equipment subfield of an EDF+ recording field that begins with "Startdate".
    if (h.plus && recording.size() >= 5 && recording[0] == QLatin1String("Startdate"))
        m_equipment =
            recording[4] == QLatin1String("X") ? QString() : QString(recording[4]).replace('_', ' ');

    // Montage channels are numbered by channel index, not by file signal.
    m_montage.reset(new Montage);
    for (int c = 0; c < m_channelSignals.size(); ++c) {
        auto* ch = new AmplifierChannel(c, 0.0f, ChannelTypes::EEG);
        ch->setName(m_channelNames[c]);
        m_montage->push_back(ch);
    }
    m_montage->setCurrentSampleFreq(m_samplingRate);

    // Both annotation stores count from the first sample. An annotation before the first record's
    // onset gets a negative onset; equal onsets are all kept by the multimap.
    m_annotationList = m_file.annotations();
    for (EdfAnnotation& a : m_annotationList) {
        a.onset -= firstOnset;
        m_annotations.insert(a.onset, a.text);
    }
    m_open = true;
    return true;
}

bool EDFReader::close()
{
    // Returns whether the reader was open, so a second close() gives false.
    const bool was = m_open;
    m_open = false;
    m_file.close();
    m_channelSignals.clear();
    m_channelNames.clear();
    m_annotations.clear();
    m_annotationList.clear();
    m_prefilters.clear();
    m_montage.reset();
    m_samplingRate = 0;
    m_lengthSamples = 0;
    m_durationSeconds = 0;
    m_patientName.clear();
    m_patientData.clear();
    m_patientSex = PatientInfo::Unknown;
    m_equipment.clear();
    return was;
}

bool EDFReader::getPatientInfo(PatientInfo& info) const
{
    if (!m_open)
        return false;
    info.name = m_patientName;
    info.equipment = m_equipment;
    info.sex = m_patientSex;
    // If this parse fails, the English abbreviations below are matched case-insensitively. For
    // example, "02-Mar-1980" gives day 2, month 3, year 1980. If neither matches, the birth fields
    // of info are left as they were.
    const QDate birth = QDate::fromString(m_patientData, QStringLiteral("dd-MMM-yyyy"));
    if (birth.isValid()) {
        info.birthYear = birth.year();
        info.birthMonth = birth.month();
        info.birthDay = birth.day();
    } else {
        // English month names regardless of the locale.
        static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        const QStringList p = m_patientData.split(QLatin1Char('-'));
        if (p.size() == 3)
            for (int m = 0; m < 12; ++m)
                if (p[1].toUpper() == QLatin1String(months[m])) {
                    info.birthDay = p[0].toInt();
                    info.birthMonth = m + 1;
                    info.birthYear = p[2].toInt();
                }
    }
    return true;
}

void EDFReader::getAnnotationList(QVector<EdfAnnotation>& list) const
{
    list = m_annotationList;
}

int EDFReader::getChannelBuffData(int channel, qint64 start, qint64 count, double* out)
{
    // The -1.0 passed to readPhysical is the scale that negates the samples.
    if (!m_open || channel < 0 || channel >= m_channelSignals.size())
        return -2;
    return m_file.readPhysical(m_channelSignals[channel], start, count, out, -1.0) ? 0 : -1;
}

int EDFReader::getBuffData(qint64 start, qint64 count, double* out)
{
    if (!m_open)
        return -2;
    // out holds the channels one after another: channel c fills out[c*count] to out[c*count +
    // count - 1], so it needs channelAmount()*count doubles. The first failed read stops the loop,
    // leaving later channels unwritten.
    for (int c = 0; c < m_channelSignals.size(); ++c)
        if (!m_file.readPhysical(m_channelSignals[c], start, count, out + c * count, -1.0))
            return -1;
    return 0;
}

int EDFReader::getBlockDataFloat(qint64 start, qint64 count, float* const* out)
{
    if (!m_open)
        return -2;
    // out needs one pointer per channel, each to room for count floats.
    return m_file.readPhysicalBlock(m_channelSignals, start, count, out, -1.0f) ? 0 : -1;
}

QVector<double> EDFReader::getChannelData(int channel, qint64 start, qint64 count)
{
    // The range is checked here against the channel length, since an empty vector is the only sign
    // of failure; count is then cast to int for the vector size.
    if (!m_open || count <= 0 || start < 0 || start + count > m_lengthSamples)
        return {};
    QVector<double> out(static_cast<int>(count));
    if (getChannelBuffData(channel, start, count, out.data()) != 0)
        return {};
    return out;
}

QVector<float> EDFReader::getChannelDataFloat(int channel, qint64 start, qint64 count)
{
    // Same checks as getChannelData, plus the channel bounds, because this reads the file layer
    // directly instead of going through getChannelBuffData.
    if (!m_open || channel < 0 || channel >= m_channelSignals.size() || count <= 0 || start < 0 ||
        start + count > m_lengthSamples)
        return {};
    QVector<float> out(static_cast<int>(count));
    if (!m_file.readPhysical(m_channelSignals[channel], start, count, out.data(), -1.0f))
        return {};
    return out;
}

QString EDFReader::timeToText(double seconds, bool withMilliseconds)
{
    // NaN, infinities and negatives show as zero. Example: 3725.4567 s rounds to 3725457 ms,
    // giving "01:02:05" and ".457". Hours are not wrapped, so 90000 s gives "25:00:00".
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const qint64 totalMs = qint64(std::llround(seconds * 1000.0));
    const qint64 ms = totalMs % 1000;
    const qint64 s = (totalMs / 1000) % 60;
    const qint64 m = (totalMs / 60000) % 60;
    const qint64 h = totalMs / 3600000;
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(h, 2, 10, QLatin1Char('0'))
                       .arg(m, 2, 10, QLatin1Char('0'))
                       .arg(s, 2, 10, QLatin1Char('0'));
    if (withMilliseconds)
        text += QStringLiteral(".%1").arg(ms, 3, 10, QLatin1Char('0'));
    return text;
}

QString EDFReader::infoShort() const
{
    if (!m_open)
        return tr("File not open");
    // For example, "Duration: 00:10:00, 19 ch, 256 Hz"; the duration is shown without
    // milliseconds.
    return QStringLiteral("%1: %2, %3 ch, %4 Hz")
        .arg(tr("Duration"), timeToText(m_durationSeconds))
        .arg(m_channelSignals.size())
        .arg(double(m_samplingRate));
}

QString EDFReader::infoFull() const
{
    if (!m_open)
        return tr("File not open");
    QStringList lines;
    lines << QStringLiteral("%1: %2").arg(tr("File"), m_path);
    lines << QStringLiteral("%1: %2").arg(tr("Format"), formatName());
    lines << QStringLiteral("%1: %2").arg(tr("Start"),
                                          m_start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    lines << QStringLiteral("%1: %2").arg(tr("Duration"), timeToText(m_durationSeconds, true));
    lines << QStringLiteral("%1: %2 ch, %3 Hz")
                 .arg(tr("Channels"))
                 .arg(m_channelSignals.size())
                 .arg(double(m_samplingRate));
    lines << QStringLiteral("%1: %2").arg(tr("Channel names"), m_channelNames.join(QStringLiteral(", ")));
    lines << QStringLiteral("%1: %2").arg(tr("Dimension"), m_dimension);
    // Empty patient and equipment lines are left out; the remaining lines are always present.
    if (!m_patientName.isEmpty())
        lines << QStringLiteral("%1: %2").arg(tr("Patient"), m_patientName);
    if (!m_equipment.isEmpty())
        lines << QStringLiteral("%1: %2").arg(tr("Equipment"), m_equipment);
    lines << QStringLiteral("%1: %2").arg(tr("Annotations")).arg(m_annotations.size());
    // One line per warning: the file layer's own plus the left-out signals from open().
    for (const QString& w : m_warnings)
        lines << QStringLiteral("%1: %2").arg(tr("Warning"), w);
    return lines.join(QLatin1Char('\n'));
}

EDFInfo EDFReader::fileInfo(const QString& path)
{
    EDFInfo info;
    info.path = path;
    EDFReader reader(path);
    if (!reader.open()) {
        info.error = reader.errorString();
        return info;
    }
    // As a static member it reads the temporary reader's private state directly; the header stays
    // valid while that reader is open.
    const EdfHeader& h = reader.m_file.header();
    info.valid = true;
    info.format = reader.formatName();
    info.startDateTime = reader.m_start;
    // Counts only the kept channels, not every signal in the file.
    info.channelCount = reader.channelAmount();
    info.samplingRate = reader.m_samplingRate;
    info.durationSeconds = reader.m_durationSeconds;
    info.recordCount = reader.m_file.recordCount();
    info.recordDurationSeconds = double(h.recordDurationTicks) / EdfTime::TicksPerSecond;
    info.channelNames = reader.m_channelNames;
    // The raw header text is used here, not the parsed name and equipment.
    info.patient = h.patient;
    info.recording = h.recording;
    info.annotationCount = reader.m_annotations.size();
    info.warnings = reader.m_warnings;
    return info;
}
