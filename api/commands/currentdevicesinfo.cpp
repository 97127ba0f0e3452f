/*
 * Gathers the device description of every engine into one array. Each index from 0 to
 * engineCount() - 1 is tried.
 */
#include "currentdevicesinfo.h"

#include "currentdeviceinfo.h"

#include "api/talvimarkmodelaccess.h"

#include <QJsonArray>

CurrentDevicesInfo::CurrentDevicesInfo(TalvimarkModelAccess* model, QObject* parent,
                                       HTWSCommandCategory* category)
    : DataServerCommand(parent, category, model), m_model(model)
{
}

bool CurrentDevicesInfo::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    QJsonArray devices;
    for (int i = 0; i < m_model->engineCount(); ++i) {
        const DeredoCore* core = m_model->engine(i);
        // A null engine is skipped, so the array can be shorter than engineCount and the node
        // field tells which engine each entry describes.
        if (!core)
            continue;
        // node is set first; describe then adds its keys to the same object.
        QJsonObject device{{QStringLiteral("node"), i}};
        CurrentDeviceInfo::describe(core, device);
        devices.append(device);
    }
    result[QStringLiteral("devices")] = devices;
    // The list is complete whether or not devices run, so the command reports success.
    return true;
}

QString CurrentDevicesInfo::getDescription() const
{
    return tr("Information about all current devices, e.g. current sampling rate (frequency), channel names "
              "and signal quality");
}

QMap<QString, QString> CurrentDevicesInfo::getReturnsDescriptions() const
{
    return createArgs({
        {QStringLiteral("devices"), tr("is the application currently searching for devices")},
    });
}
