#pragma once

#include "ui/plots/plotwidget.h"

#include <QVector>

// The share of each standard rhythm as bars in the rhythms' colours, in percent. Shares come in
// the order of DeredoCommon::StandardRhythms() (alpha, beta, gamma, delta, theta).
class RhythmBarsView : public PlotWidget
{
    Q_OBJECT
public:
    explicit RhythmBarsView(QWidget* parent = nullptr);
    QVector<double> shares() const { return m_shares; }
    QRectF barRect(int index) const;

public slots:
    // Fractions 0..1 (held inside that range; a missing or non-finite entry counts as 0).
    void setShares(const QVector<double>& shares);

protected:
    void drawBackground(QPainter& painter, const QRect& plot) override;
    void drawContent(QPainter& painter, const QRect& plot) override;

private:
    QVector<double> m_shares;
};
