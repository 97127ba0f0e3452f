/*
 * Paints a plot in two layers: a cached background image with the title and whatever
 * drawBackground() draws, and a live layer that drawContent() draws over it on every paint.
 * Setters that change the frame call invalidateBackground(), which drops the cache and repaints
 * everything. markChanged() repaints only a rectangle, and paintEvent() then copies just that
 * region of the cache and clips drawContent() to it. drawAxes() and tickText() are static helpers
 * that subclasses call from drawBackground().
 */
#include "ui/plots/plotwidget.h"

#include "ui/plots/plotscale.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent)
{
    // The cached image is filled white and covers every pixel of each repainted region, so Qt need
    // not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PlotWidget::~PlotWidget() = default;

void PlotWidget::setTitle(const QString& title)
{
    m_title = title;
    invalidateBackground();
}

void PlotWidget::setPlotMargins(const QMargins& margins)
{
    m_margins = margins;
    invalidateBackground();
}

QRect PlotWidget::plotRect() const
{
    return rect().marginsRemoved(m_margins);
}

QString PlotWidget::tickText(double value)
{
    // Large or whole values print as rounded integers, the rest with three significant digits:
    // 1234.7 gives "1235", 20.0 gives "20" and 0.12345 gives "0.123".
    if (std::fabs(value) >= 1000.0 || value == std::floor(value))
        return QString::number(qint64(std::llround(value)));
    return QString::number(value, 'g', 3);
}

void PlotWidget::drawAxes(QPainter& p, const QRect& plot, const PlotScale& x, const PlotScale& y, int xTicks,
                          int yTicks, const QString& xUnit, const QString& yUnit)
{
    const QColor grid(0xe6e6e6);
    const QColor text(0x666666);
    // Saved and restored so that the font and pen changes made here do not reach the caller's
    // painter.
    p.save();
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    const int h = p.fontMetrics().height();
    // A tick count of zero skips that axis entirely, which is why callers with no x axis can pass
    // a default PlotScale.
    if (xTicks > 0) {
        for (double v : PlotScale::niceTicks(x.low(), x.high(), xTicks)) {
            const double px = x.map(v);
            p.setPen(grid);
            p.drawLine(QLineF(px, plot.top(), px, plot.bottom()));
            p.setPen(text);
            p.drawText(QRectF(px - 30, plot.bottom() + 2, 60, h), Qt::AlignHCenter | Qt::AlignTop,
                       tickText(v));
        }
        if (!xUnit.isEmpty())
            p.drawText(QRectF(plot.right() - 60, plot.bottom() + 2, 60, h), Qt::AlignRight | Qt::AlignTop,
                       xUnit);
    }
    if (yTicks > 0) {
        for (double v : PlotScale::niceTicks(y.low(), y.high(), yTicks)) {
            const double py = y.map(v);
            p.setPen(grid);
            p.drawLine(QLineF(plot.left(), py, plot.right(), py));
            p.setPen(text);
            p.drawText(QRectF(0, py - h / 2.0, plot.left() - 4, h), Qt::AlignRight | Qt::AlignVCenter,
                       tickText(v));
        }
        if (!yUnit.isEmpty()) // inside the frame: the margin above belongs to the title
            p.drawText(QRectF(plot.left() + 3, plot.top() + 1, 60, h), Qt::AlignLeft | Qt::AlignTop, yUnit);
    }
    p.setPen(QColor(0xb0b0b0));
    // Shrunk by one pixel because a one-pixel pen draws a QRect's right and bottom edges just
    // outside it; the frame is drawn last so the grid lines do not cover it.
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    p.restore();
}

void PlotWidget::drawBackground(QPainter& painter, const QRect& plot)
{
    painter.setPen(QColor(0xb0b0b0));
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
}

void PlotWidget::paintEvent(QPaintEvent* event)
{
    if (!m_backgroundValid || m_background.size() != size()) {
        // expandedTo keeps the image at least 1×1 when the widget has no area.
        if (m_background.size() != size())
            m_background = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        m_background.fill(Qt::white);
        QPainter bp(&m_background);
        if (!m_title.isEmpty()) {
            QFont font = bp.font();
            font.setPixelSize(13);
            font.setBold(true);
            bp.setFont(font);
            bp.setPen(QColor(0x333333));
            bp.drawText(QRect(6, 2, width() - 12, 18), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        }
        drawBackground(bp, plotRect());
        m_backgroundValid = true;
    }
    QPainter p(this);
    // Only the exposed rectangles are copied from the cache, so a markChanged() repaint costs only
    // its own area.
    for (const QRect& r : event->region())
        p.drawImage(r, m_background, r);
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    p.setClipRegion(event->region());
    drawContent(p, plotRect());
}

void PlotWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    invalidateBackground();
}

void PlotWidget::invalidateBackground()
{
    m_backgroundValid = false;
    update();
}

void PlotWidget::markChanged(const QRect& rect)
{
    update(rect);
}

void PlotWidget::markAllChanged()
{
    update();
}
