#pragma once

#include "ui/trace/updatetimer.h"

#include <QColor>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <vector>

// The sweeping multi-channel trace on a centimetre grid. Samples (microvolts, channel-wise) are
// queued by addData() and drawn at the next coalesced repaint from left to right; at the right
// edge the sweep restarts at the left, erasing a band just ahead of it. The scale is physical:
// millimetres per second and microvolts per millimetre on a grid whose centimetre is a centimetre
// of the screen (from its physical DPI; see TraceGeometry for the fallback).
//
// Drawing is incremental: the persistent trace image holds grid and traces together, a repaint
// draws only the pending samples, erases the band ahead by copying it back from the grid image,
// and asks Qt to repaint only that strip. Buffers are sized on resize, so a frame allocates
// nothing. GUI thread only.
class SignalGraphic : public QWidget
{
    Q_OBJECT
public:
    explicit SignalGraphic(QWidget* parent = nullptr);
    ~SignalGraphic() override;

    void setChannels(const QStringList& names);
    void setVisibleChannels(const QStringList& names);
    void setSamplingRate(double rate);
    void setXScale(double millimetresPerSecond);
    void setYScale(double microvoltsPerMillimetre);
    void setAntialiasing(bool on);
    void setRawGraphicMode(bool on);
    void setChannelScale(int index, double scale);
    // Overrides the screen's centimetre (calibration, tests); rebuilds the grid.
    void setPixelsPerCentimetre(double pixels);
    void addValueLabel(const QString& name);
    void setFrozen(bool on);
    void setBackgroundColor(const QColor& colour);
    void setShowChannelNames(bool on);
    // Hides the annotation markers (those at recorded times, and new ones at the sweep).
    void setAnnotationsVisible(bool on);

    QStringList channels() const { return m_channels; }
    QStringList visibleChannels() const { return m_visibleChannels; }
    double pixelsPerCentimetre() const { return m_pixelsPerCm; }
    double pixelsPerSample() const { return m_pixelsPerSample; }
    double pixelsPerMicrovolt() const { return m_pixelsPerMicrovolt; }
    int minimumPending() const { return m_minimumPending; }
    int samplesPerScreen() const { return m_samplesPerScreen; }
    double sweepPosition() const { return m_sweepX; }
    double visibleSeconds() const { return m_visibleSeconds; }
    bool isFrozen() const { return m_frozen; }
    QVector<double> baselines() const { return m_baselines; }
    int pendingCount(int channel) const;
    // Frames drawn since construction (for the benchmark).
    quint64 framesDrawn() const { return m_frames; }
    // The composed picture as the user sees it.
    QImage composedImage() const;

public slots:
    // A block of samples in microvolts, outer index the channel in setChannels() order.
    void addData(const QVector<QVector<float>>& channelWise);
    void clear();
    void redrawBackground();
    void addAnnotation(const QString& text);
    void addAnnotation(const QString& text, qint64 milliseconds);
    // Draws the pending samples now (the paint timer calls it).
    void drawPending();

signals:
    void onWheelEvent(int delta, bool ctrl, bool alt);
    void onResized();
    void visibleSecondsChanged(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void recomputeSampleScale();
    void handleResize();
    void redrawOverlay();
    void eraseAhead(QPainter& painter, double x, double w);
    void drawAnnotationMarker(QImage& image, const QString& text, double x);
    void reservePending();

    double m_mmPerSecond = 1.0;
    double m_pixelsPerMicrovolt = 1.0;
    double m_rate = 1.0;
    double m_pixelsPerCm = 1.0;
    double m_pixelsPerSample = 1.0;
    double m_microvoltsPerMm = 1.0;
    int m_minimumPending = 1;
    double m_laneHeight = 0;
    int m_samplesPerScreen = 0;
    double m_sweepX = 0;
    int m_startSecond = 0;
    bool m_frozen = false;
    bool m_showChannelNames = true;
    double m_visibleSeconds = 0;

    QVector<double> m_baselines; // per lane
    QVector<double> m_lastY;     // per lane
    QVector<double> m_channelScales;
    QVector<QPen> m_pens; // per channel
    QPen m_cursorPen;
    QVector<int> m_laneOfChannel; // -1 when hidden
    QStringList m_channels;
    QStringList m_visibleChannels;
    QStringList m_valueLabels;
    std::vector<std::vector<float>> m_pending;
    std::vector<QPointF> m_points; // polyline scratch, reused every frame

    QImage m_grid;        // background colour, grid, seconds, lane ticks and names
    QImage m_trace;       // grid plus live traces
    QImage m_annotations; // markers at recorded times (transparent)
    QImage m_overlay;     // value labels and ruler (transparent)
    QImage m_snapshot;    // the trace when frozen
    bool m_hasAnnotations = false;
    bool m_hasOverlay = false;
    bool m_annotationsVisible = true;
    QColor m_background = Qt::white;

    bool m_pressed = false;
    QPoint m_pressPos;
    QPoint m_cursorPos;
    bool m_rawGraphicMode = true;
    bool m_antialiasing = false;

    UpdateTimer m_overlayTimer;
    UpdateTimer m_paintTimer;
    quint64 m_frames = 0;
};
