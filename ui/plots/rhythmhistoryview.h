#pragma once

#include "ui/plots/historybuffer.h"
#include "ui/plots/plotwidget.h"

#include <QVector>

#include <vector>

// The rhythm shares over time: one line per standard rhythm (order of
// DeredoCommon::StandardRhythms()), the newest frame at the right edge.
class RhythmHistoryView : public PlotWidget
{
    Q_OBJECT
public:
    explicit RhythmHistoryView(int frames = 300, QWidget* parent = nullptr);
    int frameCount() const;
    double shareAt(int rhythm, int frame) const;

public slots:
    // Fractions 0..1, one per rhythm.
    void appendShares(const QVector<double>& shares);
    void clear();

protected:
    void drawBackground(QPainter& painter, const QRect& plot) override;
    void drawContent(QPainter& painter, const QRect& plot) override;

private:
    std::vector<HistoryBuffer> m_history;
    std::vector<QPointF> m_points;
};
