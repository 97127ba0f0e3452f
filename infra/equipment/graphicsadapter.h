#pragma once

#include <QString>

// One graphics adapter as the equipment check sees it. Memory sizes are in megabytes, -1 where the
// kernel does not report them (only some drivers do).
struct GraphicsAdapter
{
    QString description;
    qint64 dedicatedMb = -1;
    qint64 sharedMb = -1;
};
