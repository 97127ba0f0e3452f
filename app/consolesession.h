#pragma once

#include "dsp/filters/filterchain.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <vector>

class AbstractDevice;
class BleDiscoveryAgent;
struct BleConfig;
class BleTransport;
class QBluetoothDeviceInfo;
class QTextStream;

// The console form of the application: looks for a headset or belt over Bluetooth LE (or the
// simulated peripherals), streams from the first one it recognises through the default filter
// chain and reports what arrives; falls back to the signal generator when no device is found.
class ConsoleSession : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool simulateBle = false;
        bool generatorOnly = false;
        QString keyFile; // belt signing keys; empty: the built-in key file
        int searchSeconds = 6;
    };

    ConsoleSession(const Options& options, QTextStream& out, QObject* parent = nullptr);
    ~ConsoleSession() override;

    void start();
    void finish();

private:
    void startSearch();
    void onDeviceDiscovered(const QBluetoothDeviceInfo& info);
    void onSearchEnded(const QString& reason);
    void useDevice(AbstractDevice* device, const QString& label);
    void startGenerator();
    BleConfig bleConfig() const;
    void onData(const QVector<QVector<float>>& block);

    Options m_options;
    QTextStream& m_out;
    BleTransport* m_transport = nullptr;
    BleDiscoveryAgent* m_agent = nullptr;
    AbstractDevice* m_device = nullptr;
    std::vector<FilterChain> m_chains; // one per channel
    float m_chainRate = 0.0f;
    qint64 m_blocks = 0;
    qint64 m_lastReport = 0;
};
