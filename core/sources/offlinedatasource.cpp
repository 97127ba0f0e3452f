/*
 * Loads labelled training recordings into the DataSource buffers and replays them on a timer.
 * loadFiles() takes each path's integer label from its name and reads the file with readEdf() or
 * readText(), according to the mode fixed at construction. It checks the channel count against the
 * data already held and hands accepted samples to appendLabelled(). startSending() then drives
 * Send() from the timer, and the interval it sets decides the replay pace.
 */
#include "core/sources/offlinedatasource.h"

#include "files/edfreader.h"
#include "infra/ntimer.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>
#include <limits>

OfflineDataSource::OfflineDataSource(int samplingRate, double stepSeconds, int mode, QObject* parent)
    : DataSource(samplingRate, stepSeconds, parent), m_mode(mode), m_timer(new NTimer(this))
{
    m_timer->setObjectName(QStringLiteral("OfflineDataSourceTimer"));
    // Every timeout calls Send(), so the replay speed depends only on the interval that
    // startSending() chooses.
    connect(m_timer, &QTimer::timeout, this, &OfflineDataSource::Send);
}

OfflineDataSource::~OfflineDataSource() = default;

bool OfflineDataSource::labelOfFile(const QString& path, int* label)
{
    bool ok = false;
    // baseName() cuts at the first dot, so 3.edf and 3.part.edf both give 3; a name such as s3.edf
    // fails toInt() and is rejected.
    const int value = QFileInfo(path).baseName().toInt(&ok);
    if (ok && label)
        *label = value;
    return ok;
}

bool OfflineDataSource::loadFiles(const QStringList& files, bool flag)
{
    bool any = false;
    for (const QString& path : files) {
        int label = 0;
        if (!labelOfFile(path, &label)) {
            qDebug() << "OfflineDataSource: skipped" << path << "- its name is not a state label";
            continue;
        }
        QVector<QVector<double>> channels;
        QString error;
        const bool read =
            m_mode == TextFiles ? readText(path, channels, &error) : readEdf(path, channels, &error);
        // A text file of only blank lines reads successfully with no columns and is turned away
        // here; when nothing is held yet, the first accepted file fixes the channel count that
        // every later file must match.
        if (read && channels.isEmpty())
            error = QStringLiteral("no channels");
        else if (read && !m_data.isEmpty() && channels.size() != m_data.size())
            error = QStringLiteral("%1 channels where the files before have %2")
                        .arg(channels.size())
                        .arg(m_data.size());
        if (!read || !error.isEmpty()) {
            qDebug() << "OfflineDataSource: skipped" << path << "-" << error;
            continue;
        }
        appendLabelled(channels, float(label));
        // Recorded only after its samples were appended, so acceptedFiles() lists exactly the
        // files that reached the data, in call order.
        m_files.append({path, label, flag});
        any = true;
    }
    return any;
}

bool OfflineDataSource::readEdf(const QString& path, QVector<QVector<double>>& channels, QString* error) const
{
    EDFReader reader(path);
    if (!reader.open()) {
        *error = reader.errorString();
        return false;
    }
    // The rates must agree within a thousandth of a hertz; the file is never resampled.
    if (std::fabs(reader.samplingRate() - float(m_samplingRate)) > 1e-3f) {
        *error =
            QStringLiteral("recorded at %1 Hz, not %2 Hz").arg(reader.samplingRate()).arg(m_samplingRate);
        return false;
    }
    const qint64 length = reader.lengthSamples();
    // Caps a channel at 268435455 samples (the int maximum divided by the 8 bytes of a double), so
    // its size in bytes stays within int range.
    if (length > std::numeric_limits<int>::max() / int(sizeof(double))) {
        *error = QStringLiteral("too long for a training file");
        return false;
    }
    channels.resize(reader.channelAmount());
    for (int c = 0; c < channels.size(); ++c) {
        channels[c] = reader.getChannelData(c, 0, length);
        // A short result means the reader failed partway; the whole file is dropped rather than
        // keeping channels of unequal length.
        if (channels[c].size() != length) {
            *error = QStringLiteral("cannot read channel %1").arg(c);
            return false;
        }
    }
    return true;
}

bool OfflineDataSource::readText(const QString& path, QVector<QVector<double>>& channels,
                                 QString* error) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    static const QRegularExpression separators(QStringLiteral("\\t+|\\s+"));
    QTextStream in(&file);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(separators, Qt::SkipEmptyParts);
        // The first non-empty line fixes the column count; blank lines still count toward the line
        // numbers used in messages.
        if (channels.isEmpty())
            channels.resize(fields.size());
        if (fields.size() != channels.size()) {
            *error = QStringLiteral("line %1 has %2 values, the first one %3")
                         .arg(lineNumber)
                         .arg(fields.size())
                         .arg(channels.size());
            return false;
        }
        for (int c = 0; c < fields.size(); ++c) {
            bool ok = false;
            const double v = fields[c].toDouble(&ok);
            // A value that parses but is infinite or NaN is rejected as well.
            if (!ok || !std::isfinite(v)) {
                *error = QStringLiteral("line %1: \"%2\" is not a number").arg(lineNumber).arg(fields[c]);
                return false;
            }
            channels[c].append(v);
        }
    }
    return true;
}

void OfflineDataSource::startSending(bool paced)
{
    if (!m_loaded || !hasUsableStep())
        return;
    DataSource::startSending(paced);
    // When paced, the interval is the step in milliseconds, rounded and at least 1: a 0.2 s step
    // gives 200 ms and a 0.0004 s step gives 1 ms.
    m_timer->setInterval(paced ? qMax(1, int(std::lround(m_step * 1000.0))) : 1);
    m_timer->start();
}

void OfflineDataSource::stopSending()
{
    m_timer->stop();
}

bool OfflineDataSource::isSending() const
{
    return m_timer->isActive();
}

int OfflineDataSource::timerInterval() const
{
    return m_timer->interval();
}

void OfflineDataSource::stopTimer()
{
    m_timer->stop();
}
