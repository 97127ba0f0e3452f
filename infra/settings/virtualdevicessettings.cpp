/*
 * Builds the virtual devices' settings as an XML-format NTSettings store, with a defaulted
 * destructor.
 */
#include "infra/settings/virtualdevicessettings.h"

VirtualDevicesSettings::VirtualDevicesSettings(const QString& filePath, QObject* parent)
    : NTSettings(filePath, true, parent, NTSettingsFormat::XML)
{
}

VirtualDevicesSettings::~VirtualDevicesSettings() = default;
