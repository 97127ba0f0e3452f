#pragma once

#include <QColor>
#include <QString>

// Display description of one montage channel; the montage fills only the name.
struct ChannelData
{
    QString name;
    QColor color;
    QString text;
};
