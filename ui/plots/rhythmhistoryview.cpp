/*
 * Keeps one history buffer of percent values per standard rhythm and draws each buffer as a
 * coloured line, with the newest frame at the right. appendShares() adds one value to every buffer
 * per call, so the buffers stay the same length and frameCount() can read the first one. The
 * background holds the 0..100 axis and a colour legend. Each append repaints the whole plot area
 * because every line shifts.
 */
#include "ui/plots/rhythmhistoryview.h"

#include "dsp/analysis/deredocommon.h"
#include "ui/plots/plotscale.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

RhythmHistoryView::RhythmHistoryView(int frames, QWidget* parent) : PlotWidget(parent)
{
    setTitle(tr("Rhythms over time"));
    m_history.assign(size_t(DeredoCommon::StandardRhythms().size()), HistoryBuffer(frames));
    // Reserved once so that drawContent() can refill the point list without reallocating.
    m_points.reserve(size_t(std::max(1, frames)));
}

int RhythmHistoryView::frameCount() const
{
    return m_history.empty() ? 0 : m_history.front().size();
}

double RhythmHistoryView::shareAt(int rhythm, int frame) const
{
    if (rhythm < 0 || size_t(rhythm) >= m_history.size() || frame < 0 ||
        frame >= m_history[size_t(rhythm)].size())
        return 0.0;
    return m_history[size_t(rhythm)].at(frame);
}

void RhythmHistoryView::appendShares(const QVector<double>& shares)
{
    for (size_t r = 0; r < m_history.size(); ++r) {
        // A missing or non-finite share is stored as 0.
        const double v = int(r) < shares.size() && std::isfinite(shares.at(int(r))) ? shares.at(int(r)) : 0.0;
        m_history[r].append(std::clamp(v, 0.0, 1.0) * 100.0);
    }
    // Everything moves one frame to the left.
    markChanged(plotRect());
}

void RhythmHistoryView::clear()
{
    for (HistoryBuffer& h : m_history)
        h.clear();
    markAllChanged();
}

void RhythmHistoryView::drawBackground(QPainter& p, const QRect& plot)
{
    drawAxes(p, plot, PlotScale(), PlotScale(0, 100, plot.bottom(), plot.top()), 0, 4, QString(),
             QStringLiteral("%"));
    // Legend along the top margin.
    const QList<RhythmRef>& rhythms = DeredoCommon::StandardRhythms();
    int x = plot.right();
    // Laid out from the right end backwards, so the last rhythm sits at the plot's right edge;
    // each entry is a 10 px swatch plus its symbol, 18 px wider than the text.
    for (int i = int(rhythms.size()) - 1; i >= 0; --i) {
        const QString name = rhythms.at(i).symbol;
        const int w = p.fontMetrics().horizontalAdvance(name) + 18;
        x -= w;
        p.fillRect(QRect(x, 6, 10, 10), rhythms.at(i).color);
        p.setPen(QColor(0x333333));
        p.drawText(QRect(x + 12, 2, w - 12, 18), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
}

void RhythmHistoryView::drawContent(QPainter& p, const QRect& plot)
{
    const QList<RhythmRef>& rhythms = DeredoCommon::StandardRhythms();
    if (m_history.empty())
        return;
    const int capacity = m_history.front().capacity();
    // max(1, ...) keeps the x range non-empty when a buffer's capacity is one frame or none.
    const PlotScale x(0, std::max(1, capacity - 1), plot.left(), plot.right());
    const PlotScale y(0, 100, plot.bottom(), plot.top());
    p.setRenderHint(QPainter::Antialiasing, true);
    for (size_t r = 0; r < m_history.size(); ++r) {
        const HistoryBuffer& h = m_history[r];
        m_points.clear();
        // With capacity 300 and 120 stored frames, offset 180 places index 0 at x 180 and index
        // 119 at x 299, the right end of the scale.
        const int offset = capacity - h.size(); // newest at the right edge
        for (int i = 0; i < h.size(); ++i)
            m_points.emplace_back(x.map(offset + i), y.mapClamped(h.at(i)));
        // A polyline needs at least two points.
        if (m_points.size() < 2)
            continue;
        p.setPen(QPen(rhythms.at(int(r)).color, 1.5));
        p.drawPolyline(m_points.data(), int(m_points.size()));
    }
}
