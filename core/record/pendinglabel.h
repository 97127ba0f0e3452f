#pragma once

#include <QString>
#include <QtGlobal>

// A log item offered while no record ran; the next record takes it in when it starts soon after.
struct PendingLabel
{
    qint64 time = 0; // ms since the epoch
    QString text;
    QString key;      // left empty
    int duration = 0; // ms
    bool writeToEdf = false;
};
