#pragma once

#include <QString>

// The event log of a record (base path + ".log"): one line per event, "<ms since the epoch>\t
// <key>\t<value>\r\n", appended with the file opened for each line so that every line reaches
// the operating system at once and a crash keeps all lines written before it.
class RecordLog
{
public:
    explicit RecordLog(const QString& path);

    // False when the file cannot be opened or written; the line then only reaches the debug
    // output.
    bool append(qint64 time, const QString& key, const QString& value);
    QString path() const { return m_path; }
    bool exists() const;

    static QByteArray line(qint64 time, const QString& key, const QString& value);

private:
    QString m_path;
};
