#pragma once

#include "ui/plots/historybuffer.h"
#include "ui/plots/plotwidget.h"

#include <vector>

// The link to the device: the measured sample rate against the nominal one, packets received
// and lost (with the loss in percent), and the rate's recent history.
class LinkStatsView : public PlotWidget
{
    Q_OBJECT
public:
    explicit LinkStatsView(QWidget* parent = nullptr);
    double lossPercent() const;
    QString summaryText() const;

public slots:
    void setRate(double measuredHz, double nominalHz);
    void setPackets(qint64 received, qint64 lost);

protected:
    void drawContent(QPainter& painter, const QRect& plot) override;

private:
    QRect textRect() const;
    QRect historyRect() const;
    double m_rate = 0;
    double m_nominal = 0;
    qint64 m_received = 0;
    qint64 m_lost = 0;
    HistoryBuffer m_history{120};
    std::vector<QPointF> m_points;
};
