#pragma once

#include "api/talvimarkmodelaccess.h"
#include "infra/settings/generatortype.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class DeredoCore;
class QThread;
class TalvimarkSettings;
class VirtualDevicesSettings;

// The application model as the command server sees it, over real engines: each engine runs in a
// QThread of its own with the generator virtual device offered, the settings live in a temporary
// folder. Tests start the generator on an engine, then talk to the engines through the commands
// and check the engines directly.
//
// Everything handed to an engine's thread goes through EngineTask (a std::mutex hand-over that
// ThreadSanitizer sees); waiting for it uses a std::promise.
class TestModel : public QObject, public TalvimarkModelAccess
{
    Q_OBJECT
public:
    // The generator of each engine: a sine of `frequency` Hz and `amplitude` uV on every channel.
    struct Generator
    {
        QString channels = QStringLiteral("O1,O2");
        int rate = 250;
        float frequency = 10.0f;
        float amplitude = 100.0f;
        GeneratorTypes::GeneratorType type = GeneratorTypes::Sine;
    };
    static constexpr float spectrumWindowSeconds = 1.0f;
    static constexpr float spectrumStepSeconds = 0.2f;

    // One engine with the default generator.
    explicit TestModel(QObject* parent = nullptr);
    explicit TestModel(const QList<Generator>& engines, QObject* parent = nullptr);
    ~TestModel() override;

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
    // No mental-state controllers here.
    Portal* portal(int index) const override;
    // No user accounts here.
    UserManager* userManager() const override;

    // ---- for tests ----
    void setApiPort(int port) { m_apiPort = port; }
    VirtualDevicesSettings* generatorSettings(int index) const;
    // Runs work in the engine's thread and waits for it (false when it did not run in time).
    bool runInEngine(int index, const std::function<void(DeredoCore*)>& work, int timeoutMs = 10000);
    // Searches, starts the generator with spectra and both indices and waits until it runs.
    bool startGenerator(int index, int timeoutMs = 10000);
    bool stopDevice(int index);
    // How often the server asked for a search on the engine.
    int searchRequests(int index) const;
    QString folder() const { return m_dir.path(); }

private:
    struct Node
    {
        QThread* thread = nullptr;
        DeredoCore* engine = nullptr;
        std::unique_ptr<VirtualDevicesSettings> generator;
        std::unique_ptr<std::atomic<int>> searches;
    };

    QTemporaryDir m_dir;
    std::unique_ptr<TalvimarkSettings> m_settings;
    std::vector<Node> m_nodes;
    int m_apiPort = 0;
};
