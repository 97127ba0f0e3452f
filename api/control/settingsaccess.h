#pragma once

#include <QString>

class NTSettings;
class TalvimarkModelAccess;

// Which settings the settings commands reach, and which of their values stay private: secrets of
// the account and of the server (hashes, passwords, tokens) are neither read nor written through
// the API, whatever their key's case.
class SettingsAccess
{
public:
    static bool isPrivate(const QString& key);
    // The application settings, or the virtual-device settings for type "virtualdevices".
    static NTSettings* target(TalvimarkModelAccess* model, const QString& type);
};
