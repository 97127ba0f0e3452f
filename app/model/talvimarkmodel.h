#pragma once

#include "api/talvimarkmodelaccess.h"
#include "devices/deviceinfo.h"
#include "infra/connectionhelper.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class BleTransport;
class DeredoCore;
class EngineCalls;
class HTWSServer;
class MachineBenchmark;
class NTimer;
class Portal;
class QThread;
class TalvimarkSettings;
class UserManager;
class VirtualDevicesSettings;
class WindowsSystemInfo;
struct DeredoDataResult;

// The application model: owns every long-lived object of the application. It loads the settings,
// creates one engine per device slot (each in a QThread of its own named "C1".."C4", with its
// mental-state controller), applies the settings to every engine, starts the command server,
// auto-starts the favourite device, adds the settings to every record's log and shuts everything
// down in order (finish()).
//
// The window and the command server only connect to it: engine operations are posted to the
// engine's thread, engine signals arrive here queued.
class TalvimarkModel : public QObject, public TalvimarkModelAccess
{
    Q_OBJECT
public:
    // A yes/no question for the user (title, text); answers false when nobody can be asked.
    using Question = std::function<bool(const QString& title, const QString& text)>;
    // The equipment warning (text); returns true when the user ticked "Do not show this message
    // again".
    using Warning = std::function<bool(const QString& text)>;

    // What the start-up decides beyond the constructor's arguments.
    struct StartOptions
    {
        QString settingsFile;       // empty: "Settings.xml" in the application's data folder
        QString virtualDevicesFile; // empty: "VirtualDevices.xml" beside the settings file
        int webSocketPort = 1336;
        bool startServer = true;
        bool simulateBle = false; // discover the simulated peripherals instead of the radio
        bool demo = false;        // offer the virtual devices and start the generator on slot 0
        Question ask;             // null: every question is answered no (headless)
        Warning warn;             // null: the warning goes to the diagnostic console only
        // Creates the command server on the model (step "start the server"); null: no server.
        // The result gets the model as parent when it has none, and is started when startServer.
        std::function<HTWSServer*(TalvimarkModel&)> createServer;
        QString edfFile;      // replay this file: the EDF player is started on slot 0
        QString recordFolder; // record on slot 0 into this folder once its device runs
        // The equipment facts of this machine (not owned); null: no equipment check.
        const WindowsSystemInfo* systemInfo = nullptr;
        // Where the machine measurement is cached; empty: beside the settings file.
        QString benchmarkCacheFile;
        // Adds the measurement's workloads beyond the engine pipeline (the window's trace
        // drawing where a window exists); null: the engine pipeline alone.
        std::function<void(MachineBenchmark&)> addBenchmarkWorkloads;
    };

    TalvimarkModel(QString recordsFolder, int apiPort, QString webFolder, QObject* parent = nullptr);
    TalvimarkModel(QString recordsFolder, int apiPort, QString webFolder, const StartOptions& options,
                   QObject* parent = nullptr);
    ~TalvimarkModel() override;

    bool isReady() const { return m_ready; }

    // ---- TalvimarkModelAccess ----
    int engineCount() const override;
    DeredoCore* engine(int index) const override;
    bool isDeviceStarted(DeredoCore* core) const override;
    bool isDataGrabMode(DeredoCore* core) const override;
    TalvimarkSettings* settings() const override;
    VirtualDevicesSettings* virtualDeviceSettings() const override;
    QString recordsFolder() const override;
    int apiPort() const override;
    void startDeviceSearch(int index) override;
    QString favoriteDevice() const override;
    void setFavoriteDevice(const QString& deviceName) override;
    Portal* portal(int index) const override;
    UserManager* userManager() const override;

    QList<DeredoCore*> engines() const { return m_engines; }
    QList<QThread*> threads() const { return m_threads; }
    QString webFolder() const { return m_webFolder; }
    // The command server, null when it was not started.
    HTWSServer* dataServer() const;
    // Devices found by the first engine's current search, oldest first.
    QList<DeviceInfo> foundDevices() const { return m_found; }
    int favoriteCountdown() const { return m_countdown; }
    bool isAutoStartArmed() const { return m_autoStartArmed; }
    // Arms the favourite-device auto-start again (it disarms itself when it fires).
    void armFavoriteAutoStart() { m_autoStartArmed = true; }
    // The settings that differed from their recommended values at the last version change, as
    // "key = current -> default" lines (empty when none differed or the version did not change).
    QStringList recommendedChanges() const { return m_recommendedChanges; }
    // The equipment warning's text, empty when the machine is fine or was not checked.
    QString equipmentWarning() const { return m_equipmentWarning; }

    QObject* mainWindow() const { return m_mainWindow; }
    void setMainWindow(QObject* window) { m_mainWindow = window; }

public slots:
    // Stops every record and device, ends each engine and its thread in their own thread. Safe to
    // call twice; returns once every engine thread has ended.
    void finish();

    // The favourite device's auto-start. A found device that is the favourite (by name or serial
    // number) starts a countdown of five one-second ticks (favoriteDeviceTimeout 4, 3, 2, 1, 0),
    // then starts on the first engine. The auto-start is armed at construction and disarms on the
    // first match, so that a user who stops or changes the device is not overruled by the next
    // search: later matches are ignored until armFavoriteAutoStart() or until a new favourite that
    // is already among the found devices is chosen (choosing it is asking for it). A new search,
    // a device started on the first engine and manualCancelFavoriteDeviceAutoStart() cancel a
    // running countdown (favoriteDeviceTimeout -1).
    void favoriteDeviceTriggerAutoStart(DeviceInfo info);
    void manualCancelFavoriteDeviceAutoStart();

    // slot -1: every engine.
    void applySpectrumSettings(int slot = -1);
    void applyMeditationSettings(int slot = -1);
    void applyConcentrationSettings(int slot = -1);
    void applyAllSpectrumSettings() { applySpectrumSettings(-1); }
    void applyAllMeditationSettings() { applyMeditationSettings(-1); }
    void applyAllConcentrationSettings() { applyConcentrationSettings(-1); }
    void applyFilterSettings();

signals:
    void favoriteDeviceChanged(QString deviceName);
    // Seconds left before the favourite device starts; -1 when the countdown was cancelled.
    void favoriteDeviceTimeout(int countdown);
    void foundDevicesChanged();
    // Every engine has applied its start-up settings (the first queued call has run in each).
    void enginesReady();
    void finished();

private:
    void build();
    void loadSettings();
    void createEngine(int slot);
    void connectSettings();
    void applyVersionChange();
    void checkEquipment();
    void startSessionOptions();
    void onRecordStarted(int slot);
    void onDataResult(int slot, const DeredoDataResult& result);
    void onFirstEngineDeviceFound(const DeviceInfo& info);
    void cancelCountdown();
    void onCountdownTick();
    bool isFavorite(const DeviceInfo& info) const;
    DeredoCore* engineAt(int slot) const;
    template <typename F> void inEngine(int slot, F function);
    Q_INVOKABLE void noteEngineReady();

    bool m_ready = false;
    QString m_recordsFolder;
    QString m_webFolder;
    int m_apiPort = 2336;
    StartOptions m_options;
    QList<DeredoCore*> m_engines;
    QList<QThread*> m_threads;
    QList<Portal*> m_portals;
    QList<EngineCalls*> m_calls; // parallel to the engines; model thread only
    QList<int> m_resultCounters;
    QList<DeviceInfo> m_found;
    TalvimarkSettings* m_settings = nullptr;
    VirtualDevicesSettings* m_virtualSettings = nullptr;
    UserManager* m_userManager = nullptr;
    BleTransport* m_transport = nullptr;
    QPointer<HTWSServer> m_server;
    NTimer* m_countdownTimer = nullptr;
    DeviceInfo m_countdownDevice;
    int m_countdown = -1;
    bool m_autoStartArmed = true;
    int m_slotCount = 1;
    int m_enginesPending = 0;
    bool m_sessionDeviceStarted = false;
    bool m_sessionRecordStarted = false;
    QStringList m_recommendedChanges;
    QString m_equipmentWarning;
    std::unique_ptr<ConnectionHelper> m_connections;
    // Guards the engine and portal lists: command threads read them while finish() empties them.
    mutable std::mutex m_listMutex;
    QPointer<QObject> m_mainWindow;
};
