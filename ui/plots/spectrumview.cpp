/*
 * Lays channel spectra out as a near-square grid of panels, each with its own frequency and
 * amplitude axes drawn over shaded rhythm bands. Range, amplitude and channel changes rebuild the
 * cached background. setSpectra() stores the data and repaints only the channel panels, or the
 * whole widget when auto amplitude moves the ceiling. drawContent() redraws only the panels that
 * meet the repainted area.
 */
#include "ui/plots/spectrumview.h"

#include "dsp/analysis/deredocommon.h"
#include "ui/plots/plotscale.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

SpectrumView::SpectrumView(QWidget* parent) : PlotWidget(parent)
{
    setTitle(tr("Spectrum"));
    // The margins are narrow because panelRect() reserves each panel's own room for labels.
    setPlotMargins(QMargins(4, 22, 4, 4));
}

void SpectrumView::setChannels(const QStringList& names)
{
    m_channels = names;
    // Old spectra follow the old channel order, so they are dropped.
    m_spectra.clear();
    invalidateBackground();
}

void SpectrumView::setFrequencyRange(double hz)
{
    if (hz > 0 && std::isfinite(hz)) {
        m_rangeHz = hz;
        invalidateBackground();
    }
}

void SpectrumView::setAmplitude(double microvolts)
{
    if (microvolts > 0 && std::isfinite(microvolts)) {
        m_amplitude = microvolts;
        invalidateBackground();
    }
}

void SpectrumView::setAutoAmplitude(bool on)
{
    // Takes effect at the next setSpectra().
    m_autoAmplitude = on;
}

int SpectrumView::columns() const
{
    const int n = std::max(1, int(m_channels.size()));
    // The column count is the square root of the channel count, rounded up: eight channels give 3
    // columns and (8 + 2) / 3 = 3 rows.
    return int(std::ceil(std::sqrt(double(n))));
}

QRect SpectrumView::panelRect(int channel) const
{
    const QRect plot = plotRect();
    const int n = std::max(1, int(m_channels.size()));
    const int cols = columns();
    const int rows = (n + cols - 1) / cols;
    const int w = plot.width() / cols;
    const int h = plot.height() / rows;
    // With a 600×400 plot and eight channels, each cell is 200×133 and channel 4 sits in column 1,
    // row 1.
    const QRect cell(plot.left() + (channel % cols) * w, plot.top() + (channel / cols) * h, w, h);
    // Room for the axis labels on the left and below.
    return cell.adjusted(34, 14, -4, -16);
}

QPointF SpectrumView::pointAt(int channel, double hz, double microvolts) const
{
    const QRect panel = panelRect(channel);
    const PlotScale x(0, m_rangeHz, panel.left(), panel.right());
    const PlotScale y(0, m_amplitude, panel.bottom(), panel.top());
    return {x.mapClamped(hz), y.mapClamped(microvolts)};
}

void SpectrumView::resizeEvent(QResizeEvent* event)
{
    PlotWidget::resizeEvent(event);
}

void SpectrumView::drawBackground(QPainter& p, const QRect& plot)
{
    Q_UNUSED(plot)
    for (int c = 0; c < m_channels.size(); ++c) {
        const QRect panel = panelRect(c);
        // Panels squeezed below 10 px are left blank.
        if (panel.width() < 10 || panel.height() < 10)
            continue;
        const PlotScale x(0, m_rangeHz, panel.left(), panel.right());
        const PlotScale y(0, m_amplitude, panel.bottom(), panel.top());
        for (const RhythmRef& r : DeredoCommon::StandardRhythms()) {
            // Bands with no positive width are not shaded.
            if (r.highFrequency <= r.lowFrequency)
                continue;
            QColor shade = r.color;
            shade.setAlpha(40);
            const double left = x.mapClamped(r.lowFrequency);
            const double right = x.mapClamped(r.highFrequency);
            p.fillRect(QRectF(left, panel.top(), right - left, panel.height()), shade);
        }
        drawAxes(p, panel, x, y, 4, 3);
        p.setPen(QColor(0x333333));
        // The name goes in the 14 px strip that the panel inset leaves above the panel.
        p.drawText(QRect(panel.left() + 4, panel.top() - 14, panel.width(), 14),
                   Qt::AlignLeft | Qt::AlignVCenter, m_channels.at(c));
    }
}

void SpectrumView::setSpectra(const QVector<QVector<float>>& spectra, double binHz)
{
    if (!(binHz > 0) || !std::isfinite(binHz))
        return; // bins of no width cannot be placed on the axis
    m_spectra = spectra;
    m_binHz = binHz;
    if (m_autoAmplitude) {
        float top = 0;
        // Only bins inside the visible range count: with 60 Hz and 0.5 Hz bins, that is bins 1 to
        // 120.
        const int lastBin = int(m_rangeHz / binHz);
        for (const QVector<float>& s : spectra)
            for (int k = 1; k < std::min(int(s.size()), lastBin + 1); ++k) // bin 0 is the offset
                top = std::max(top, std::isfinite(s[k]) ? s[k] : 0.0f);
        // The ceiling is niceStep() of the peak plus 10% with one step. A new ceiling changes the
        // axis labels, so the background is rebuilt, and the full repaint makes per-panel marks
        // unneeded.
        const double ceiling = PlotScale::niceStep(double(top) * 1.1, 1);
        if (ceiling > 0 && ceiling != m_amplitude) {
            m_amplitude = ceiling;
            invalidateBackground();
            return;
        }
    }
    // Each panel is marked one pixel wider so that antialiased lines at its border are repainted
    // too.
    for (int c = 0; c < std::min(int(spectra.size()), int(m_channels.size())); ++c)
        markChanged(panelRect(c).adjusted(-1, -1, 1, 1));
}

void SpectrumView::drawContent(QPainter& p, const QRect& plot)
{
    Q_UNUSED(plot)
    const QRect dirty = p.clipBoundingRect().toAlignedRect();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(0x115599));
    pen.setWidthF(1.2);
    p.setPen(pen);
    for (int c = 0; c < std::min(int(m_spectra.size()), int(m_channels.size())); ++c) {
        const QRect panel = panelRect(c);
        if (!dirty.isEmpty() && !dirty.intersects(panel))
            continue;
        const QVector<float>& s = m_spectra.at(c);
        const PlotScale x(0, m_rangeHz, panel.left(), panel.right());
        const PlotScale y(0, m_amplitude, panel.bottom(), panel.top());
        m_points.clear();
        for (int k = 0; k < s.size(); ++k) {
            const double hz = k * m_binHz;
            // Bin frequencies only grow, so the first bin past the range ends the loop.
            if (hz > m_rangeHz)
                break;
            // y is clamped so that peaks above the ceiling sit on the panel's top edge.
            m_points.emplace_back(x.map(hz), y.mapClamped(std::isfinite(s[k]) ? s[k] : 0.0));
        }
        if (m_points.size() > 1)
            p.drawPolyline(m_points.data(), int(m_points.size()));
    }
}
