/*
 * Draws one bar per standard rhythm, its height the rhythm's share in percent on a fixed 0..100
 * scale. setShares() turns fractions into clamped percent, and barRect() derives each bar's
 * geometry from the stored share, so drawing and repaint regions come from the same numbers. Only
 * bars whose value changed are repainted.
 */
#include "ui/plots/rhythmbarsview.h"

#include "dsp/analysis/deredocommon.h"
#include "ui/plots/plotscale.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// 0.374 gives 37.4, 1.2 gives 100, and NaN or infinity gives 0.
double asPercent(double fraction)
{
    return std::isfinite(fraction) ? std::clamp(fraction * 100.0, 0.0, 100.0) : 0.0;
}

} // namespace

RhythmBarsView::RhythmBarsView(QWidget* parent) : PlotWidget(parent)
{
    setTitle(tr("Rhythms"));
    setPlotMargins(QMargins(40, 22, 10, 22));
    // Starts at zero for every rhythm so that barRect() has a value for each index.
    m_shares = QVector<double>(DeredoCommon::StandardRhythms().size(), 0.0);
}

QRectF RhythmBarsView::barRect(int index) const
{
    const QRect plot = plotRect();
    const int n = DeredoCommon::StandardRhythms().size();
    // Each rhythm gets an equal slot and its bar takes the middle 70%; with a 300 px plot and five
    // rhythms a slot is 60 px, so bar 2 starts 129 px from the left and is 42 px wide.
    const double slot = double(plot.width()) / std::max(1, n);
    const PlotScale y(0, 100, plot.bottom(), plot.top());
    const double v = index < m_shares.size() ? m_shares.at(index) : 0.0;
    const double top = y.mapClamped(v);
    return QRectF(plot.left() + index * slot + slot * 0.15, top, slot * 0.7, plot.bottom() - top);
}

void RhythmBarsView::setShares(const QVector<double>& shares)
{
    const int n = DeredoCommon::StandardRhythms().size();
    QRectF changed;
    for (int i = 0; i < n; ++i) {
        const double v = i < shares.size() ? asPercent(shares.at(i)) : 0.0;
        if (v != m_shares.at(i)) {
            // The bar's rectangles before and after the change are both added, so a shrinking bar
            // also clears its old top.
            changed |= barRect(i);
            m_shares[i] = v;
            changed |= barRect(i);
        }
    }
    if (!changed.isEmpty())
        markChanged(changed.toAlignedRect().adjusted(-2, -16, 2, 2));
}

void RhythmBarsView::drawBackground(QPainter& p, const QRect& plot)
{
    const PlotScale y(0, 100, plot.bottom(), plot.top());
    drawAxes(p, plot, PlotScale(), y, 0, 4, QString(), QStringLiteral("%"));
    const QList<RhythmRef>& rhythms = DeredoCommon::StandardRhythms();
    const double slot = double(plot.width()) / std::max(1, int(rhythms.size()));
    p.setPen(QColor(0x333333));
    for (int i = 0; i < rhythms.size(); ++i)
        p.drawText(QRectF(plot.left() + i * slot, plot.bottom() + 2, slot, 18), Qt::AlignCenter,
                   rhythms.at(i).symbol + QLatin1Char(' ') + rhythms.at(i).name);
}

void RhythmBarsView::drawContent(QPainter& p, const QRect& plot)
{
    Q_UNUSED(plot)
    const QList<RhythmRef>& rhythms = DeredoCommon::StandardRhythms();
    p.setPen(QColor(0x333333));
    for (int i = 0; i < rhythms.size() && i < m_shares.size(); ++i) {
        const QRectF bar = barRect(i);
        p.fillRect(bar, rhythms.at(i).color);
        p.drawText(QRectF(bar.left() - 10, bar.top() - 16, bar.width() + 20, 14), Qt::AlignCenter,
                   QString::number(m_shares.at(i), 'f', 0) + QLatin1Char('%'));
    }
}
