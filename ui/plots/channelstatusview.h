#pragma once

#include "ui/plots/plotwidget.h"

#include <QStringList>
#include <QVector>

// Signal quality per channel (0..100 %, red to green bars) and the device's battery level.
class ChannelStatusView : public PlotWidget
{
    Q_OBJECT
public:
    explicit ChannelStatusView(QWidget* parent = nullptr);
    QVector<double> quality() const { return m_quality; }
    int battery() const { return m_battery; }
    QRect rowRect(int channel) const;
    QRect batteryRect() const;
    // Red below 40 %, amber below 70 %, green above.
    static QColor qualityColour(double percent);

public slots:
    void setChannels(const QStringList& names);
    // One value per channel, percent; missing or non-finite values show as unknown.
    void setQuality(const QVector<double>& percent);
    // Percent, or a negative value when the device reports none.
    void setBattery(int percent);

protected:
    void drawContent(QPainter& painter, const QRect& plot) override;

private:
    QStringList m_channels;
    QVector<double> m_quality;
    int m_battery = -1;
};
