#include "ui/uiresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace; "ui" names the file ui.qrc.
static int loadUiResources()
{
    Q_INIT_RESOURCE(ui);
    return 0;
}

void UiResources::ensureLoaded()
{
    // Thread-safe once: a function-local static.
    static const int loaded = loadUiResources();
    Q_UNUSED(loaded)
}
