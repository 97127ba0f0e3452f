#include "infra/platform/diagnosticoutput.h"

#include <QDateTime>
#include <QtGlobal>

#include <atomic>
#include <mutex>

namespace {

struct OutputState
{
    std::mutex mutex; // guards `stream` and the writes
    FILE* stream = stderr;
    std::atomic<int> mode{int(DiagnosticOutput::Mode::Quiet)};
};

OutputState& state()
{
    // Leaked on purpose: threads may still log while static objects are being destroyed.
    static OutputState* const s = new OutputState;
    return *s;
}

void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    OutputState& s = state();
    const bool console = s.mode.load() == int(DiagnosticOutput::Mode::Console);
    if (!console && (type == QtDebugMsg || type == QtInfoMsg))
        return;
    // Local time is read under the lock too: the conversion touches the C library's time-zone
    // state, which Qt guards with a lock of its own that the race checker cannot see.
    std::lock_guard<std::mutex> lock(s.mutex);
    const QByteArray line =
        DiagnosticOutput::format(type, message, QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")))
            .toLocal8Bit() +
        '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), s.stream);
    std::fflush(s.stream);
}

} // namespace

void DiagnosticOutput::install(Mode mode, FILE* stream)
{
    OutputState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stream = stream ? stream : stderr;
    }
    s.mode.store(int(mode));
    qInstallMessageHandler(&handler);
}

DiagnosticOutput::Mode DiagnosticOutput::mode()
{
    return Mode(state().mode.load());
}

QString DiagnosticOutput::format(int type, const QString& message, const QString& time)
{
    char level = 'D';
    switch (type) {
    case QtDebugMsg: level = 'D'; break;
    case QtInfoMsg: level = 'I'; break;
    case QtWarningMsg: level = 'W'; break;
    case QtCriticalMsg: level = 'C'; break;
    case QtFatalMsg: level = 'F'; break;
    default: break;
    }
    return time + QLatin1Char(' ') + QLatin1Char(level) + QLatin1Char(' ') + message;
}
