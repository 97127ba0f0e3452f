#pragma once

#include <QList>
#include <QString>

class DeredoCore;
class Portal;
class TalvimarkSettings;
class VirtualDevicesSettings;

// What the window needs of the application: the settings, the engines of the device slots and
// their mental-state controllers, and where the local server listens. The model fills it in; tests
// build one over engines of their own.
struct WindowContext
{
    TalvimarkSettings* settings = nullptr;
    VirtualDevicesSettings* virtualDevices = nullptr; // null: no generator panel
    QList<DeredoCore*> engines;                       // slot order; the first is the main slot
    QList<Portal*> portals;                           // one per engine, or empty
    int apiPort = 2336;
    // Embed the web pages (Records, Play) in a web view. Off, the pages show the address they
    // would load, so that widget tests need no browser engine.
    bool embedWebPages = true;
};
