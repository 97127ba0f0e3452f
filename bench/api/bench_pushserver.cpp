// The command server with the push bridge over one engine streaming the generator (21 channels at
// 250 Hz, in its own thread, as in the application), for bench/api/run_bench.py.
//
// Besides Subscribe and Unsubscribe it has two commands of its own: "SinceData" (the filtered
// samples after "since", the data command the flood asks for) and "EmitTimes" (when the engine
// emitted each block: its first sample index and CLOCK_MONOTONIC in microseconds, which a client
// on the same machine compares with its own monotonic clock at receipt).
//
// Usage: bench_pushserver (run_bench.py starts it); prints "listening <http port> <ws port>" and serves until
// stdin closes.
#include "api/basederedocorenodecommand.h"
#include "api/enginenodeaccess.h"
#include "api/htwscommandcategory.h"
#include "api/htwsserver.h"
#include "api/push/enginepushbridge.h"
#include "api/push/sincecursor.h"
#include "api/subscribe.h"
#include "api/unsubscribe.h"
#include "core/deredocore.h"
#include "infra/settings/virtualdevicessettings.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

class OneEngine : public EngineNodeAccess
{
public:
    int engineCount() const override { return 1; }
    DeredoCore* engine(int index) const override { return index == 0 ? core : nullptr; }
    bool isDeviceStarted(DeredoCore* c) const override { return c->isDeviceStarted(); }
    bool isDataGrabMode(DeredoCore* c) const override { return c->isDataGrabModeEnabled(); }
    DeredoCore* core = nullptr;
};

class SinceData : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT // the command's name is its class name
        public : SinceData(EngineNodeAccess* nodes, QObject* parent)
        : BaseDeredoCoreNodeCommand(nodes, RequiresStartedDevice, parent)
    {
    }
    bool processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override
    {
        return SinceCursor::answer(core, SinceCursor::Filtered, args, result);
    }
};

struct EmitLog
{
    std::mutex mutex;
    std::vector<std::pair<qint64, qint64>> times; // first sample index, monotonic us
};

class EmitTimes : public HTWSCommand
{
    Q_OBJECT
public:
    EmitTimes(EmitLog* log, QObject* parent) : HTWSCommand(parent), m_log(log) {}
    bool processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&) override
    {
        QJsonArray times;
        std::lock_guard<std::mutex> lock(m_log->mutex);
        for (const auto& [index, us] : m_log->times)
            times.append(QJsonArray{double(index), double(us)});
        result[QStringLiteral("times")] = times;
        return true;
    }

private:
    EmitLog* m_log;
};

qint64 monotonicUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-critical}%{message}%{endif}"));
    QTemporaryDir dir;
    VirtualDevicesSettings settings(dir.filePath(QStringLiteral("VirtualDevices.xml")));
    settings.setIsEnabled(true);
    settings.setGeneratorChannelNames(
        QStringLiteral("Fp1,Fp2,F7,F3,Fz,F4,F8,T3,C3,Cz,C4,T4,T5,P3,Pz,P4,T6,O1,O2,A1,A2"));
    settings.setGeneratorSamplingRate(250);

    QThread engineThread;
    auto* engine = new DeredoCore;
    engine->setVirtualDeviceSettings(&settings);
    engine->moveToThread(&engineThread);
    QObject anchor;
    anchor.moveToThread(&engineThread);
    engineThread.start();

    EmitLog log;
    QObject::connect(
        engine, &DeredoCore::newDataByChannel, engine,
        [engine, &log](const QVector<QVector<float>>& block) {
            const qint64 us = monotonicUs();
            const qint64 first = engine->sampleIndex() - (block.isEmpty() ? 0 : block.first().size());
            std::lock_guard<std::mutex> lock(log.mutex);
            if (log.times.size() < 1000000)
                log.times.emplace_back(first, us);
        },
        Qt::DirectConnection);

    OneEngine nodes;
    nodes.core = engine;
    HTWSServer server(0, 0, dir.filePath(QStringLiteral("web")), QStringLiteral("TM"));
    auto* category = new HTWSCommandCategory(QStringLiteral("Bench"), QString(), {}, &server);
    server.addCategory(category);
    server.addCommand(new Subscribe(server.pushHub(), &nodes, &server, category));
    server.addCommand(new Unsubscribe(server.pushHub(), &nodes, &server, category));
    server.addCommand(new SinceData(&nodes, &server));
    server.addCommand(new EmitTimes(&log, &server));
    EnginePushBridge bridge(server.pushHub(), &nodes);
    server.updateCommandReference();
    if (!server.start())
        return 1;

    bool started = false;
    QMetaObject::invokeMethod(
        &anchor,
        [engine, &started] {
            engine->startDeviceSearch();
            for (const DeviceInfo& info : engine->getFoundDevices())
                if (info.model == QLatin1String("Virtual") && info.name.contains(QLatin1String("Generator")))
                    started = engine->startDevice(info, {}, -1);
        },
        Qt::BlockingQueuedConnection);
    if (!started)
        return 2;

    std::printf("listening %d %d\n", server.portHTTP(), server.portWebSocket());
    std::fflush(stdout);
    QSocketNotifier stdinClosed(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinClosed, &QSocketNotifier::activated, &app, [&app] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    const int code = app.exec();
    server.stop();
    QMetaObject::invokeMethod(
        &anchor,
        [engine] {
            engine->stopDevice();
            delete engine;
        },
        Qt::BlockingQueuedConnection);
    engineThread.quit();
    engineThread.wait();
    return code;
}

#include "bench_pushserver.moc"
