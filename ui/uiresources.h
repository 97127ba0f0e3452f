#pragma once

// The icons the editors and the trace view use live in a resource file compiled into this static
// library; nothing references its registration code, so the linker would drop it. Widgets that
// show those icons call ensureLoaded() first.
class UiResources
{
public:
    static void ensureLoaded();
};
