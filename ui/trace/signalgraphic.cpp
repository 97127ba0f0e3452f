/*
 * Draws the sweeping trace widget. addData appends samples to per-channel pending buffers and
 * starts the paint timer once channel 0 holds more than the minimum. drawPending erases a band
 * ahead of the sweep by copying it back from the grid image, draws each visible channel from its
 * previous y, moves the sweep and cursor, and asks for a repaint of just that strip.
 * redrawBackground rebuilds the grid image and the lane layout, and clear copies the grid into the
 * trace image. paintEvent stacks the trace (or frozen snapshot), annotation and overlay images for
 * each dirty rectangle.
 */
#include "ui/trace/signalgraphic.h"

#include "ui/trace/tracegeometry.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

const QColor kSecondLine(0xb9b9b9);
const QColor kTickAndName(0x333333);
const QColor kTimeLabel(0x666666);
const QColor kGrid(0xe0e0e0);
const QColor kAnnotation(0xcc3300);
const QColor kCursor(0x00ccff);
const QColor kRuler(0xff3300);

double screenPixelsPerCentimetre()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen, 0 dpi is passed on and TraceGeometry decides the fallback, reporting it
    // through fellBack.
    const double dpi = screen ? screen->physicalDotsPerInch() : 0.0;
    bool fellBack = false;
    const double ppcm = TraceGeometry::pixelsPerCentimetre(dpi, &fellBack);
    if (fellBack) {
        // Said once per process: every trace view of every device slot would repeat it.
        static std::once_flag told;
        std::call_once(told, [dpi] {
            qDebug().noquote() << QStringLiteral("Signal view: the screen reports %1 dpi, which is not a "
                                                 "physical size; the centimetre grid assumes 96 dpi")
                                      .arg(dpi);
        });
    }
    return ppcm;
}

QImage transparentImage(const QSize& size)
{
    // A widget with no size yet still gets a valid 1×1 image, so painters never open on a null
    // image.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// The overlay timer drives redrawOverlay and the paint timer drives drawPending.
SignalGraphic::SignalGraphic(QWidget* parent)
    : QWidget(parent), m_overlayTimer(25, 8, this), m_paintTimer(20, 4, this)
{
    m_pixelsPerCm = screenPixelsPerCentimetre();
    // paintEvent fills every dirty rectangle, either from an image or with the background colour,
    // so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events then arrive only while a button is held, which is all the ruler needs.
    setMouseTracking(false);
    m_cursorPen = QPen(kCursor);
    // A cosmetic pen keeps its pixel width whatever the painter's transform.
    m_cursorPen.setCosmetic(true);
    connect(&m_overlayTimer, &UpdateTimer::update, this, &SignalGraphic::redrawOverlay);
    connect(&m_paintTimer, &UpdateTimer::update, this, &SignalGraphic::drawPending);
}

SignalGraphic::~SignalGraphic() = default;

void SignalGraphic::setChannels(const QStringList& names)
{
    m_channels = names;
    m_visibleChannels = names;
    m_pens.clear();
    // Each colour comes from the channel's index and name.
    for (int i = 0; i < names.size(); ++i) {
        QPen pen(TraceGeometry::channelColour(i, names.at(i)));
        pen.setCosmetic(true);
        m_pens.append(pen);
    }
    m_channelScales = QVector<double>(names.size(), 1.0);
    // One buffer per channel; addData ignores input channels beyond this count.
    m_pending.assign(size_t(names.size()), std::vector<float>());
    reservePending();
    clear();
}

void SignalGraphic::setVisibleChannels(const QStringList& names)
{
    m_visibleChannels = names;
    // clear() rebuilds the background as well, so the lanes are redone and the sweep restarts at x
    // 0.
    redrawBackground();
    clear();
}

void SignalGraphic::recomputeSampleScale()
{
    // pixelsPerSample comes first, because the minimum pending count and the screen capacity are
    // both derived from it.
    m_pixelsPerSample = TraceGeometry::pixelsPerSample(m_mmPerSecond, m_pixelsPerCm, m_rate);
    m_minimumPending = TraceGeometry::minimumPending(m_pixelsPerSample);
    m_samplesPerScreen = TraceGeometry::samplesPerScreen(width(), m_pixelsPerSample);
    reservePending();
}

void SignalGraphic::setSamplingRate(double rate)
{
    // Written as !(rate > 0) so that NaN, for which every comparison is false, is rejected too.
    if (!(rate > 0.0) || !std::isfinite(rate))
        return; // a rate of nothing would put every sample at the same x
    m_rate = rate;
    recomputeSampleScale();
    // Samples already drawn were placed at the old rate, so the trace restarts.
    clear();
}

void SignalGraphic::setXScale(double millimetresPerSecond)
{
    if (!(millimetresPerSecond > 0.0) || !std::isfinite(millimetresPerSecond))
        return;
    m_mmPerSecond = millimetresPerSecond;
    recomputeSampleScale();
    // handleResize clears the trace and recomputes the visible seconds for the new scale.
    handleResize();
}

void SignalGraphic::setYScale(double microvoltsPerMillimetre)
{
    if (!(microvoltsPerMillimetre > 0.0) || !std::isfinite(microvoltsPerMillimetre))
        return;
    m_microvoltsPerMm = microvoltsPerMillimetre;
    m_pixelsPerMicrovolt = TraceGeometry::pixelsPerMicrovolt(m_pixelsPerCm, microvoltsPerMillimetre);
    handleResize();
}

void SignalGraphic::setPixelsPerCentimetre(double pixels)
{
    if (!(pixels > 0.0) || !std::isfinite(pixels))
        return;
    m_pixelsPerCm = pixels;
    // Both the vertical and the horizontal scale depend on the centimetre, so both are recomputed.
    m_pixelsPerMicrovolt = TraceGeometry::pixelsPerMicrovolt(m_pixelsPerCm, m_microvoltsPerMm);
    recomputeSampleScale();
    handleResize();
}

void SignalGraphic::setAntialiasing(bool on)
{
    // Read by the next drawPending; nothing is redrawn here.
    m_antialiasing = on;
}

void SignalGraphic::setRawGraphicMode(bool on)
{
    m_rawGraphicMode = on;
}

void SignalGraphic::setChannelScale(int index, double scale)
{
    if (index < 0 || index >= m_channelScales.size())
        return;
    m_channelScales[index] = scale;
}

void SignalGraphic::addValueLabel(const QString& name)
{
    // A name already in the list is not added twice.
    if (!m_valueLabels.contains(name))
        m_valueLabels.append(name);
}

void SignalGraphic::setBackgroundColor(const QColor& colour)
{
    m_background = colour;
    redrawBackground();
    m_paintTimer.start();
    update();
}

void SignalGraphic::setShowChannelNames(bool on)
{
    m_showChannelNames = on;
    redrawBackground();
}

void SignalGraphic::setAnnotationsVisible(bool on)
{
    m_annotationsVisible = on;
    update();
}

int SignalGraphic::pendingCount(int channel) const
{
    // An out-of-range channel counts as empty.
    if (channel < 0 || size_t(channel) >= m_pending.size())
        return 0;
    return int(m_pending[size_t(channel)].size());
}

void SignalGraphic::reservePending()
{
    // Two screens plus a generous block: appending then never reallocates in steady state.
    const size_t capacity = size_t(std::max(0, 2 * m_samplesPerScreen)) + 1024;
    for (auto& buffer : m_pending)
        buffer.reserve(capacity);
}

void SignalGraphic::addData(const QVector<QVector<float>>& channelWise)
{
    // Channels beyond either count are ignored.
    const int channels = std::min(channelWise.size(), int(m_pending.size()));
    // Each buffer keeps at most two screens of samples, dropping the oldest. With 1000 samples per
    // screen the cap is 2000, so a buffer holding 2500 loses its first 500. A cap of 0 empties
    // every buffer.
    const size_t cap = size_t(std::max(0, 2 * m_samplesPerScreen));
    for (int c = 0; c < channels; ++c) {
        std::vector<float>& buffer = m_pending[size_t(c)];
        const QVector<float>& in = channelWise.at(c);
        buffer.insert(buffer.end(), in.constBegin(), in.constEnd());
        if (buffer.size() > cap)
            buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(buffer.size() - cap));
    }
    // Only channel 0's count decides when a paint is scheduled.
    if (!m_pending.empty() && int(m_pending[0].size()) > m_minimumPending)
        m_paintTimer.start();
}

void SignalGraphic::clear()
{
    m_sweepX = 0;
    // Images are reallocated only when the size changed or the trace was never made.
    if (m_trace.size() != size() || m_trace.isNull()) {
        m_trace = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        m_annotations = transparentImage(size());
        m_overlay = transparentImage(size());
    }
    redrawBackground();
    // Each trace starts again from its lane's baseline.
    m_lastY = m_baselines;
    {
        QPainter p(&m_trace);
        // Source mode copies the grid's pixels as they are, so old traces are replaced rather than
        // blended over.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_grid);
    }
    m_annotations.fill(Qt::transparent);
    m_hasAnnotations = false;
    update();
}

void SignalGraphic::redrawBackground()
{
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    if (m_grid.size() != QSize(w, h))
        m_grid = QImage(QSize(w, h), QImage::Format_ARGB32_Premultiplied);
    m_grid.fill(m_background);

    QPainter p(&m_grid);
    QFont font = p.font();
    font.setPixelSize(16);
    p.setFont(font);

    // Centimetre grid, solid every centimetre and dashed half a centimetre further.
    QPen solid(kGrid);
    solid.setCosmetic(true);
    QPen dashed(kGrid);
    dashed.setCosmetic(true);
    dashed.setDashPattern({2, 2});
    const double cm = m_pixelsPerCm;
    if (cm > 0) {
        for (int i = 0; i <= int(w / cm); ++i) {
            const double x = i * cm;
            p.setPen(solid);
            p.drawLine(QLineF(x, 0, x, h));
            p.setPen(dashed);
            p.drawLine(QLineF(x + cm / 2, 0, x + cm / 2, h));
        }
        for (int i = 0; i <= int(h / cm); ++i) {
            const double y = i * cm;
            p.setPen(solid);
            p.drawLine(QLineF(0, y, w, y));
            p.setPen(dashed);
            p.drawLine(QLineF(0, y + cm / 2, w, y + cm / 2));
        }
    }

    // One-second lines and their time labels, as far apart as the labels allow.
    const int labelWidth = p.fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 1;
    double lastLabelX = 0;
    const QVector<double> seconds = TraceGeometry::secondLines(w, m_mmPerSecond, m_pixelsPerCm);
    for (int k = 0; k < seconds.size(); ++k) {
        const double x = seconds.at(k);
        p.setPen(kSecondLine);
        p.drawLine(QLineF(x, 0, x, h));
        // A line is labelled only if it is at least one label width right of the last labelled
        // line. The first label needs x ≥ labelWidth, and line k is marked second m_startSecond +
        // k + 1.
        if (x >= lastLabelX + labelWidth) {
            p.setPen(kTimeLabel);
            p.drawText(QPointF(x + 3, h - 3), TraceGeometry::timeLabel(m_startSecond + k + 1));
            lastLabelX = x;
        }
    }

    // Lanes of the visible channels, in block order.
    m_laneOfChannel = QVector<int>(m_channels.size(), -1);
    int visibleCount = 0;
    for (int c = 0; c < m_channels.size(); ++c) {
        if (m_visibleChannels.contains(m_channels.at(c)))
            m_laneOfChannel[c] = visibleCount++;
    }
    const TraceGeometry::Lanes lanes = TraceGeometry::lanes(h, visibleCount, m_pixelsPerCm);
    m_laneHeight = lanes.laneHeight;
    m_baselines = lanes.baselines;
    // The lane count may have changed, so the per-lane last y values start again at the new
    // baselines.
    m_lastY = m_baselines;
    p.setPen(kTickAndName);
    const double tick = m_pixelsPerCm / 4.0;
    for (int c = 0; c < m_channels.size(); ++c) {
        const int lane = m_laneOfChannel.at(c);
        if (lane < 0)
            continue;
        const double y = m_baselines.at(lane);
        // The baseline tick is a quarter centimetre long, and the two adjacent lines make it two
        // pixels thick.
        p.drawLine(QLineF(0, y, tick, y));
        p.drawLine(QLineF(0, y + 1, tick, y + 1));
        if (m_showChannelNames)
            p.drawText(QPointF(3, y - 3), m_channels.at(c));
    }
    p.end();

    // Both timers start so that the overlay and any pending samples are redrawn on the new grid.
    m_overlayTimer.start();
    m_paintTimer.start();
}

// Copies the grid over a band starting at floor(x+1) and ceil(w)+1 px wide, wrapping at the right
// edge. With width 800, x 790.4 and w 20, the band starts at 791 and is 21 px wide: columns
// 791..799 are restored, and 12 px wrap to columns 0..11.
void SignalGraphic::eraseAhead(QPainter& painter, double x, double w)
{
    const int h = m_trace.height();
    const int width = m_trace.width();
    const int left = int(std::floor(x + 1));
    const int band = int(std::ceil(w)) + 1;
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect first(left, 0, std::min(band, width - left), h);
    if (first.width() > 0)
        painter.drawImage(first, m_grid, first);
    const int wrapped = left + band - width;
    if (wrapped > 0) {
        const QRect second(0, 0, std::min(wrapped, width), h);
        painter.drawImage(second, m_grid, second);
    }
    // Back to normal blending for the traces drawn after this.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void SignalGraphic::drawPending()
{
    if (m_channels.isEmpty() || m_pending.empty())
        return;
    // The frame size comes from channel 0, and nothing is drawn until more than m_minimumPending
    // samples are queued.
    const int n = int(m_pending[0].size());
    if (n <= m_minimumPending)
        return;
    // The widget was resized since the last frame, so the images are rebuilt first.
    if (m_trace.size() != size())
        handleResize();
    const int width = m_trace.width();
    const int height = m_trace.height();
    const double startX = m_sweepX;
    // The width in pixels this frame's samples span, used for the erase band and the repaint
    // strip.
    const double w = std::ceil(n * m_pixelsPerSample);

    QPainter p(&m_trace);
    eraseAhead(p, startX, w);
    p.setRenderHint(QPainter::Antialiasing, m_antialiasing);
    // In raw mode, without antialiasing and at more than one pixel per sample, each sample is
    // drawn as a horizontal then a vertical segment (a staircase) instead of a diagonal.
    const bool steps = m_rawGraphicMode && !m_antialiasing && m_pixelsPerSample > 1.0;

    bool fullScreen = false;
    double endX = startX;
    bool drewAny = false;
    for (int c = 0; c < m_channels.size() && size_t(c) < m_pending.size(); ++c) {
        const int lane = c < m_laneOfChannel.size() ? m_laneOfChannel.at(c) : -1;
        std::vector<float>& samples = m_pending[size_t(c)];
        if (lane < 0 || lane >= m_baselines.size() || samples.empty())
            continue;
        double x = startX;
        size_t first = 0;
        // When more than a screen's worth is queued, only the newest screen is drawn, starting
        // from x 0, and the whole widget is repainted.
        if (int(samples.size()) > m_samplesPerScreen) {
            first = samples.size() - size_t(std::max(0, m_samplesPerScreen));
            x = 0;
            fullScreen = true;
        }
        const double baseline = m_baselines.at(lane);
        const double scale = lane < m_channelScales.size() ? m_channelScales.at(lane) : 1.0;
        double lastY = m_lastY.at(lane);
        p.setPen(m_pens.at(c));
        m_points.clear();
        // The polyline starts at the previous frame's last point, so consecutive frames join
        // without a gap.
        m_points.emplace_back(x, lastY);
        for (size_t i = first; i < samples.size(); ++i) {
            const double nx = x + m_pixelsPerSample;
            const double y =
                TraceGeometry::sampleY(baseline, samples[i], m_pixelsPerMicrovolt, scale, height);
            if (steps)
                m_points.emplace_back(nx, lastY);
            m_points.emplace_back(nx, y);
            lastY = y;
            x = nx;
            // At the right edge the polyline is flushed and continues from x 0 at the same y, so
            // no segment is drawn across the whole width.
            if (nx > width) {
                p.drawPolyline(m_points.data(), int(m_points.size()));
                m_points.clear();
                x = 0;
                m_points.emplace_back(x, lastY);
            }
        }
        if (m_points.size() > 1)
            p.drawPolyline(m_points.data(), int(m_points.size()));
        m_lastY[lane] = lastY;
        // The sweep ends where the last drawn channel ended.
        endX = x;
        drewAny = true;
    }
    if (!drewAny) {
        // With no channel drawn, time still moves on. For example startX 780, 50 samples at 0.5 px
        // each and width 800 give 805, which wraps to 5.
        endX = startX + std::min(n, m_samplesPerScreen) * m_pixelsPerSample;
        while (endX > width)
            endX -= width;
    }

    m_sweepX = endX;
    p.setPen(m_cursorPen);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The cursor sits one pixel right of the sweep, on the trace image itself. The next frame's
    // erase band starts at floor(sweep + 1) and so removes it.
    const double cx = std::ceil(m_sweepX) + 1;
    p.drawLine(QLineF(cx, 0, cx, height));
    if (m_sweepX > width)
        m_sweepX = 0;
    p.end();

    // The value labels show the mean of this frame's samples, so read them before emptying.
    if (!m_valueLabels.isEmpty())
        redrawOverlay();
    // Every buffer is emptied, including those of hidden channels.
    for (auto& buffer : m_pending)
        buffer.clear();
    ++m_frames;

    // Otherwise only the strip is repainted, with margins for the cursor. For example startX 790,
    // w 20 and width 800 repaint 788..813 plus a 16 px strip at the left for the part that
    // wrapped.
    if (fullScreen || w + 4 >= width) {
        update();
    } else {
        const int left = int(std::floor(startX)) - 2;
        const int right = int(std::ceil(startX + w)) + 4;
        update(QRect(left, 0, right - left, height));
        if (right > width)
            update(QRect(0, 0, right - width + 2, height));
    }
}

void SignalGraphic::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // While frozen the widget shows the snapshot, and drawing continues into m_trace underneath.
    const QImage& trace = m_frozen ? m_snapshot : m_trace;
    // Per dirty rectangle, so a strip update copies only that strip of each layer.
    for (const QRect& r : event->region()) {
        if (trace.isNull())
            p.fillRect(r, m_background);
        else
            p.drawImage(r, trace, r);
        if (m_hasAnnotations && m_annotationsVisible)
            p.drawImage(r, m_annotations, r);
        if (m_hasOverlay)
            p.drawImage(r, m_overlay, r);
    }
}

QImage SignalGraphic::composedImage() const
{
    // A copy, so later drawing does not change the returned image.
    QImage out = (m_frozen ? m_snapshot : m_trace).copy();
    if (out.isNull())
        return out;
    QPainter p(&out);
    if (m_hasAnnotations && m_annotationsVisible)
        p.drawImage(0, 0, m_annotations);
    if (m_hasOverlay)
        p.drawImage(0, 0, m_overlay);
    return out;
}

void SignalGraphic::handleResize()
{
    clear();
    const double seconds = TraceGeometry::visibleSeconds(width(), m_pixelsPerCm, m_mmPerSecond);
    // The signal is emitted only when the value actually changes.
    if (seconds != m_visibleSeconds) {
        m_visibleSeconds = seconds;
        emit visibleSecondsChanged(seconds);
    }
    m_samplesPerScreen = TraceGeometry::samplesPerScreen(width(), m_pixelsPerSample);
    reservePending();
    // The snapshot has the old size, so the view unfreezes.
    if (m_frozen)
        setFrozen(false);
    emit onResized();
}

void SignalGraphic::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    handleResize();
}

void SignalGraphic::setFrozen(bool on)
{
    if (on == m_frozen)
        return;
    m_frozen = on;
    if (on)
        m_snapshot = m_trace.copy();
    else
        m_snapshot = QImage();
    update();
}

void SignalGraphic::drawAnnotationMarker(QImage& image, const QString& text, double x)
{
    QPainter p(&image);
    QPen pen(kAnnotation, 2);
    p.setPen(pen);
    // The text is right-aligned in a box ending 4 px left of x, and the marker line is drawn 2 px
    // left of x.
    p.drawText(QRectF(x - 104, 5, 100, 30), Qt::AlignRight | Qt::AlignVCenter, text);
    p.drawLine(QLineF(x - 2, 0, x - 2, image.height()));
}

void SignalGraphic::addAnnotation(const QString& text)
{
    if (!m_annotationsVisible)
        return;
    // A live marker goes into the trace image, so the sweep erases it on its next pass; the
    // repaint covers its text box and line.
    drawAnnotationMarker(m_trace, text, m_sweepX);
    update(QRect(int(m_sweepX) - 110, 0, 112, height()));
}

void SignalGraphic::addAnnotation(const QString& text, qint64 milliseconds)
{
    // Pixels per second are mm/s × px/cm / 10. At 30 mm/s and 40 px/cm that is 120 px/s, so 2500
    // ms with start second 0 lands at x 300.
    const double x = m_mmPerSecond * m_pixelsPerCm / 10.0 * (milliseconds / 1000.0 - m_startSecond);
    drawAnnotationMarker(m_annotations, text, x);
    m_hasAnnotations = true;
    qDebug() << "Offline ann";
    update();
}

void SignalGraphic::redrawOverlay()
{
    if (m_overlay.size() != m_trace.size())
        m_overlay = transparentImage(m_trace.size());
    m_overlay.fill(Qt::transparent);
    bool drawn = false;
    QPainter p(&m_overlay);

    // Large values of the labelled channels: the mean of what arrived since the last frame.
    if (!m_valueLabels.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(32);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::black);
        for (int c = 0; c < m_channels.size(); ++c) {
            const int lane = c < m_laneOfChannel.size() ? m_laneOfChannel.at(c) : -1;
            if (lane < 0 || !m_valueLabels.contains(m_channels.at(c)) || size_t(c) >= m_pending.size())
                continue;
            const std::vector<float>& samples = m_pending[size_t(c)];
            if (samples.empty())
                continue;
            double sum = 0;
            for (float v : samples)
                sum += v;
            // The mean is truncated toward zero through the integer cast, so -12.7 is shown as
            // -12.
            const double mean = double(qint64(sum / double(samples.size())));
            p.drawText(QRectF(2, m_baselines.at(lane), 200, 40), Qt::AlignLeft | Qt::AlignTop,
                       TraceGeometry::microvoltText(mean));
            drawn = true;
        }
    }

    // The measuring ruler while a button is held.
    if (m_pressed) {
        const QPoint pp = m_pressPos;
        const QPoint cp = m_cursorPos;
        const int dx = cp.x() - pp.x();
        const int dy = cp.y() - pp.y();
        // The ruler appears only after a move of at least 3 px along either axis.
        if (std::abs(dx) >= 3 || std::abs(dy) >= 3) {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            p.setPen(QPen(kRuler, 2));
            QFont font = p.font();
            font.setPixelSize(14);
            font.setBold(true);
            p.setFont(font);
            // An L shape: vertical from the press point, then horizontal to the cursor.
            if (std::abs(dy) > 2)
                p.drawLine(pp, QPoint(pp.x(), cp.y()));
            if (std::abs(dx) > 2)
                p.drawLine(QPoint(pp.x(), cp.y()), cp);
            const QString text =
                TraceGeometry::rulerText(dx, dy, m_pixelsPerMicrovolt, m_pixelsPerSample, m_rate);
            const QSizeF box(p.fontMetrics().horizontalAdvance(text) + 4, p.fontMetrics().height() + 2);
            const QRectF r(TraceGeometry::rulerBoxTopLeft(pp, cp, box), box);
            // A halo in the background colour keeps the reading legible over the traces.
            static const int halo[9][2] = {{-2, 0},  {-1, 0}, {1, 0},  {0, -1}, {0, 1},
                                           {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
            // The text is drawn nine times at small offsets in the background colour, then once on
            // top in the ruler colour.
            p.setPen(m_background);
            for (const auto& d : halo)
                p.drawText(r.adjusted(d[0], d[1], 1, 1), Qt::AlignCenter, text);
            p.setPen(kRuler);
            p.drawText(r, Qt::AlignCenter, text);
            drawn = true;
        }
    }
    p.end();
    // A repaint is also needed when the overlay just became empty, so the old labels or ruler
    // disappear from the screen.
    if (drawn || m_hasOverlay)
        update();
    m_hasOverlay = drawn;
}

void SignalGraphic::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    m_pressPos = event->pos();
    m_cursorPos = event->pos();
}

void SignalGraphic::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event)
    m_pressed = false;
    // With m_pressed false, the next overlay redraw draws no ruler and repaints over the old one.
    m_overlayTimer.start(); // take the ruler away
}

void SignalGraphic::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed) {
        m_cursorPos = event->pos();
        m_overlayTimer.start();
    }
    // Ignored, so the move event also reaches the parent.
    event->ignore();
}

void SignalGraphic::wheelEvent(QWheelEvent* event)
{
    const QPoint d = event->angleDelta();
    // The horizontal and vertical wheel deltas are summed into one value, and Ctrl and Alt are
    // passed on as flags.
    emit onWheelEvent(d.x() + d.y(), event->modifiers() & Qt::ControlModifier,
                      event->modifiers() & Qt::AltModifier);
}
