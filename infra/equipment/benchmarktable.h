#pragma once

#include <QMap>
#include <QString>

class QIODevice;

// One benchmark table: normalised model names with their benchmark index, in ascending key order
// (the order decides which of several partial matches wins).
//
// Text form: UTF-8, one "name<TAB>score" entry per line. Lines that do not split into exactly two
// non-empty fields are skipped, which is how the comment lines at the top of the shipped tables
// are ignored; so are entries whose score is not an integer or whose name normalises to nothing
// (an empty key would be "contained" in every name and match any machine).
class BenchmarkTable
{
public:
    // Which naming rule the keys follow. Keys are normalised with the same rule as the names
    // looked up in the table: a graphics key kept as "Intel HD Graphics 4000" could never equal,
    // contain or be contained in the looked-up "Intel HD 4000".
    enum class Kind { Processor, Graphics };

    static BenchmarkTable fromText(const QString& text, Kind kind = Kind::Processor);
    // A missing or unreadable file gives an empty table.
    static BenchmarkTable fromFile(const QString& path, Kind kind = Kind::Processor);

    // "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz" -> "Intel Core i5-8250U".
    static QString normaliseProcessorName(const QString& name);
    // "NVIDIA GeForce GTX 1050" -> "GeForce GTX 1050"; "Intel(R) UHD Graphics 620" -> "Intel UHD 620".
    static QString normaliseGraphicsName(const QString& name);

    // Case-insensitive: the first key equal to the name, else the first key containing it, else
    // the first key contained in it. -1 when nothing matches or the name is empty.
    int lookup(const QString& name) const;
    // The key lookup() settled on, empty when none.
    QString matchedKey(const QString& name) const;

    int size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QMap<QString, int> m_entries;
};
