#pragma once

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <mutex>

// The in-process diagnostic log: timestamped lines by type, named status texts and named running
// averages. Engines, devices and the equipment probe write to it from their own threads; a console
// window listens to the signals (queued across threads) and shows the changes live.
//
// One instance per process, created on first use and never destroyed, so that a late write from a
// worker thread during shutdown still finds it. Every method may be called from any thread: the
// state is guarded by one mutex, and signals are emitted after the lock is released so that a
// directly connected slot may call back into the console.
class GlobalConsole : public QObject
{
    Q_OBJECT
public:
    struct Average
    {
        qint32 count = 0;
        double average = 0.0;
        qint32 window = 1;
    };

    // Oldest lines of a type are dropped beyond this many, so that a chatty device cannot grow the
    // log without bound during a day-long recording.
    static constexpr int MaxLinesPerType = 20000;

    static GlobalConsole* Instance();

    static void writeLine(const QString& text, const QDateTime& date = QDateTime::currentDateTime());
    static void writeItem(const QString& message, const QString& type,
                          const QDateTime& date = QDateTime::currentDateTime());
    static void setStatus(const QString& name, const QString& value);
    static void clearStatus(const QString& name);
    static QString getStatus(const QString& name);
    static QStringList getStatusNames();
    static double countAverage(const QString& name, double value, int window);
    static Average getAverage(const QString& name);
    static QStringList getAverageNames();
    static void disableType(const QString& type, bool disabled = true);
    static void enableLogging(bool flag, const QString& path = QString());
    static QString currentText();

    // The log file path in effect (set by enableLogging) and how many appends to it failed.
    static QString logFilePath();
    static int logFileFailures();

signals:
    void newEntry(QString entry);
    void newAverageName(QString name);
    void newStatusName(QString name);
    void updatedAverage(QString name, double value);
    void updatedStatus(QString name, QString value);
    void statusCleared(QString name);

private:
    GlobalConsole();

    void _writeItem(const QString& message, const QString& type, const QDateTime& date);
    void _setStatus(const QString& name, const QString& value);
    void _clearStatus(const QString& name);
    QString _getStatus(const QString& name) const;
    QStringList _getStatusNames() const;
    double _countAverage(const QString& name, double value, int window);
    Average _getAverage(const QString& name) const;
    QStringList _getAverageNames() const;
    void _disableType(const QString& type, bool disabled);
    void _enableLogging(bool flag, const QString& path);
    QString _currentText() const;
    bool appendToLogFile(const QString& type, const QString& message);

    // std::mutex rather than QMutex: ThreadSanitizer sees its locking, so a test run under it
    // checks this class.
    mutable std::mutex m_mutex;
    QHash<QString, QStringList> m_lines;
    QStringList m_typeOrder; // types in order of their first line, so currentText() is stable
    QMap<QString, QString> m_statuses;
    QMap<QString, Average> m_averages;
    QString m_logFilePath;
    bool m_writeToFile = false;
    QStringList m_disabledTypes;
    int m_logFileFailures = 0;
};
