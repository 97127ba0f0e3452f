/*
 * Constructs the mental-state settings as an XML-backed NTSettings on the given path.
 */
#include "infra/settings/mentalstatesettings.h"

MentalStateSettings::MentalStateSettings(const QString& filePath, QObject* parent)
    : NTSettings(filePath, true, parent, NTSettingsFormat::XML)
{
}

MentalStateSettings::~MentalStateSettings() = default;
