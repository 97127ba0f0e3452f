#pragma once

#include "api/enginenodeaccess.h"

#include <QString>

class Portal;
class TalvimarkSettings;
class UserManager;
class VirtualDevicesSettings;

// What the command server needs of the application model beyond its engines. The model
// implements it; the server and its commands see nothing else of the application, so they can be
// tested over engines of their own without the window or the start-up.
//
// Threads: called from HTTP connection threads and the server's thread at once. The getters read
// values fixed after start-up (folders, ports, the settings objects, which are safe to use from
// any thread); the operations post their work to the thread that owns it.
class TalvimarkModelAccess : public EngineNodeAccess
{
public:
    ~TalvimarkModelAccess() override = default;

    virtual TalvimarkSettings* settings() const = 0;
    // Null when the application has no virtual-device settings.
    virtual VirtualDevicesSettings* virtualDeviceSettings() const = 0;
    // Where records are written and listed, with a trailing "/".
    virtual QString recordsFolder() const = 0;
    // The HTTP port the server listens on.
    virtual int apiPort() const = 0;

    // Starts a device search on the engine at index, in that engine's thread (ignored for an
    // index outside the list).
    virtual void startDeviceSearch(int index) = 0;

    virtual QString favoriteDevice() const = 0;
    virtual void setFavoriteDevice(const QString& deviceName) = 0;

    // The mental-state controller of the engine at index; null for an index outside the list.
    virtual Portal* portal(int index) const = 0;

    // The local user account (never null once the model is built).
    virtual UserManager* userManager() const = 0;
};
