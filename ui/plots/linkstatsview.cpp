/*
 * Shows the measured sample rate against the nominal rate, the packet counts and the loss as one
 * line of text, and below it a 120-entry history of the measured rate with a dashed line at the
 * nominal rate. setRate appends one history sample per call and repaints the whole plot.
 * setPackets repaints only the text line.
 */
#include "ui/plots/linkstatsview.h"

#include "ui/plots/plotscale.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

LinkStatsView::LinkStatsView(QWidget* parent) : PlotWidget(parent)
{
    setTitle(tr("Link"));
    setPlotMargins(QMargins(8, 22, 8, 8));
    m_points.reserve(size_t(m_history.capacity()));
}

double LinkStatsView::lossPercent() const
{
    const qint64 total = m_received + m_lost;
    // For example, 990 received and 10 lost give 1.00 %. With no packets yet it returns 0 instead
    // of dividing by zero.
    return total > 0 ? 100.0 * double(m_lost) / double(total) : 0.0;
}

QString LinkStatsView::summaryText() const
{
    return tr("%1 of %2 Hz, %3 packets lost of %4 (%5 %)")
        .arg(m_rate, 0, 'f', 1)
        .arg(m_nominal, 0, 'f', 0)
        .arg(m_lost)
        .arg(m_received + m_lost)
        .arg(lossPercent(), 0, 'f', 2);
}

QRect LinkStatsView::textRect() const
{
    const QRect plot = plotRect();
    return QRect(plot.left(), plot.top(), plot.width(), 18);
}

QRect LinkStatsView::historyRect() const
{
    const QRect plot = plotRect();
    // Placed 22 px below the plot top, under the 18 px text line with a 4 px gap.
    return QRect(plot.left(), plot.top() + 22, plot.width(), std::max(10, plot.height() - 22));
}

void LinkStatsView::setRate(double measuredHz, double nominalHz)
{
    // Non-finite or negative rates become 0, so the history and the scale stay finite.
    m_rate = std::isfinite(measuredHz) ? std::max(0.0, measuredHz) : 0.0;
    m_nominal = std::isfinite(nominalHz) ? std::max(0.0, nominalHz) : 0.0;
    // Every call adds a sample, even when the rate is unchanged, so the history advances once per
    // call.
    m_history.append(m_rate);
    markChanged(plotRect());
}

void LinkStatsView::setPackets(qint64 received, qint64 lost)
{
    m_received = std::max<qint64>(0, received);
    m_lost = std::max<qint64>(0, lost);
    markChanged(textRect());
}

void LinkStatsView::drawContent(QPainter& p, const QRect& plot)
{
    Q_UNUSED(plot)
    p.setPen(m_lost > 0 ? QColor(0xcc4444) : QColor(0x333333));
    p.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(summaryText(), Qt::ElideRight, textRect().width()));
    const QRect h = historyRect();
    // The top of the vertical range is the largest of 1.2 × nominal, 1, and 1.1 × the history
    // maximum. For example, nominal 250 with a peak of 280 gives max(300, 1, 308) = 308. The floor
    // of 1 keeps the span above zero when all values are 0.
    const double top = std::max({m_nominal * 1.2, 1.0, [this] {
                                     double m = 0;
                                     for (int i = 0; i < m_history.size(); ++i)
                                         m = std::max(m, m_history.at(i));
                                     return m * 1.1;
                                 }()});
    const PlotScale y(0, top, h.bottom(), h.top());
    const PlotScale x(0, m_history.capacity() - 1, h.left(), h.right());
    p.setPen(QColor(0xdddddd));
    p.drawRect(h.adjusted(0, 0, -1, -1));
    // The dashed reference line is drawn only when a nominal rate is known.
    if (m_nominal > 0) {
        p.setPen(QPen(QColor(0x999999), 1, Qt::DashLine));
        p.drawLine(QLineF(h.left(), y.map(m_nominal), h.right(), y.map(m_nominal)));
    }
    m_points.clear();
    // Shifts a history that is not yet full to the right, so the newest sample always sits at the
    // right edge.
    const int offset = m_history.capacity() - m_history.size();
    for (int i = 0; i < m_history.size(); ++i)
        m_points.emplace_back(x.map(offset + i), y.mapClamped(m_history.at(i)));
    if (m_points.size() > 1) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(0x115599), 1.5));
        p.drawPolyline(m_points.data(), int(m_points.size()));
    }
}
