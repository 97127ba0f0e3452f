/*
 * Chooses the settings store for a command and marks keys private by a case-insensitive substring
 * match, so "ServerTokenExpiry" is private too.
 */
#include "settingsaccess.h"

#include "api/talvimarkmodelaccess.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"

bool SettingsAccess::isPrivate(const QString& key)
{
    const QString k = key.toLower();
    return k.contains(QLatin1String("hash")) || k.contains(QLatin1String("password")) ||
           k.contains(QLatin1String("token"));
}

NTSettings* SettingsAccess::target(TalvimarkModelAccess* model, const QString& type)
{
    // The type match is case-sensitive, and any other type, empty included, gives the application
    // settings.
    if (type == QLatin1String("virtualdevices"))
        return model->virtualDeviceSettings();
    return model->settings();
}
