#pragma once

// The page icons and the splash screen are compiled into this static library; nothing references
// their registration code, so the linker would drop it. The window calls ensureLoaded() first.
class WindowResources
{
public:
    static void ensureLoaded();
};
