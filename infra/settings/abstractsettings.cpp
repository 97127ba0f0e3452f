/*
 * Defines the out-of-line constructor and destructor of the abstract settings interface.
 */
#include "infra/settings/abstractsettings.h"

AbstractSettings::AbstractSettings(QObject* parent) : QObject(parent) {}

AbstractSettings::~AbstractSettings() = default;
