#pragma once

#include "infra/settings/ntsettings.h"

// The settings of the mental-state recognition. Its keys arrive with the recognition itself;
// until then it is an empty store that already loads, saves and describes like the others.
class MentalStateSettings : public NTSettings
{
    Q_OBJECT
public:
    explicit MentalStateSettings(const QString& filePath = QString(), QObject* parent = nullptr);
    ~MentalStateSettings() override;
};
