/*
 * Asks the engine to continue its record without waiting for an answer.
 */
#include "continuerecord.h"

#include "core/deredocore.h"

ContinueRecord::ContinueRecord(TalvimarkModelAccess* model, QObject* parent)
    : ControlNodeCommand(model, RequiresStartedDevice, parent)
{
}

bool ContinueRecord::processNodeCommand(DeredoCore* core, Referrer, QJsonObject&, QMap<QString, QString>&)
{
    // With AutoConnection, the call runs at once if the caller is already on core's thread;
    // otherwise it is queued.
    QMetaObject::invokeMethod(
        core, [core] { core->continueRecord(QStringLiteral("PAUSED")); }, Qt::AutoConnection);
    return true;
}
