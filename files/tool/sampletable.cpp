/*
 * Writes every row of a DumpSource to a C stream as CSV or as one JSON object, a bounded piece of
 * rows at a time. print takes the names, count and rate from the source, then calls times and read
 * for each piece and writes that piece's text through put before moving on. The first failed read
 * or write stops the output and is reported through *error.
 */
#include "files/tool/sampletable.h"

#include "files/tool/dumpsource.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVector>

#include <algorithm>

namespace {

void appendNumber(QByteArray& text, double v)
{
    // Ten significant digits in %g style, so 1.0/3 prints as 0.3333333333 and 1e-12 keeps its
    // exponent.
    text += QByteArray::number(v, 'g', 10);
}

QByteArray csvName(QString name)
{
    // A name with a comma or double quote is wrapped in quotes and each inner quote is doubled, so
    // a"b becomes "a""b". Other names pass unchanged.
    if (name.contains(QLatin1Char(',')) || name.contains(QLatin1Char('"')))
        name = QLatin1Char('"') + name.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return name.toUtf8();
}

bool put(const QByteArray& text, std::FILE* stream)
{
    // True only when fwrite took every byte, so a short write counts as a failure.
    return std::fwrite(text.constData(), 1, size_t(text.size()), stream) == size_t(text.size());
}

} // namespace

bool SampleTable::print(DumpSource& source, bool json, std::FILE* stream, QString* error)
{
    const int columns = source.names().size();
    const qint64 rows = source.count();
    // About a million values per piece, however many columns: a file may have thousands.
    const int chunk = std::max(256, ValuesPerChunk / (columns + 1));
    QVector<double> time(chunk);
    // There is always at least one buffer, even with no columns, because the JSON path reads every
    // channel into values[0].
    QVector<QVector<double>> values(std::max(1, columns), QVector<double>(chunk));
    QByteArray text;
    const auto failed = [&](const QString& why) {
        *error = why;
        return false;
    };

    if (!json) {
        text = "time";
        for (const QString& name : source.names())
            text += ',' + csvName(name);
        text += '\n';
        if (!put(text, stream))
            return failed(QStringLiteral("cannot write the output"));
        // CSV is row-major, so each piece reads every column before it builds any line. With no
        // rows, only the header is written.
        for (qint64 first = 0; first < rows; first += chunk) {
            const int n = int(std::min<qint64>(chunk, rows - first));
            source.times(first, n, time.data());
            for (int c = 0; c < columns; ++c)
                if (!source.read(c, first, n, values[c].data()))
                    return failed(QStringLiteral("cannot read the samples of %1").arg(source.names()[c]));
            text.clear();
            for (int i = 0; i < n; ++i) {
                appendNumber(text, time[i]);
                for (int c = 0; c < columns; ++c) {
                    text += ',';
                    appendNumber(text, values[c][i]);
                }
                text += '\n';
            }
            if (!put(text, stream))
                return failed(QStringLiteral("cannot write the output"));
        }
        return true;
    }

    text = "{\"rate\":";
    appendNumber(text, source.rate());
    text += ",\"channels\":" +
            QJsonDocument(QJsonArray::fromStringList(source.names())).toJson(QJsonDocument::Compact);
    text += ",\"time\":[";
    // The time row first, then each channel: one pass over the range per array.
    for (qint64 first = 0; first < rows; first += chunk) {
        const int n = int(std::min<qint64>(chunk, rows - first));
        source.times(first, n, time.data());
        for (int i = 0; i < n; ++i) {
            // Commas depend on the absolute row, not the piece, so each join between pieces gets
            // exactly one separator.
            if (first + i > 0)
                text += ',';
            appendNumber(text, time[i]);
        }
        if (!put(text, stream))
            return failed(QStringLiteral("cannot write the output"));
        text.clear();
    }
    // With no rows nothing has been written yet, so the opening text goes out together with the
    // rest at the end.
    text += "],\"data\":[";
    for (int c = 0; c < columns; ++c) {
        text += c ? ",[" : "[";
        for (qint64 first = 0; first < rows; first += chunk) {
            const int n = int(std::min<qint64>(chunk, rows - first));
            // JSON goes channel by channel, so one buffer serves every column.
            if (!source.read(c, first, n, values[0].data()))
                return failed(QStringLiteral("cannot read the samples of %1").arg(source.names()[c]));
            for (int i = 0; i < n; ++i) {
                if (first + i > 0)
                    text += ',';
                appendNumber(text, values[0][i]);
            }
            if (!put(text, stream))
                return failed(QStringLiteral("cannot write the output"));
            text.clear();
        }
        text += ']';
    }
    text += "]}\n";
    if (!put(text, stream))
        return failed(QStringLiteral("cannot write the output"));
    return true;
}
