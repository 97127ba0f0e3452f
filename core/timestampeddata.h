#pragma once

#include <QMetaType>
#include <QVector>

// One spectrum frame of every channel with the time it was completed (ms since the epoch).
struct TimestampedData
{
    TimestampedData() = default;
    TimestampedData(qint64 time, const QVector<QVector<float>>& data) : time(time), data(data) {}

    qint64 time = 0;
    QVector<QVector<float>> data;
};

Q_DECLARE_METATYPE(TimestampedData)
