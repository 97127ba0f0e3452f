#pragma once

#include <QString>
#include <QtGlobal>

// Descriptive record of a rhythm used by the views; carries no behaviour of its own.
struct RhythmInfo
{
    qint64 first = 0;
    qint64 second = 0;
    QString name;
    float value = 10.0f;
};
