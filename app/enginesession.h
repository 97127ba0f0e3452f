#pragma once

#include <QObject>
#include <QString>

class BleTransport;
class DeredoCore;
class QTextStream;
class QThread;
class QTimer;
class TalvimarkSettings;
class VirtualDevicesSettings;
struct DeviceInfo;

// The console form of the application until the window exists: one engine in its worker thread
// ("C1") searches (Bluetooth LE, or the simulated peripherals, plus the virtual devices), starts
// the first device that matches the options, optionally records, and prints once a second what
// arrives: rate, link statistics, the indices and the RMS of each filtered channel.
class EngineSession : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool simulateBle = false;
        bool generatorOnly = false; // no Bluetooth search; the signal generator
        QString edfFile;            // replay this file through the EDF player (no Bluetooth search)
        QString keyFile;            // belt signing keys; empty: the built-in key file
        QString recordFolder;       // empty: no record
        int searchSeconds = 6;
    };

    EngineSession(const Options& options, TalvimarkSettings& settings, QTextStream& out,
                  QObject* parent = nullptr);
    ~EngineSession() override;

    void start();
    // Stops the record (printing its files) and the device, and ends the engine's thread.
    void finish();

private:
    void onDeviceFound(const DeviceInfo& info);
    void onSearchFinished();
    void onDeviceStarted();
    void startFound(const DeviceInfo& info);
    void report();
    template <typename F> void inEngine(F f, bool wait = false);

    Options m_options;
    TalvimarkSettings& m_settings;
    QTextStream& m_out;
    QThread* m_thread = nullptr;
    DeredoCore* m_engine = nullptr;
    BleTransport* m_transport = nullptr;
    VirtualDevicesSettings* m_virtual = nullptr;
    QTimer* m_report = nullptr;
    bool m_started = false;
    bool m_recording = false;
};
