#pragma once

#include "ui/plots/historybuffer.h"
#include "ui/plots/plotwidget.h"

#include <QColor>

#include <vector>

// A 0..100 % index (meditation, concentration) as a dial with its number, and its recent history
// as a line below the dial.
class GaugeView : public PlotWidget
{
    Q_OBJECT
public:
    explicit GaugeView(const QString& title, const QColor& colour, int historyLength = 300,
                       QWidget* parent = nullptr);
    double value() const { return m_value; }
    bool hasValue() const { return m_hasValue; }
    const HistoryBuffer& history() const { return m_history; }
    QRect dialRect() const;
    QRect historyRect() const;

public slots:
    // Percent; held inside 0..100. A non-finite value means "no reading": shown as "–".
    void setValue(double percent);
    void clear();

protected:
    void drawBackground(QPainter& painter, const QRect& plot) override;
    void drawContent(QPainter& painter, const QRect& plot) override;

private:
    QColor m_colour;
    double m_value = 0;
    bool m_hasValue = false;
    HistoryBuffer m_history;
    std::vector<QPointF> m_points;
};
