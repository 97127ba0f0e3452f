/*
 * Picks one found device through DeviceSelector and posts its start, with an optional channel
 * count, to the engine's thread. The base class is given 0 as its requirement flags, so a device
 * need not already be running.
 */
#include "startdevice.h"

#include "deviceselector.h"
#include "enginetask.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

StartDevice::StartDevice(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, 0, parent, category)
{
}

bool StartDevice::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                     QMap<QString, QString>& args)
{
    DeviceInfo info;
    // NegativeSelectsFirst is passed as the selection mode. When select fails, false is returned
    // and nothing is posted.
    if (!DeviceSelector::select(core, args, DeviceSelector::NegativeSelectsFirst, result, info))
        return false;
    // A non-numeric "channels" also becomes 0, because toInt returns 0 on failure. The 0 is passed
    // to startDevice unchanged.
    const int channels = args.value(QStringLiteral("channels")).toInt(); // absent: 0
    // info and channels are copied into the lambda so they outlive this call. The empty braces
    // pass a value-initialised second argument.
    EngineTask::post(core, [info, channels](DeredoCore* engine) { engine->startDevice(info, {}, channels); });
    return true;
}

QString StartDevice::getDescription() const
{
    return tr("Starts device by serial number (use 'startDevice?SN=XXXX') or by index from 'listdevices' "
              "command (use 'startDevice?index=X')");
}

QMap<QString, QString> StartDevice::getArgumentDescriptions() const
{
    return createArgs({
        {QStringLiteral("SN"), tr("Serial number of Talvimark device")},
        {QStringLiteral("index"), tr("Index of Talvimark device (from 'listDevices' command)")},
        {QStringLiteral("channels"),
         tr("[Optional] Number of channels (less channels - higher data frequency)")},
    });
}
