/*
 * Reads a tab-separated table of names and integer scores, keyed by a normalised form of each
 * name, and answers lookups by loose, case-insensitive name matching. fromText and fromFile build
 * the table, and an unreadable file gives an empty one. lookup goes through matchedKey and returns
 * -1 when nothing matches.
 */
#include "infra/equipment/benchmarktable.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

BenchmarkTable BenchmarkTable::fromText(const QString& text, Kind kind)
{
    BenchmarkTable table;
    // Lines end in "\r\n" in the shipped files; a bare "\n" is accepted too so that a table edited
    // on Linux does not silently turn into one long unreadable line.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Empty parts are skipped, so "name\t\t42" still gives two fields; a line with any other
        // count of fields is dropped.
        const QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (fields.size() != 2)
            continue;
        bool ok = false;
        const int score = fields.at(1).trimmed().toInt(&ok);
        const QString key = kind == Kind::Graphics ? normaliseGraphicsName(fields.at(0))
                                                   : normaliseProcessorName(fields.at(0));
        // Lines with a non-integer score, or with a name that normalises to nothing, are skipped;
        // this also keeps empty keys out of the table, so the third pass of matchedKey cannot
        // match every name.
        if (!ok || key.isEmpty())
            continue;
        table.m_entries.insert(key, score);
    }
    return table;
}

BenchmarkTable BenchmarkTable::fromFile(const QString& path, Kind kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return BenchmarkTable();
    return fromText(QString::fromUtf8(file.readAll()), kind);
}

// Example: "X(R) Y(TM) Z-100 CPU @ 3.20GHz" loses the marks and " CPU", is cut at '@', and is
// trimmed to "X Y Z-100".
QString BenchmarkTable::normaliseProcessorName(const QString& name)
{
    QString result = name;
    result.remove(QStringLiteral("(R)"), Qt::CaseInsensitive);
    result.remove(QStringLiteral("(TM)"), Qt::CaseInsensitive);
    result.remove(QStringLiteral(" CPU"), Qt::CaseInsensitive);
    const int at = result.indexOf(QLatin1Char('@'));
    if (at >= 0)
        result.truncate(at);
    return result.trimmed();
}

QString BenchmarkTable::normaliseGraphicsName(const QString& name)
{
    QString result = name;
    result.remove(QStringLiteral("(R)"), Qt::CaseInsensitive);
    result.remove(QStringLiteral("(TM)"), Qt::CaseInsensitive);
    result.remove(QStringLiteral(" Graphics"), Qt::CaseInsensitive);
    result.remove(QStringLiteral("NVIDIA"), Qt::CaseInsensitive);
    return result.trimmed();
}

// The name is compared as given, not normalised. Three passes try an exact case-insensitive match,
// then a key that contains the name, then a key that the name contains, and each pass returns its
// first hit in iteration order.
QString BenchmarkTable::matchedKey(const QString& name) const
{
    const QString wanted = name.toLower();
    // An empty name is contained in every key; it identifies nothing.
    if (wanted.trimmed().isEmpty())
        return QString();
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it.key().toLower() == wanted)
            return it.key();
    }
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it.key().toLower().contains(wanted))
            return it.key();
    }
    // For example, the key "Z-100" matches the name "x y z-100" only in this pass.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (wanted.contains(it.key().toLower()))
            return it.key();
    }
    return QString();
}

int BenchmarkTable::lookup(const QString& name) const
{
    const QString key = matchedKey(name);
    return key.isEmpty() ? -1 : m_entries.value(key);
}
