#pragma once

// A command server with the push bridge over real engines running the generator, each engine in
// a thread of its own as in the application: node 0 with 21 channels at 250 Hz, node 1 with 3
// channels at 125 Hz (so a push says by its shape which node it came from).

#include "api/enginenodeaccess.h"
#include "api/htwscommandcategory.h"
#include "api/htwspushhub.h"
#include "api/htwsserver.h"
#include "api/push/enginepushbridge.h"
#include "api/subscribe.h"
#include "api/unsubscribe.h"
#include "tests/core/enginefixture.h"

#include <QThread>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class EngineNodes : public EngineNodeAccess
{
public:
    int engineCount() const override { return int(engines.size()); }
    DeredoCore* engine(int index) const override
    {
        return index >= 0 && index < engineCount() ? engines[size_t(index)] : nullptr;
    }
    bool isDeviceStarted(DeredoCore* core) const override { return core->isDeviceStarted(); }
    bool isDataGrabMode(DeredoCore* core) const override { return core->isDataGrabModeEnabled(); }

    std::vector<DeredoCore*> engines;
};

// An engine in a thread of its own. The test's calls into that thread hand over through a
// std::mutex and a connection made before the thread started: Qt's blocking queued calls
// synchronise through Qt's own locks, which ThreadSanitizer does not see.
struct EngineThread
{
    EngineThread(const QString& channels, int rate) : fixture(channels, rate)
    {
        fixture.settings.setSignalType(GeneratorTypes::DoubleSine);
        thread.setObjectName(QStringLiteral("engine"));
        fixture.engine->moveToThread(&thread);
        anchor.moveToThread(&thread);
        QObject::connect(
            &trigger, &QObject::objectNameChanged, &anchor,
            [this] {
                std::lock_guard<std::mutex> lock(jobMutex);
                const std::function<void()> f = std::move(job);
                job = nullptr;
                if (f)
                    f();
            },
            Qt::BlockingQueuedConnection);
        thread.start();
    }
    ~EngineThread()
    {
        // The engine and its device die in their own thread.
        run([this] { fixture.engine.reset(); });
        thread.quit();
        thread.wait();
    }
    // Runs f in the engine's thread and returns when it has run.
    void run(std::function<void()> f)
    {
        {
            std::lock_guard<std::mutex> lock(jobMutex);
            job = std::move(f);
        }
        trigger.setObjectName(QString::number(++runs)); // a new name: the signal fires
        std::lock_guard<std::mutex> lock(jobMutex);     // pairs with the job's end
    }
    bool startGenerator()
    {
        bool ok = false;
        run([this, &ok] { ok = fixture.engine->startDevice(fixture.generatorInfo(), {}, -1); });
        return ok;
    }

    EngineFixture fixture;
    QThread thread;
    QObject anchor; // lives in the engine's thread; runs the test's calls there
    QObject trigger;
    std::mutex jobMutex;
    std::function<void()> job;
    int runs = 0;
};

struct PushFixture
{
    static QString channels21()
    {
        return QStringLiteral("Fp1,Fp2,F7,F3,Fz,F4,F8,T3,C3,Cz,C4,T4,T5,P3,Pz,P4,T6,O1,O2,A1,A2");
    }

    PushFixture()
    {
        engines.push_back(std::make_unique<EngineThread>(channels21(), 250));
        engines.push_back(std::make_unique<EngineThread>(QStringLiteral("O1,O2,T3"), 125));
        for (auto& e : engines)
            nodes.engines.push_back(e->fixture.engine.get());

        server =
            std::make_unique<HTWSServer>(0, 0, dir.path() + QStringLiteral("/web"), QStringLiteral("TM"));
        auto* category = new HTWSCommandCategory(QStringLiteral("Pushes"), QString(), {}, server.get());
        server->addCategory(category);
        HTWSPushHub* hub = server->pushHub();
        server->addCommand(new Subscribe(hub, &nodes, server.get(), category));
        server->addCommand(new Unsubscribe(hub, &nodes, server.get(), category));
        bridge = new EnginePushBridge(hub, &nodes, server.get());
        server->updateCommandReference();
    }
    ~PushFixture()
    {
        delete bridge;
        server.reset();
        engines.clear();
    }

    bool start()
    {
        if (!server->start())
            return false;
        for (auto& e : engines)
            if (!e->startGenerator())
                return false;
        return true;
    }
    QString wsPort() const { return QString::number(server->portWebSocket()); }
    QString httpPort() const { return QString::number(server->portHTTP()); }
    DeredoCore* engine(int node) const { return nodes.engines[size_t(node)]; }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<EngineThread>> engines;
    EngineNodes nodes;
    std::unique_ptr<HTWSServer> server;
    EnginePushBridge* bridge = nullptr;
};
