/*
 * Draws one row per channel, with the channel name, a quality bar coloured by qualityColour and
 * the percentage, and a battery outline with its fill and percentage at the top right. setChannels
 * resets every quality to NaN (unknown) and repaints everything. setQuality and setBattery store
 * only the values that changed and repaint just that row or the battery box, so rowRect and
 * batteryRect must match where drawContent paints.
 */
#include "ui/plots/channelstatusview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ChannelStatusView::ChannelStatusView(QWidget* parent) : PlotWidget(parent)
{
    setTitle(tr("Signal quality"));
    setPlotMargins(QMargins(8, 22, 8, 8));
}

QColor ChannelStatusView::qualityColour(double percent)
{
    // The bounds go to the upper band: 39.9 is red, 40 is amber, 69.9 is amber and 70 is green.
    if (percent < 40.0)
        return QColor(0xcc4444);
    if (percent < 70.0)
        return QColor(0xe0a030);
    return QColor(0x44aa55);
}

QRect ChannelStatusView::batteryRect() const
{
    // A fixed 66×16 box, 8 px in from the right edge and inside the 22 px top margin set in the
    // constructor.
    return QRect(width() - 74, 3, 66, 16);
}

QRect ChannelStatusView::rowRect(int channel) const
{
    const QRect plot = plotRect();
    const int n = std::max(1, int(m_channels.size()));
    // Rows share the plot height, each kept between 8 and 24 px. For example, 200 px for 4
    // channels gives 50, which is clamped to 24. Each row is 2 px shorter to leave a gap. With no
    // channels n is 1, so there is no division by zero.
    const int h = std::clamp(plot.height() / n, 8, 24);
    return QRect(plot.left(), plot.top() + channel * h, plot.width(), h - 2);
}

void ChannelStatusView::setChannels(const QStringList& names)
{
    m_channels = names;
    m_quality = QVector<double>(names.size(), qQNaN());
    markAllChanged();
}

void ChannelStatusView::setQuality(const QVector<double>& percent)
{
    for (int i = 0; i < m_quality.size(); ++i) {
        // Entries past the end of the input or not finite become NaN and show as "–". Others are
        // clamped, so 130 becomes 100.
        const double v = i < percent.size() && std::isfinite(percent.at(i))
                             ? std::clamp(percent.at(i), 0.0, 100.0)
                             : qQNaN();
        // NaN never equals itself, so two NaNs are treated as the same here; otherwise every
        // unknown row would repaint on each call.
        const bool same = (std::isnan(v) && std::isnan(m_quality.at(i))) || v == m_quality.at(i);
        if (!same) {
            m_quality[i] = v;
            markChanged(rowRect(i));
        }
    }
}

void ChannelStatusView::setBattery(int percent)
{
    // Any negative value becomes -1, meaning no reading; values above 100 are capped.
    const int v = percent < 0 ? -1 : std::min(percent, 100);
    if (v != m_battery) {
        m_battery = v;
        markChanged(batteryRect().adjusted(-2, -2, 2, 2));
    }
}

void ChannelStatusView::drawContent(QPainter& p, const QRect& plot)
{
    Q_UNUSED(plot)
    const int nameWidth = 48;
    for (int c = 0; c < m_channels.size(); ++c) {
        const QRect row = rowRect(c);
        p.setPen(QColor(0x333333));
        p.drawText(QRect(row.left(), row.top(), nameWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   m_channels.at(c));
        // The track starts after the 48 px name column and leaves 44 px on the right for the
        // percentage, which is drawn 4 px past the track and 40 px wide.
        const QRect track(row.left() + nameWidth, row.top() + 2, row.width() - nameWidth - 44,
                          row.height() - 4);
        p.fillRect(track, QColor(0xeeeeee));
        const double q = c < m_quality.size() ? m_quality.at(c) : qQNaN();
        // For example, q = 55 on a 200 px track fills 110 px in amber.
        if (std::isfinite(q))
            p.fillRect(QRectF(track.left(), track.top(), track.width() * q / 100.0, track.height()),
                       qualityColour(q));
        p.drawText(QRect(track.right() + 4, row.top(), 40, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                   std::isfinite(q) ? QString::number(q, 'f', 0) + QLatin1Char('%') : QStringLiteral("–"));
    }
    // Battery: an outline with a filled level and its percentage.
    const QRect b = batteryRect();
    const QRect body(b.left(), b.top() + 2, 22, b.height() - 4);
    p.setPen(QColor(0x666666));
    p.drawRect(body);
    // A 2 px nub on the right side of the outline.
    p.fillRect(QRect(body.right() + 1, body.top() + 3, 2, body.height() - 6), QColor(0x666666));
    // The level fills the inside of the outline in proportion to the percentage, red below 20 %.
    if (m_battery >= 0)
        p.fillRect(QRectF(body.left() + 1, body.top() + 1, (body.width() - 1) * m_battery / 100.0,
                          body.height() - 1),
                   m_battery < 20 ? QColor(0xcc4444) : QColor(0x44aa55));
    p.drawText(QRect(body.right() + 4, b.top(), b.width() - body.width() - 4, b.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               m_battery >= 0 ? QString::number(m_battery) + QLatin1Char('%') : "–");
}
