#pragma once

#include "core/sources/edfsamplewindow.h"
#include "devices/abstractdevice.h"

#include <functional>
#include <memory>

class EDFReader;
class NTimer;

// A virtual device that replays a recorded EDF+/BDF+ file in real time, in an endless loop, as
// if it were a live amplifier. Every 40 ms it emits as many samples as the file's rate asks for
// since the previous tick (a fractional carry keeps the average rate exact); the tick that
// reaches the end of the file emits what is left and the next one starts again at sample 0.
//
// Samples come through EDFReader, so they have the recorded sign and the file's physical unit.
// Each instance keeps its own replay position: two engines replaying at once do not disturb
// each other. Files larger than the memory limit are read piecewise (see EdfSampleWindow).
//
// A file that cannot be opened or holds no samples leaves the device without channels, and
// open() then does nothing. A read failure while replaying (the file was truncated under us)
// stops the replay and reports the device disconnected.
class EDFVirtualDevice : public AbstractDevice
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    static constexpr int kTickMs = 40;
    // A tick never catches up more than this much time (a stalled thread, a suspended laptop):
    // the replay falls behind instead of emitting one huge block.
    static constexpr int kMaxCatchUpMs = 1000;

    explicit EDFVirtualDevice(QObject* parent = nullptr);
    ~EDFVirtualDevice() override;

    // Loads the file (replacing any loaded one) and rewinds to its first sample.
    void setPath(const QString& path);
    QString path() const { return m_path; }
    void setPublicName(const QString& name) { setName(name); }

    // Files whose samples take more than this many bytes as floats are read piecewise; applies
    // to the next setPath().
    void setMemoryLimit(qint64 bytes) { m_memoryLimit = bytes; }
    bool isPiecewise() const { return m_window.isPiecewise(); }
    // Replaces the wall clock (tests drive ticks with a clock of their own).
    void setClock(Clock clock);

    qint64 lengthSamples() const { return m_length; }
    qint64 position() const { return m_position; }

public slots:
    void open() override;
    void close() override;
    bool start(int samplingRate) override;
    bool stop() override;
    bool hasBattery() override { return false; }
    bool hasImpedance() override { return false; }
    bool hasAccelerometer() override { return false; }
    QString deviceType() override { return QStringLiteral("EDFVirtualDevice"); }
    QString deviceVersion() override { return QStringLiteral("1"); }

    void onDataTimer();

private:
    qint64 now() const;
    void unload();

    NTimer* m_timer;
    QString m_path;
    std::unique_ptr<EDFReader> m_reader;
    EdfSampleWindow m_window;
    qint64 m_memoryLimit = EdfSampleWindow::kDefaultMemoryLimitBytes;
    qint64 m_previousTick = 0;
    float m_carry = 0.0f;
    float m_samplesPerMs = 1.0f;
    qint64 m_length = 0;
    int m_samplesThisTick = 0;
    qint64 m_position = 0;
    Clock m_clock;
};
