#pragma once

// The application model as the command server sees it, over real engines: each engine in a
// thread of its own on the signal generator (a sine per channel, 1 Hz apart), the settings in a
// temporary folder, a mental-state controller per engine fed with the engine's filtered blocks,
// and a command server with the control commands on ephemeral ports. Clients are real: curl for
// HTTP and python3-websockets (tests/api/wsclient.py) for WebSocket.

#include "api/control/controlcommandset.h"
#include "api/control/threadcall.h"
#include "api/htwscommand.h"
#include "api/htwscommandcategory.h"
#include "api/htwsserver.h"
#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"
#include "core/recognition/portal.h"
#include "infra/account/usermanager.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"
#include "tests/api/clientprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <vector>

class ControlModelFixture : public TalvimarkModelAccess
{
public:
    explicit ControlModelFixture(int engines = 1, int rate = 125,
                                 const QString& channels = QStringLiteral("O1,O2,T3,T4"))
    {
        QDir().mkpath(recordsFolder());
        m_settings = std::make_unique<TalvimarkSettings>(m_dir.filePath(QStringLiteral("Settings.xml")));
        m_virtual =
            std::make_unique<VirtualDevicesSettings>(m_dir.filePath(QStringLiteral("VirtualDevices.xml")));
        m_virtual->setIsEnabled(true);
        m_virtual->setGeneratorChannelNames(channels);
        m_virtual->setGeneratorSamplingRate(rate);
        m_virtual->setSignalType(GeneratorTypes::Sine);
        m_virtual->setGeneratorBaseFrequency(10.0f);
        m_virtual->setGeneratorFrequencyIncrement(1.0f);
        m_virtual->setGeneratorAmplitude(50.0f);
        m_users = std::make_unique<UserManager>(m_settings.get());
        for (int i = 0; i < engines; ++i) {
            Node node;
            node.thread = std::make_unique<QThread>();
            node.anchor = new QObject;
            node.engine = new DeredoCore;
            node.engine->setEngineName(QStringLiteral("C%1").arg(i + 1));
            node.engine->setVirtualDeviceSettings(m_virtual.get());
            node.engine->setDataFolder(recordsFolder());
            node.engine->moveToThread(node.thread.get());
            node.anchor->moveToThread(node.thread.get());
            node.portal = std::make_unique<Portal>();
            node.portal->setFolder(m_dir.filePath(QStringLiteral("states/C%1").arg(i + 1)));
            node.portal->setMaxStates(2);
            QObject::connect(node.engine, &DeredoCore::newDataByChannel, node.portal.get(),
                             &Portal::addFilteredBlock, Qt::QueuedConnection);
            node.thread->start();
            m_nodes.push_back(std::move(node));
        }
    }

    ~ControlModelFixture() override
    {
        delete m_server;
        for (Node& node : m_nodes) {
            DeredoCore* engine = node.engine;
            ThreadCall::run<bool>(node.anchor, [engine] {
                engine->stopRecord();
                engine->stopDevice();
                delete engine; // in its own thread, from outside its own event
                return true;
            });
            node.thread->quit();
            node.thread->wait();
            delete node.anchor;
        }
    }

    // Starts the generator on engine index and tells its controller the signal's format.
    bool startGenerator(int index = 0)
    {
        DeredoCore* engine = m_nodes[size_t(index)].engine;
        const auto started = ThreadCall::run<bool>(engine, [engine] {
            engine->startDeviceSearch();
            for (const DeviceInfo& info : engine->getFoundDevices())
                if (info.model == QLatin1String("Virtual") && info.name.contains(QLatin1String("Generator")))
                    return engine->startDevice(info, {}, -1);
            return false;
        });
        // The engine counts the device as started with its first block.
        if (!started || !*started || !QTest::qWaitFor([engine] { return engine->isDeviceStarted(); }, 10000))
            return false;
        m_nodes[size_t(index)].portal->setDeviceFormat(engine->getCurrentMontage().size(),
                                                       double(engine->getCurrentDeviceFrequency()));
        return true;
    }

    // A server with the control commands in their categories, listening on ephemeral ports.
    HTWSServer* startServer()
    {
        m_server = new HTWSServer(0, 0, m_dir.filePath(QStringLiteral("web")), QStringLiteral("TM"));
        QMap<QString, HTWSCommandCategory*> categories;
        for (HTWSCommand* command : ControlCommandSet::create(this, m_server)) {
            const QString name = ControlCommandSet::categoryName(command);
            if (!categories.contains(name)) {
                categories[name] = new HTWSCommandCategory(name, QString(), {}, m_server);
                m_server->addCategory(categories[name]);
            }
            command->setCategory(categories[name]);
            m_server->addCommand(command);
        }
        m_server->updateCommandReference();
        if (!m_server->start())
            return nullptr;
        return m_server;
    }

    // The answer of a WebSocket-style message run on this thread, as the server's queue runs it.
    QJsonObject ask(const QString& message)
    {
        return QJsonDocument::fromJson(m_server->processManualMessage(message).toUtf8()).object();
    }

    int engineCount() const override { return int(m_nodes.size()); }
    DeredoCore* engine(int index) const override
    {
        return index >= 0 && index < engineCount() ? m_nodes[size_t(index)].engine : nullptr;
    }
    bool isDeviceStarted(DeredoCore* core) const override { return core->isDeviceStarted(); }
    bool isDataGrabMode(DeredoCore* core) const override { return core->isDataGrabModeEnabled(); }
    TalvimarkSettings* settings() const override { return m_settings.get(); }
    VirtualDevicesSettings* virtualDeviceSettings() const override { return m_virtual.get(); }
    QString recordsFolder() const override
    {
        return m_dir.filePath(QStringLiteral("records")) + QLatin1Char('/');
    }
    int apiPort() const override { return m_server ? m_server->portHTTP() : 0; }
    void startDeviceSearch(int) override {}
    QString favoriteDevice() const override { return QString(); }
    void setFavoriteDevice(const QString&) override {}
    Portal* portal(int index) const override
    {
        return index >= 0 && index < engineCount() ? m_nodes[size_t(index)].portal.get() : nullptr;
    }
    UserManager* userManager() const override { return m_users.get(); }

    QString folder() const { return m_dir.path(); }

private:
    struct Node
    {
        std::unique_ptr<QThread> thread;
        QObject* anchor = nullptr; // lives in the engine's thread; deletes the engine there
        DeredoCore* engine = nullptr;
        std::unique_ptr<Portal> portal;
    };

    QTemporaryDir m_dir;
    std::unique_ptr<TalvimarkSettings> m_settings;
    std::unique_ptr<VirtualDevicesSettings> m_virtual;
    std::unique_ptr<UserManager> m_users;
    std::vector<Node> m_nodes;
    HTWSServer* m_server = nullptr;
};

// A real client run as a process while this thread's event loop keeps serving.
struct ClientRun
{
    static QByteArray run(const QString& program, const QStringList& args, int timeoutMs = 30000)
    {
        return runClientProcess(program, args, timeoutMs);
    }

    // curl -i: status, headers and body.
    struct Http
    {
        int status = 0;
        QByteArray headers;
        QByteArray body;
        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    };

    static Http curl(int port, const QString& target, const QStringList& extra = {})
    {
        QStringList args{QStringLiteral("-s"), QStringLiteral("-i"), QStringLiteral("--max-time"),
                         QStringLiteral("20")};
        args << extra << QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(target);
        const QByteArray output = run(QStringLiteral("curl"), args);
        Http answer;
        const int split = output.indexOf("\r\n\r\n");
        answer.headers = output.left(split);
        answer.body = split < 0 ? QByteArray() : output.mid(split + 4);
        answer.status = output.mid(9, 3).toInt();
        return answer;
    }

    // Sends the messages over one WebSocket connection; the answers in order.
    static QList<QJsonObject> webSocket(int port, const QStringList& messages)
    {
        const QByteArray output = run(QStringLiteral("/usr/bin/python3"),
                                      QStringList{QStringLiteral(TALVIMARK_API_TEST_DIR "/wsclient.py"),
                                                  QString::number(port), QStringLiteral("send")} +
                                          messages);
        return jsonLines(output);
    }
};
