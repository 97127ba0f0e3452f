#pragma once

#include "dataservercommand.h"

#include <QJsonArray>
#include <QVector>

class DeredoCore;

// A command that acts on one engine, chosen by the argument "node" (default 0). Before the
// command's own handler runs, the engine must exist and, as the flags ask, have a started device
// and be in data grab mode; the first failed check answers with its error.
class BaseDeredoCoreNodeCommand : public DataServerCommand
{
    Q_OBJECT
public:
    enum Flags : quint8 { RequiresStartedDevice = 0x01, RequiresGrabMode = 0x02 };

    BaseDeredoCoreNodeCommand(EngineNodeAccess* nodes, quint8 flags, QObject* parent = nullptr,
                              HTWSCommandCategory* category = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    bool processCommandWithBody(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args,
                                QByteArray& body) override;
    virtual bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                                    QMap<QString, QString>& args);
    // Requests with a body fail without an error unless a command takes bodies.
    virtual bool processNodeCommandWithBody(DeredoCore* core, Referrer referrer, QJsonObject& result,
                                            QMap<QString, QString>& args, QByteArray& body);

    bool requiresStartedDevice() const { return m_requiresStartedDevice; }
    bool requiresGrabMode() const { return m_requiresGrabMode; }

    // The "node" argument as a decimal integer; absent or not a number: 0.
    static int nodeIndex(const QMap<QString, QString>& args);
    // The answer of a command that needs data grab mode on an engine that is not in it.
    static QString grabModeMessage();
    // Channel-wise samples as one JSON array per channel, each sample cut (not rounded) to two
    // decimals in single precision, the way clients have always received them.
    static QJsonArray channelWiseToJson(const QVector<QVector<float>>& channelWise);

protected:
    // The engine the arguments address, after the checks; null (with "error" set) when one fails.
    DeredoCore* checkNode(QMap<QString, QString>& args, QJsonObject& result) const;

private:
    bool m_requiresStartedDevice;
    bool m_requiresGrabMode;
};
