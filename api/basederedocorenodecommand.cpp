/*
 * Every request for an engine-addressed command goes through checkNode first. It checks that the
 * engine exists, then that its device is started, then that it is in grab mode, and stops at the
 * first failure with that failure's error. Only then is the engine handed to the node-level
 * virtual for plain or body requests. Both node-level defaults return false and set no error, so a
 * subclass overrides only the variant it accepts. The file also holds the shared helpers for
 * sample formatting and the grab-mode text.
 */
#include "basederedocorenodecommand.h"

#include "enginenodeaccess.h"

#include <cmath>

BaseDeredoCoreNodeCommand::BaseDeredoCoreNodeCommand(EngineNodeAccess* nodes, quint8 flags, QObject* parent,
                                                     HTWSCommandCategory* category)
    : DataServerCommand(parent, category, nodes),
      m_requiresStartedDevice((flags & RequiresStartedDevice) != 0),
      m_requiresGrabMode((flags & RequiresGrabMode) != 0)
{
}

int BaseDeredoCoreNodeCommand::nodeIndex(const QMap<QString, QString>& args)
{
    const auto it = args.constFind(QStringLiteral("node"));
    return it == args.constEnd() ? 0 : it.value().toInt(); // not a number: 0
}

DeredoCore* BaseDeredoCoreNodeCommand::checkNode(QMap<QString, QString>& args, QJsonObject& result) const
{
    // A missing node accessor gives the same "does not exist" error as an unknown index.
    DeredoCore* core = nodes() ? nodes()->engine(nodeIndex(args)) : nullptr;
    if (!core) {
        result[QStringLiteral("error")] = QStringLiteral("This node index does not exist");
        return nullptr;
    }
    if (m_requiresStartedDevice && !nodes()->isDeviceStarted(core)) {
        result[QStringLiteral("error")] = QStringLiteral("Device is not connected");
        return nullptr;
    }
    if (m_requiresGrabMode && !nodes()->isDataGrabMode(core)) {
        result[QStringLiteral("error")] = grabModeMessage();
        return nullptr;
    }
    return core;
}

bool BaseDeredoCoreNodeCommand::processCommand(Referrer referrer, QJsonObject& result,
                                               QMap<QString, QString>& args)
{
    DeredoCore* core = checkNode(args, result);
    // The && short-circuits, so the subclass handler never receives a null engine.
    return core && processNodeCommand(core, referrer, result, args);
}

bool BaseDeredoCoreNodeCommand::processCommandWithBody(Referrer referrer, QJsonObject& result,
                                                       QMap<QString, QString>& args, QByteArray& body)
{
    DeredoCore* core = checkNode(args, result);
    return core && processNodeCommandWithBody(core, referrer, result, args, body);
}

bool BaseDeredoCoreNodeCommand::processNodeCommand(DeredoCore*, Referrer, QJsonObject&,
                                                   QMap<QString, QString>&)
{
    return false;
}

bool BaseDeredoCoreNodeCommand::processNodeCommandWithBody(DeredoCore*, Referrer, QJsonObject&,
                                                           QMap<QString, QString>&, QByteArray&)
{
    return false;
}

QJsonArray BaseDeredoCoreNodeCommand::channelWiseToJson(const QVector<QVector<float>>& channelWise)
{
    QJsonArray channels;
    for (const QVector<float>& channel : channelWise) {
        QJsonArray samples;
        for (const float sample : channel) {
            // The cut to two decimals works by scaling: 1.239f becomes about 123.9, the int cast
            // gives 123, and 123 / 100.0 gives 1.23. For -1.239 the result is -1.23, because the
            // cast cuts toward zero.
            const float scaled = sample * 100.0f;
            if (!std::isfinite(scaled)) {
                samples.append(QJsonValue()); // JSON has no NaN or infinity: null
            } else if (scaled > -2147483648.0f && scaled < 2147483648.0f) {
                // The division happens in double, so the two-decimal value is not rounded back to
                // float precision.
                samples.append(static_cast<qint32>(scaled) / 100.0);
            } else {
                // Beyond the 32-bit range the integer conversion would be undefined; the same
                // cut toward zero in double precision keeps the value.
                samples.append(std::trunc(static_cast<double>(sample) * 100.0) / 100.0);
            }
        }
        // Channels keep their input order, and an empty channel becomes an empty array.
        channels.append(samples);
    }
    return channels;
}

QString BaseDeredoCoreNodeCommand::grabModeMessage()
{
    return QStringLiteral("For general optimisation this data is available in data grab mode only. "
                          "Use command 'enableDataGrabMode' to start grabbing data history");
}
