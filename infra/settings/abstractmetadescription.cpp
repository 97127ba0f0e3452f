/*
 * Defines the out-of-line constructor and destructor of the abstract value description.
 */
#include "infra/settings/abstractmetadescription.h"

AbstractMetaDescription::AbstractMetaDescription(QObject* parent) : QObject(parent) {}

AbstractMetaDescription::~AbstractMetaDescription() = default;
