/*
 * Keeps the process-wide diagnostic log behind one lazily created instance. The static entry
 * points forward to the underscore methods, which change the line, status and average tables under
 * m_mutex and emit signals only after releasing it. Written lines are kept per type with the
 * oldest trimmed, and, once enableLogging turns file output on, also appended to a file under a
 * separate file-only mutex. The file mutex is taken before m_mutex and never the other way round,
 * because _writeItem releases m_mutex before it appends.
 */
#include "infra/console/globalconsole.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QStandardPaths>

#include <mutex>

#include <algorithm>

namespace {

// Shared by console lines and log file lines, so both show times to the millisecond.
const QString TimeFormat = QStringLiteral("hh:mm:ss.zzz");

// Serialises the appends to the log file; file I/O stays outside the state lock so that a slow
// disk does not stall the engine threads' status updates.
std::mutex& logFileMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

GlobalConsole::GlobalConsole()
{
    // Keep the console in the main thread even when a worker writes first, so that queued signals
    // and deferred work never target a thread that has already ended.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
}

GlobalConsole* GlobalConsole::Instance()
{
    // Function-local static: created once, thread-safely, on first use; deliberately leaked so
    // that writes during static destruction still land somewhere.
    static GlobalConsole* const instance = new GlobalConsole;
    return instance;
}

// Lines from writeLine carry an empty type, so disableType never suppresses them, and they all
// share one buffer.
void GlobalConsole::writeLine(const QString& text, const QDateTime& date)
{
    Instance()->_writeItem(text, QString(), date);
}

void GlobalConsole::writeItem(const QString& message, const QString& type, const QDateTime& date)
{
    Instance()->_writeItem(message, type, date);
}

void GlobalConsole::setStatus(const QString& name, const QString& value)
{
    Instance()->_setStatus(name, value);
}

void GlobalConsole::clearStatus(const QString& name)
{
    Instance()->_clearStatus(name);
}

QString GlobalConsole::getStatus(const QString& name)
{
    return Instance()->_getStatus(name);
}

QStringList GlobalConsole::getStatusNames()
{
    return Instance()->_getStatusNames();
}

double GlobalConsole::countAverage(const QString& name, double value, int window)
{
    return Instance()->_countAverage(name, value, window);
}

GlobalConsole::Average GlobalConsole::getAverage(const QString& name)
{
    return Instance()->_getAverage(name);
}

QStringList GlobalConsole::getAverageNames()
{
    return Instance()->_getAverageNames();
}

void GlobalConsole::disableType(const QString& type, bool disabled)
{
    Instance()->_disableType(type, disabled);
}

void GlobalConsole::enableLogging(bool flag, const QString& path)
{
    Instance()->_enableLogging(flag, path);
}

QString GlobalConsole::currentText()
{
    return Instance()->_currentText();
}

QString GlobalConsole::logFilePath()
{
    GlobalConsole* console = Instance();
    std::lock_guard<std::mutex> lock(console->m_mutex);
    return console->m_logFilePath;
}

int GlobalConsole::logFileFailures()
{
    GlobalConsole* console = Instance();
    std::lock_guard<std::mutex> lock(console->m_mutex);
    return console->m_logFileFailures;
}

// Builds the shown line as time, optional type and message: for type "Amp" at 12:00:01.250,
// message "ok" becomes "12:00:01.250 Amp ok".
void GlobalConsole::_writeItem(const QString& message, const QString& type, const QDateTime& date)
{
    QString line = message;
    if (!type.isEmpty())
        line = type + QLatin1Char(' ') + line;
    line = date.toString(TimeFormat) + QLatin1Char(' ') + line;

    bool toFile = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!type.isEmpty() && m_disabledTypes.contains(type))
            return;
        // A type's first line creates its buffer and records its place in m_typeOrder, which fixes
        // where currentText() puts it.
        auto it = m_lines.find(type);
        if (it == m_lines.end()) {
            it = m_lines.insert(type, QStringList());
            m_typeOrder.append(type);
        }
        it->append(line + QStringLiteral("\r\n"));
        // With 20001 lines in a buffer, the oldest one is erased, so each type holds at most
        // MaxLinesPerType lines.
        if (it->size() > MaxLinesPerType)
            it->erase(it->begin(), it->begin() + (it->size() - MaxLinesPerType));
        toFile = m_writeToFile;
    }
    // A failed append only raises the counter read by logFileFailures(); the line still reaches
    // the signal and qDebug.
    if (toFile && !appendToLogFile(type, message)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_logFileFailures;
    }
    emit newEntry(line);
    qDebug().noquote() << line;
}

bool GlobalConsole::appendToLogFile(const QString& type, const QString& message)
{
    std::lock_guard<std::mutex> fileLock(logFileMutex());
    // The first path written to stays the log of this process, so one run never ends up split
    // across two files when the path setting changes midway.
    static QString pathInUse;
    // The path is read only on the first append; paths set by later enableLogging calls are stored
    // but not used here.
    if (pathInUse.isEmpty()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        pathInUse = m_logFilePath;
    }
    QFile file(pathInUse);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The file line uses the time of writing, not the date passed to _writeItem, and separates its
    // fields with tabs instead of spaces.
    QString text = QDateTime::currentDateTime().toString(TimeFormat) + QLatin1Char('\t');
    if (!type.isEmpty())
        text += type + QLatin1Char('\t');
    text += message + QStringLiteral("\r\n");
    const QByteArray bytes = text.toUtf8();
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // close() flushes the file, so an error it records also counts as a failure.
    return written && file.error() == QFileDevice::NoError;
}

void GlobalConsole::_setStatus(const QString& name, const QString& value)
{
    bool isNew = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Newness is decided under the lock, so only the first setter of a name emits
        // newStatusName, and it does so after updatedStatus.
        isNew = !m_statuses.contains(name);
        m_statuses.insert(name, value);
    }
    emit updatedStatus(name, value);
    if (isNew)
        emit newStatusName(name);
}

void GlobalConsole::_clearStatus(const QString& name)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Clearing an unknown name still emits statusCleared.
        m_statuses.remove(name);
    }
    emit statusCleared(name);
}

QString GlobalConsole::_getStatus(const QString& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statuses.value(name);
}

QStringList GlobalConsole::_getStatusNames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statuses.keys();
}

double GlobalConsole::_countAverage(const QString& name, double value, int window)
{
    // A window of zero or less is treated as 1, which makes the average simply the latest value.
    const qint32 cap = std::max(window, 1);
    bool isNew = false;
    double average = 0.0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        isNew = !m_averages.contains(name);
        Average& record = m_averages[name];
        // Worked example with window 3 and values 10, 20, 30, 40: the average goes 10 (count 1),
        // 15 (count 2), 20 (count 3); the count then stays at 3, so 40 gives 20 + 20/3 ≈ 26.67.
        if (record.count < 1) {
            record.average = value;
            record.count = 1;
        } else {
            // Incremental mean over the last `cap` values (an exponential average once the count
            // reaches the window): every value, the first included, carries its share.
            record.count = std::min(record.count + 1, cap);
            record.average += (value - record.average) / record.count;
        }
        record.window = cap;
        average = record.average;
    }
    emit updatedAverage(name, average);
    if (isNew)
        emit newAverageName(name);
    return average;
}

GlobalConsole::Average GlobalConsole::_getAverage(const QString& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown name yields the default Average: count 0, average 0.0, window 1.
    return m_averages.value(name);
}

QStringList GlobalConsole::_getAverageNames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_averages.keys();
}

void GlobalConsole::_disableType(const QString& type, bool disabled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (disabled && !m_disabledTypes.contains(type))
        m_disabledTypes.append(type);
    else if (!disabled)
        m_disabledTypes.removeAll(type);
}

void GlobalConsole::_enableLogging(bool flag, const QString& path)
{
    QString logPath = path;
    // Without a path, a new file named after the application and the current time to the
    // millisecond goes into the documents folder.
    if (logPath.isEmpty()) {
        logPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') +
                  QCoreApplication::applicationName() + QLatin1Char('_') +
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd-hh.mm.ss.zzz")) +
                  QStringLiteral(".log");
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writeToFile = flag;
    m_logFilePath = logPath;
}

QString GlobalConsole::_currentText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QString text;
    // Types appear in the order of their first line, and their texts are concatenated with no
    // separator between types.
    for (const QString& type : m_typeOrder)
        text += m_lines.value(type).join(QLatin1Char('\n'));
    return text;
}
