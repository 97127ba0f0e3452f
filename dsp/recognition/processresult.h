#pragma once

#include <QMetaType>
#include <QVariantMap>

// One result of the recognition processor: the recognised state (its number, 0 when none) and
// its position in the state list (-1 when none), the time of the block it was decided on
// (milliseconds since the epoch) and named values ("rate_0", ... after a validation).
struct ProcessResult
{
    int state = 0;
    int stateIndex = -1;
    qint64 timeMs = 0;
    QVariantMap values;
};
Q_DECLARE_METATYPE(ProcessResult)
