/*
 * Queues a pause onto the engine's thread and returns true at once, without waiting for or
 * checking the result.
 */
#include "pauserecord.h"

#include "core/deredocore.h"

PauseRecord::PauseRecord(TalvimarkModelAccess* model, QObject* parent)
    : ControlNodeCommand(model, RequiresStartedDevice, parent)
{
}

bool PauseRecord::processNodeCommand(DeredoCore* core, Referrer, QJsonObject&, QMap<QString, QString>&)
{
    QMetaObject::invokeMethod(
        core, [core] { core->pauseRecord(); }, Qt::AutoConnection);
    return true;
}
