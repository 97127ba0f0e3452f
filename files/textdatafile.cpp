/*
 * Writes and reads the semicolon-separated text data format. openForWrite puts down a two-line
 * header with a zero-filled sample count. writeSamples and writeMultiSamples append negated rows
 * through the shared writeRow. close then patches the real count into the header in place. The
 * count field is eight digits wide so that the patched line keeps its byte length; a count needing
 * more digits leaves the placeholder, and openForRead then counts the complete rows itself. In
 * read mode the data rows are kept as raw lines and parsed only when readChannelWise asks for a
 * range, with each value negated back.
 */
#include "files/textdatafile.h"

#include <QDebug>

namespace {
// Every line, header or row, ends in this pair; close() and openForRead() rely on it when taking
// lines apart.
const QByteArray kEol = QByteArrayLiteral("\r\n");
}

TextDataFile::TextDataFile(const QString& path) : m_path(path) {}

TextDataFile::~TextDataFile()
{
    // Destroying a writer patches the sample count just as an explicit close() does; on a reader,
    // or on a file already closed, close() returns at once because m_file is empty.
    close();
}

bool TextDataFile::openForWrite(const QStringList& channels, double frequency,
                                const QMap<QString, QVariant>& meta)
{
    // A second open while a file is being written is refused rather than dropping the file in
    // hand.
    if (m_file)
        return false;
    std::unique_ptr<QFile> file(new QFile(m_path));
    // Truncate: leftovers of an older, longer file would otherwise read as rows of this one.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        qDebug() << "TextDataFile: cannot open" << m_path << file->errorString();
        return false;
    }
    // Samples starts as eight zeros, the width close() writes the final count in, so the first
    // line keeps its length; the rate gets two decimals (250 gives "250.00") and meta pairs follow
    // in the map's key order.
    QStringList first{QStringLiteral("Frequency"), QString::number(frequency, 'f', 2),
                      QStringLiteral("Samples"), QStringLiteral("00000000")};
    for (auto it = meta.constBegin(); it != meta.constEnd(); ++it)
        first << it.key() << it.value().toString();
    const QByteArray header =
        first.join(QLatin1Char(';')).toUtf8() + kEol + channels.join(QLatin1Char(';')).toUtf8() + kEol;
    // On a short header write the QFile goes away with the local pointer and the object stays
    // closed.
    if (file->write(header) != header.size()) {
        qDebug() << "TextDataFile: cannot write" << m_path << file->errorString();
        return false;
    }
    m_channels = channels;
    m_frequency = frequency;
    m_sampleCount = 0;
    // The file becomes the object's state only once the header is complete, so isOpen() never
    // reports a half-written header.
    m_file = std::move(file);
    return true;
}

bool TextDataFile::writeRow(const float* const* columns, int index)
{
    m_row.clear();
    for (int c = 0; c < m_channels.size(); ++c) {
        if (c > 0)
            m_row += ';';
        // Each value is negated and printed with m_precision decimals, e.g. 1.5 at precision 2
        // gives "-1.50"; columns[c][index] lets one routine serve both a single sample and a
        // channel-wise block.
        m_row += QByteArray::number(-double(columns[c][index]), 'f', m_precision);
    }
    m_row += kEol;
    if (m_file->write(m_row) != m_row.size())
        return false;
    // Only rows written in full are counted towards the patched header.
    ++m_sampleCount;
    return true;
}

bool TextDataFile::writeSamples(const QVector<float>& sample)
{
    if (!m_file || sample.size() != m_channels.size())
        return false;
    // Each pointer addresses one value of the sample, so writeRow reads them all at index 0.
    QVector<const float*> columns(sample.size());
    for (int c = 0; c < sample.size(); ++c)
        columns[c] = sample.constData() + c;
    const bool ok = writeRow(columns.constData(), 0);
    // Flushed per sample so that each row reaches the operating system as soon as it is written.
    m_file->flush();
    return ok;
}

bool TextDataFile::writeMultiSamples(const QVector<QVector<float>>& channelWise)
{
    // The channel count must match the header, and an empty list is refused so that channelWise[0]
    // exists below.
    if (!m_file || channelWise.size() != m_channels.size() || channelWise.isEmpty())
        return false;
    // All channels must have the same length, because row i takes value i of every channel.
    const int n = channelWise[0].size();
    for (const QVector<float>& ch : channelWise)
        if (ch.size() != n)
            return false;
    QVector<const float*> columns(channelWise.size());
    for (int c = 0; c < channelWise.size(); ++c)
        columns[c] = channelWise[c].constData();
    // A failing row stops the block; the rows before it stay in the file and are counted.
    for (int i = 0; i < n; ++i)
        if (!writeRow(columns.constData(), i))
            return false;
    // Each block reaches the operating system, so a crash loses at most the block in hand.
    return m_file->flush();
}

void TextDataFile::close()
{
    if (!m_file)
        return;
    // Buffered rows go out before the seek back to the header.
    m_file->flush();
    m_file->seek(0);
    const QByteArray oldLine = m_file->readLine();
    // The line is split without its CRLF so that the fields compare as plain bytes.
    QList<QByteArray> parts =
        oldLine.endsWith(kEol) ? oldLine.left(oldLine.size() - 2).split(';') : oldLine.split(';');
    for (int i = 0; i + 1 < parts.size(); ++i)
        if (parts[i] == "Samples") {
            // E.g. 1234 samples give "00001234", the same eight bytes as the placeholder.
            parts[i + 1] = QByteArray::number(m_sampleCount).rightJustified(8, '0');
            break;
        }
    const QByteArray newLine = parts.join(';') + kEol;
    // Rewriting in place only works at the same length; a longer line would run into the
    // channel-name line.
    if (newLine.size() == oldLine.size()) {
        m_file->seek(0);
        m_file->write(newLine);
    } else {
        qDebug() << "Cannot write header - size changed" << oldLine << newLine;
        qDebug() << "TextDataFile: the rows of" << m_path << "are complete; readers count them instead";
    }
    m_file->close();
    m_file.reset();
}

bool TextDataFile::openForRead()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The whole file is read at once, and its rows are kept in m_lines for later range reads.
    const QByteArray all = file.readAll();
    QList<QByteArray> parts = all.split('\n');
    // Lines end in "\r\n"; strip the '\r' that split('\n') leaves behind.
    for (QByteArray& p : parts)
        if (p.endsWith('\r'))
            p.chop(1);
    // A file holding only its header splits into three pieces, the last one empty after the final
    // CRLF.
    if (parts.size() < 4)
        return false;
    const QList<QByteArray> first = parts[0].split(';');
    double frequency = 0;
    int count = 0;
    for (int i = 0; i + 1 < first.size(); ++i) {
        if (first[i] == "Frequency")
            frequency = double(qint64(first[i + 1].toDouble()));
        else if (first[i] == "Samples")
            count = first[i + 1].toInt();
    }
    // A missing or non-positive rate makes the file unusable.
    if (frequency <= 0)
        return false;
    m_channels.clear();
    for (const QByteArray& name : parts[1].split(';'))
        m_channels << QString::fromUtf8(name).trimmed();
    m_lines.clear();
    for (int i = 2; i < parts.size(); ++i) {
        if (parts[i].isEmpty())
            continue;
        // A last row cut short by a crash has fewer fields: it is not a sample.
        if (parts[i].count(';') + 1 != m_channels.size()) {
            qDebug() << "TextDataFile: incomplete row" << i + 1 << "of" << m_path << "ignored";
            continue;
        }
        m_lines.append(parts[i]);
    }
    // A zero count (an unclosed file) or one larger than the rows present gives way to the rows
    // counted, e.g. "00000000" with 500 complete rows yields 500; a smaller nonzero count is kept
    // and limits reading.
    if (count == 0 || count > m_lines.size())
        count = m_lines.size();
    // A file without a single complete row is refused.
    if (count < 1)
        return false;
    m_frequency = frequency;
    m_sampleCount = count;
    return true;
}

QVector<QVector<float>> TextDataFile::readChannelWise(int from, int to) const
{
    // There is one vector per channel even when the range is empty.
    QVector<QVector<float>> out(m_channels.size());
    // The range is clamped to the samples present; if from >= to, each vector stays empty.
    from = std::max(0, from);
    to = std::min(to, m_sampleCount);
    for (int i = from; i < to; ++i) {
        const QList<QByteArray> fields = m_lines[i].split(';');
        for (int c = 0; c < fields.size() && c < out.size(); ++c)
            out[c].append(-fields[c].trimmed().toFloat());
    }
    return out;
}

QVector<float> TextDataFile::readChannel(int channel, int from, int to) const
{
    if (channel < 0 || channel >= m_channels.size())
        return {};
    // Every field of the range is parsed, and only the chosen channel is kept.
    return readChannelWise(from, to).value(channel);
}

QVector<float> TextDataFile::readChannel(const QString& name, int from, int to) const
{
    // An unknown name gives index -1 and so an empty vector.
    return readChannel(m_channels.indexOf(name), from, to);
}
