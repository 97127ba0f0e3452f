/*
 * Returns the metadata of every setting: always the application's settings, and the virtual
 * devices' settings when the model has them.
 */
#include "getallsettings.h"

#include "api/talvimarkmodelaccess.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"

GetAllSettings::GetAllSettings(TalvimarkModelAccess* model, QObject* parent) : ControlCommand(model, parent)
{
}

bool GetAllSettings::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    result[QStringLiteral("settings")] = model()->settings()->getAllCapabilitiesJson();
    // When the model has no virtual-device settings, the "virtualDeviceSettings" key is left out
    // of the answer rather than set to null.
    if (VirtualDevicesSettings* virtualDevices = model()->virtualDeviceSettings())
        result[QStringLiteral("virtualDeviceSettings")] = virtualDevices->getAllCapabilitiesJson();
    return true;
}

QString GetAllSettings::getDescription() const
{
    return tr("Get all the settings");
}

// These return descriptions name both keys, even though the second one can be absent.
QMap<QString, QString> GetAllSettings::getReturnsDescriptions() const
{
    return createArgs({{QStringLiteral("settings"), tr("Application settings")},
                       {QStringLiteral("virtualDeviceSettings"), tr("Virtual device settings")}});
}
