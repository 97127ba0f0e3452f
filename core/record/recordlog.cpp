/*
 * Formats event lines and appends each one to a record's log file, opening and closing the file on
 * every call. append() builds the text with line() and echoes it to the debug output, without the
 * trailing "\r\n", before it touches the file.
 */
#include "core/record/recordlog.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

RecordLog::RecordLog(const QString& path) : m_path(path) {}

QByteArray RecordLog::line(qint64 time, const QString& key, const QString& value)
{
    return QByteArray::number(time) + '\t' + key.toUtf8() + '\t' + value.toUtf8() + "\r\n";
}

bool RecordLog::append(qint64 time, const QString& key, const QString& value)
{
    const QByteArray text = line(time, key, value);
    qDebug().noquote() << "REC" << QString::fromUtf8(text.chopped(2));
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qDebug() << "RecordLog: cannot open" << m_path << file.errorString();
        return false;
    }
    // A short write or a failed flush counts as a failure; the file closes when it leaves scope.
    if (file.write(text) != text.size() || !file.flush()) {
        qDebug() << "RecordLog: cannot write" << m_path << file.errorString();
        return false;
    }
    return true;
}

bool RecordLog::exists() const
{
    return QFileInfo::exists(m_path);
}
