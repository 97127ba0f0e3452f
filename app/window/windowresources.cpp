#include "app/window/windowresources.h"

#include "ui/uiresources.h"

#include <QtGlobal>

static void loadWindowResources()
{
    Q_INIT_RESOURCE(window);
}

void WindowResources::ensureLoaded()
{
    // A function-local static runs the registration exactly once, even with several windows.
    static const bool loaded = [] {
        loadWindowResources();
        return true;
    }();
    Q_UNUSED(loaded)
    UiResources::ensureLoaded();
}
