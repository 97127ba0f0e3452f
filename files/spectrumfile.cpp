/*
 * Writes spectra to a file that starts with "KVSP", then four big-endian 32-bit fields (record
 * count, channel count, values per channel, text length), then a UTF-8 text header. Fixed-size
 * records follow. setWriteSettings must come before startRecord, which writes the header with a
 * record count of -1. addData fixes the values per channel from its first spectrum and appends
 * timestamped records of 16-bit nanovolt values. stopRecord, also reached from the destructor
 * while a file is open, patches in the record count.
 */
#include "files/spectrumfile.h"

#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QtEndian>

#include <cmath>

namespace {

QString g6(float v)
{
    return QString::number(double(v), 'g', 6);
}

QByteArray be32(qint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

} // namespace

SpectrumFile::SpectrumFile(const QString& path, bool read, QObject* parent) : QObject(parent), m_path(path)
{
    Q_UNUSED(read) // only the writing side is used by the application
}

SpectrumFile::~SpectrumFile()
{
    if (m_file)
        stopRecord();
}

void SpectrumFile::setWriteSettings(const QStringList& channels, float samplingRate, float frequencyStep,
                                    float windowSeconds, float calculationStepSeconds, float windowPercentage)
{
    m_channels = channels;
    m_samplingRate = samplingRate;
    m_frequencyStep = frequencyStep;
    m_windowSeconds = windowSeconds;
    m_calculationStep = calculationStepSeconds;
    m_windowPercentage = windowPercentage;
}

quint16 SpectrumFile::toNanovolts(float microvolts)
{
    // The value in microvolts is multiplied by 1000, truncated toward zero and clamped to
    // 0..65535. For example, 12.3456 uV gives 12345, and anything from 65.535 uV upward saturates
    // at 65535.
    const double nv = std::trunc(double(microvolts) * 1000.0);
    // The negated comparison catches NaN as well as negative values and zero.
    if (!(nv > 0)) // negative or NaN
        return 0;
    if (nv >= 65535.0)
        return 65535;
    return quint16(nv);
}

bool SpectrumFile::startRecord()
{
    // A second start without stopRecord is refused, and the open file is left as it is.
    if (m_file)
        return false;
    std::unique_ptr<QFile> file(new QFile(m_path));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "SpectrumFile: cannot open" << m_path << file->errorString();
        return false;
    }
    QString text;
    text += QStringLiteral("Channels:\t") + m_channels.join(QLatin1Char(',')) + QLatin1Char('\n');
    text += QStringLiteral("ChannelCount:\t") + QString::number(m_channels.size()) + QLatin1Char('\n');
    text += QStringLiteral("Sampling[Hz]:\t") + g6(m_samplingRate) + QLatin1Char('\n');
    text += QStringLiteral("SpectrumValues:\tnV\n");
    text += QStringLiteral("SpectrumFrequencyStep[Hz]:\t") + g6(m_frequencyStep) + QLatin1Char('\n');
    text += QStringLiteral("SpectrumWindowSize[s]:\t") + g6(m_windowSeconds) + QLatin1Char('\n');
    text += QStringLiteral("SpectrumCalcStep[s]:\t") + g6(m_calculationStep) + QLatin1Char('\n');
    text += QStringLiteral("Hamming[%]:\t") + g6(m_windowPercentage) + QLatin1Char('\n');
    text += QStringLiteral("Timestamp:\t") + QString::number(QDateTime::currentMSecsSinceEpoch()) +
            QLatin1Char('\n');
    if (!m_comment.isEmpty())
        text += QStringLiteral("Comment:\t") + m_comment + QLatin1Char('\n');
    const QByteArray utf8 = text.toUtf8();
    QByteArray head = QByteArrayLiteral("KVSP");
    // Byte offsets: the record count at 4 stays -1 until stopRecord, the channel count is at 8,
    // the values per channel at 12 stay 0 until the first addData, and the text length is at 16.
    head += be32(-1);
    head += be32(m_channels.size());
    head += be32(0);
    head += be32(utf8.size());
    head += utf8;
    // On failure m_file stays null and the local QFile is destroyed; a partly written header may
    // remain on disk.
    if (file->write(head) != head.size() || !file->flush()) {
        qDebug() << "SpectrumFile: cannot write" << m_path << file->errorString();
        return false;
    }
    m_records = 0;
    m_valuesPerChannel = 0;
    m_file = std::move(file);
    return true;
}

bool SpectrumFile::addData(const QVector<QVector<float>>& channelWise, qint64 timestamp)
{
    if (!m_file)
        return false;
    if (channelWise.size() != m_channels.size() || channelWise.isEmpty()) {
        qDebug() << "SpectrumFile: spectrum of" << channelWise.size() << "channels, the file has"
                 << m_channels.size();
        return false;
    }
    // The first spectrum sets the record width. Its value is written at offset 12, and the
    // position is restored so that records keep appending.
    if (m_valuesPerChannel == 0) {
        if (channelWise[0].isEmpty())
            return false;
        m_valuesPerChannel = channelWise[0].size();
        const qint64 end = m_file->pos();
        if (!m_file->seek(12) || m_file->write(be32(m_valuesPerChannel)) != 4 || !m_file->seek(end))
            return false;
    }
    // Every record must have the same size for the file to stay readable.
    for (const QVector<float>& ch : channelWise)
        if (ch.size() != m_valuesPerChannel) {
            qDebug() << "SpectrumFile: spectrum of" << ch.size() << "values, the file has"
                     << m_valuesPerChannel;
            return false;
        }
    // A timestamp of -1 means the current wall-clock time in ms.
    if (timestamp == -1)
        timestamp = QDateTime::currentMSecsSinceEpoch();
    // Record size is 8 timestamp bytes plus 2 bytes per value. For example, 4 channels × 128
    // values gives 8 + 1024 = 1032 bytes.
    m_record.resize(8 + 2 * m_valuesPerChannel * channelWise.size());
    uchar* p = reinterpret_cast<uchar*>(m_record.data());
    qToBigEndian(timestamp, p);
    p += 8;
    for (const QVector<float>& ch : channelWise)
        for (float v : ch) {
            qToBigEndian(toNanovolts(v), p);
            p += 2;
        }
    // After a short write, bytes already written stay in the file but are not counted in
    // m_records.
    if (m_file->write(m_record) != m_record.size())
        return false;
    m_file->flush();
    ++m_records;
    return true;
}

bool SpectrumFile::stopRecord()
{
    if (!m_file)
        return false;
    // The count at offset 4 is written only after the records are flushed. The file is closed and
    // true is returned even when this step fails.
    bool ok = m_file->flush() && m_file->seek(4) && m_file->write(be32(m_records)) == 4 && m_file->flush();
    if (!ok)
        qDebug() << "SpectrumFile: cannot write the record count of" << m_path << m_file->errorString()
                 << "- the file keeps its" << m_records
                 << "records with the count -1; readers count them from its size";
    m_file->close();
    m_file.reset();
    return true;
}
