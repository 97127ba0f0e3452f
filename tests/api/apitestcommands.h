#pragma once

// A few sample commands and fake engines for the command server tests. DeredoCore is only a
// forward declaration to the api library, so the tests give it a body of their own: a fake engine
// with the two states the node checks ask about.

#include "api/basederedocorenodecommand.h"
#include "api/dataservercommand.h"
#include "api/enginenodeaccess.h"
#include "api/jsonanswerparts.h"

#include <QJsonArray>
#include <QVector>

#include <limits>

class DeredoCore
{
public:
    int index = 0;
    bool started = false;
    bool grab = false;
};

class FakeEngines : public EngineNodeAccess
{
public:
    explicit FakeEngines(int count) : m_engines(count)
    {
        for (int i = 0; i < count; ++i)
            m_engines[i].index = i;
    }
    int engineCount() const override { return m_engines.size(); }
    DeredoCore* engine(int index) const override
    {
        return index >= 0 && index < m_engines.size() ? const_cast<DeredoCore*>(&m_engines[index]) : nullptr;
    }
    bool isDeviceStarted(DeredoCore* core) const override { return core->started; }
    bool isDataGrabMode(DeredoCore* core) const override { return core->grab; }
    DeredoCore& at(int index) { return m_engines[index]; }

private:
    QVector<DeredoCore> m_engines;
};

// Answers with its arguments (and the body's size) under "args".
class EchoArgs : public DataServerCommand
{
    Q_OBJECT
public:
    using DataServerCommand::DataServerCommand;
    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override
    {
        QJsonObject echoed;
        for (auto it = args.constBegin(); it != args.constEnd(); ++it)
            echoed[it.key()] = it.value();
        result[QStringLiteral("args")] = echoed;
        result[QStringLiteral("referrer")] = int(referrer);
        return true;
    }
    bool processCommandWithBody(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args,
                                QByteArray& body) override
    {
        result[QStringLiteral("bodySize")] = body.size();
        return processCommand(referrer, result, args);
    }
    QString getDescription() const override { return QStringLiteral("Echoes \"its\" arguments"); }
    QMap<QString, QString> getArgumentDescriptions() const override
    {
        return createArgs({{QStringLiteral("b"), QStringLiteral("second")},
                           {QStringLiteral("a"), QStringLiteral("first")},
                           {QStringLiteral("a"), QStringLiteral("first, again")}});
    }
};

// A node command that needs a started device and grab mode; answers with its engine's index.
class NodeData : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    NodeData(EngineNodeAccess* nodes, QObject* parent = nullptr, HTWSCommandCategory* category = nullptr)
        : BaseDeredoCoreNodeCommand(nodes, RequiresStartedDevice | RequiresGrabMode, parent, category)
    {
    }
    bool processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result, QMap<QString, QString>&) override
    {
        result[QStringLiteral("engine")] = core->index;
        result[QStringLiteral("data")] = channelWiseToJson({{1.239f, -1.239f}, {2.5f}});
        return true;
    }
    QMap<QString, QString> getReturnsDescriptions() const override
    {
        return createArgs({{QStringLiteral("engine"), QStringLiteral("the engine's index")}});
    }
};

// Executable, but not listed.
class SecretThing : public DataServerCommand
{
    Q_OBJECT
public:
    using DataServerCommand::DataServerCommand;
    bool isSecret() const override { return true; }
    bool processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&) override
    {
        result[QStringLiteral("secret")] = true;
        return true;
    }
};

// Answers with "size" bytes of padding: lets a test fill a client's send queue.
class BigAnswer : public DataServerCommand
{
    Q_OBJECT
public:
    using DataServerCommand::DataServerCommand;
    bool processCommand(Referrer, QJsonObject& result, QMap<QString, QString>& args) override
    {
        result[QStringLiteral("padding")] =
            QString(args.value(QStringLiteral("size")).toInt(), QLatin1Char('x'));
        return true;
    }
};

// Channel-wise samples the way the data commands answer (written as text for compact HTTP answers):
// a few thousand ordinary values and the edge cases of their formatting.
class SampleArrays : public DataServerCommand
{
    Q_OBJECT
public:
    using DataServerCommand::DataServerCommand;
    static QVector<QVector<float>> samples()
    {
        QVector<QVector<float>> channels(3);
        for (int i = 0; i < 2500; ++i) {
            channels[0].append(float(i) * 0.37f - 400.0f);
            channels[1].append(float(i % 97) / 7.0f);
        }
        channels[2] = {0.0f, -0.004f, 21474836.0f, -3.0e20f, std::numeric_limits<float>::quiet_NaN(), 1.0f};
        return channels;
    }
    bool processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&) override
    {
        result[QStringLiteral("next")] = 2500.0;
        JsonAnswerParts::put(result, QStringLiteral("data"), samples());
        return true;
    }
};

// Fails with an error.
class AlwaysFails : public DataServerCommand
{
    Q_OBJECT
public:
    using DataServerCommand::DataServerCommand;
    bool processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&) override
    {
        result[QStringLiteral("error")] = QStringLiteral("It failed");
        return false;
    }
};
