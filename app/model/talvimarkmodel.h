#pragma once

#include "api/talvimarkmodelaccess.h"
#include "devices/deviceinfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class DeredoCore;
class HTWSServer;
class NTimer;
class Portal;
class QThread;
class TalvimarkSettings;
class UserManager;
class VirtualDevicesSettings;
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

    QObject* mainWindow() const { return m_mainWindow; }
    void setMainWindow(QObject* window) { m_mainWindow = window; }

public slots:
    // Stops every record and device, ends each engine and its thread in their own thread. Safe to
    // call twice; returns once every engine thread has ended.
    void finish();

    void favoriteDeviceTriggerAutoStart(DeviceInfo info);
    void manualCancelFavoriteDeviceAutoStart();

    // slot -1: every engine.
    void applySpectrumSettings(int slot = -1);
    void applyMeditationSettings(int slot = -1);
    void applyConcentrationSettings(int slot = -1);

signals:
    void favoriteDeviceChanged(QString deviceName);
    // Seconds left before the favourite device starts; -1 when the countdown was cancelled.
    void favoriteDeviceTimeout(int countdown);
    void foundDevicesChanged();
    void finished();

private:
    bool m_ready = false;
    QString m_recordsFolder;
    QString m_webFolder;
    int m_apiPort = 2336;
    StartOptions m_options;
    QList<DeredoCore*> m_engines;
    QList<QThread*> m_threads;
    QList<Portal*> m_portals;
    QList<DeviceInfo> m_found;
    int m_countdown = -1;
    QPointer<QObject> m_mainWindow;
};
