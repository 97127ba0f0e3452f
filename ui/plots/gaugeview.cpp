/*
 * Draws a 240-degree arc filled in proportion to the current percent, with the number in its
 * centre, and below it a line of recent values kept in a HistoryBuffer. drawBackground paints the
 * grey arc track and the history axes. drawContent paints the filled arc, the number and the
 * polyline. setValue adds only finite readings to the history and repaints the dial and history
 * areas.
 */
#include "ui/plots/gaugeview.h"

#include "ui/plots/plotscale.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// The dial sweeps 240 degrees, from lower left (0 %) to lower right (100 %).
constexpr int kStartAngle = 210 * 16;
// QPainter arc angles are in sixteenths of a degree, counter-clockwise when positive, so this
// negative span sweeps clockwise from 210 degrees.
constexpr int kSpan = -240 * 16;
} // namespace

GaugeView::GaugeView(const QString& title, const QColor& colour, int historyLength, QWidget* parent)
    : PlotWidget(parent), m_colour(colour), m_history(historyLength)
{
    setTitle(title);
    setPlotMargins(QMargins(30, 22, 8, 8));
    m_points.reserve(size_t(m_history.capacity()));
}

QRect GaugeView::dialRect() const
{
    const QRect plot = plotRect();
    // The dial is a square as wide as the plot allows, but no taller than 3/5 of the plot height
    // and at least 10 px. For example, a 300×200 plot gives 120.
    const int side = std::max(10, std::min(plot.width(), plot.height() * 3 / 5));
    return QRect(plot.center().x() - side / 2, plot.top(), side, side);
}

QRect GaugeView::historyRect() const
{
    const QRect plot = plotRect();
    // The arc leaves the lower part of its square open, so the history area starts a fifth of the
    // dial's height above its bottom.
    const int top = dialRect().bottom() - dialRect().height() / 5;
    return QRect(plot.left(), top + 4, plot.width(), std::max(10, plot.bottom() - top - 4));
}

void GaugeView::setValue(double percent)
{
    m_hasValue = std::isfinite(percent);
    // A non-finite value clears the reading and adds nothing to the history. A value of 120 is
    // stored and drawn as 100.
    m_value = m_hasValue ? std::clamp(percent, 0.0, 100.0) : 0.0;
    if (m_hasValue)
        m_history.append(m_value);
    // Repaints the dial widened by 4 px, together with the history area.
    markChanged(dialRect().adjusted(-4, -4, 4, 4) | historyRect());
}

void GaugeView::clear()
{
    m_history.clear();
    m_hasValue = false;
    markAllChanged();
}

void GaugeView::drawBackground(QPainter& p, const QRect& plot)
{
    Q_UNUSED(plot)
    p.setRenderHint(QPainter::Antialiasing, true);
    // Inset by 8 px so the 10 px pen stays inside the dial square.
    const QRect dial = dialRect().adjusted(8, 8, -8, -8);
    p.setPen(QPen(QColor(0xe6e6e6), 10, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(dial, kStartAngle, kSpan);
    const QRect h = historyRect();
    drawAxes(p, h, PlotScale(), PlotScale(0, 100, h.bottom(), h.top()), 0, 2);
}

void GaugeView::drawContent(QPainter& p, const QRect& plot)
{
    Q_UNUSED(plot)
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRect dial = dialRect().adjusted(8, 8, -8, -8);
    if (m_hasValue) {
        p.setPen(QPen(m_colour, 10, Qt::SolidLine, Qt::FlatCap));
        // For example, 50 % sweeps half the span, -120 × 16 = -1920.
        p.drawArc(dial, kStartAngle, int(kSpan * m_value / 100.0));
    }
    QFont font = p.font();
    // The number scales with the dial, at a quarter of its height and at least 12 px.
    font.setPixelSize(std::max(12, dial.height() / 4));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x333333));
    p.drawText(dial, Qt::AlignCenter, m_hasValue ? QString::number(m_value, 'f', 0) : QStringLiteral("–"));

    const QRect h = historyRect();
    const int capacity = m_history.capacity();
    const PlotScale x(0, std::max(1, capacity - 1), h.left(), h.right());
    const PlotScale y(0, 100, h.bottom(), h.top());
    m_points.clear();
    // The newest value sits at the right edge. With capacity 300 and 10 values, the points take x
    // slots 290 to 299, so a short history grows in from the right.
    const int offset = capacity - m_history.size();
    for (int i = 0; i < m_history.size(); ++i)
        m_points.emplace_back(x.map(offset + i), y.mapClamped(m_history.at(i)));
    // A polyline needs at least two points.
    if (m_points.size() > 1) {
        p.setPen(QPen(m_colour, 1.5));
        p.drawPolyline(m_points.data(), int(m_points.size()));
    }
}
