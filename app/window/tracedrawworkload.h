#pragma once

#include <QVector>

#include <memory>

class MachineBenchmark;
class SignalGraphic;

// One unit of the window's own work for the machine measurement: one second of a 21-channel
// device at 250 Hz drawn by the live trace view the device page uses, in the blocks and frames the
// engine delivers them. The view is private to the workload, never shown, and draws into its own
// image; the cost is the painter's, not the screen's. GUI thread only, and only where a
// QApplication exists (the view is a widget).
class TraceDrawWorkload
{
public:
    static constexpr int Channels = 21;
    static constexpr int Rate = 250;
    // Samples per frame: the engine hands the view 40 ms blocks.
    static constexpr int BlockSamples = 10;
    static constexpr int FramesPerSecond = Rate / BlockSamples;
    // A view of a typical window's size, with a fixed centimetre so that every machine draws the
    // same number of pixels.
    static constexpr int Width = 1200;
    static constexpr int Height = 800;
    static constexpr double PixelsPerCentimetre = 38.0;

    TraceDrawWorkload();
    ~TraceDrawWorkload();
    TraceDrawWorkload(const TraceDrawWorkload&) = delete;
    TraceDrawWorkload& operator=(const TraceDrawWorkload&) = delete;

    void runOneDeviceSecond();
    const SignalGraphic& view() const { return *m_view; }

    // Adds the trace drawing to the measurement when a QApplication exists (the window's start);
    // false and nothing added without one (headless), where no trace is ever drawn.
    static bool addTo(MachineBenchmark& benchmark);

private:
    std::unique_ptr<SignalGraphic> m_view;
    // One second of signal, cut into the frames' blocks once so that a run only draws.
    QVector<QVector<QVector<float>>> m_blocks;
};
