#pragma once

// A real client (curl, python3-websockets) run as a process while this thread's event loop keeps
// turning: the server under test answers from the same thread, so a blocking wait would stall it.

#include <QByteArray>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

// The client's standard output; what it wrote to standard error goes to the test log. A client
// still running after timeoutMs is killed (and said so).
inline QByteArray runClientProcess(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QEventLoop loop;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(program, args);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        qWarning("%s %s timed out", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))));
    }
    const QByteArray errors = process.readAllStandardError();
    if (!errors.isEmpty())
        qDebug("%s: %s", qPrintable(program), errors.constData());
    return process.readAllStandardOutput();
}

// One JSON object per non-empty line (what the WebSocket test clients print).
inline QList<QJsonObject> jsonLines(const QByteArray& output)
{
    QList<QJsonObject> lines;
    for (const QByteArray& line : output.split('\n'))
        if (!line.trimmed().isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    return lines;
}
