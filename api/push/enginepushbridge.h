#pragma once

#include "core/deredodataresult.h"

#include <QJsonObject>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class DeredoCore;
class EngineNodeAccess;
class HTWSPushHub;
class QTimer;

// Feeds the push hub from the engines: registers the topics ("filtered", "raw", "rhythms",
// "indices", "spectrum", "quality", "link", "device", "record") and publishes each engine node's
// output on them while, and only while, someone subscribes to that topic of that node.
//
// Every message carries "index": for the sample topics the running index of its first sample
// (DeredoCore::sampleIndex counting, since the device started), for the others the engine's
// sample count when it was produced; and "t", ms since the epoch.
//
// Threads. The bridge lives in the hub's thread (the server's). It listens to the engines with
// direct connections, so its handlers run in each engine's thread at the moment of the emit; they
// only take the values (implicitly shared containers) and the sample index and queue them under a
// mutex, with one queued wake-up for any number of them. Turning the values into JSON and sending
// happen in the bridge's thread, so the engine does no server work and a push leaves one event
// loop turn after the emit. A topic nobody subscribes to costs the engine one atomic load.
//
// What a handler takes from the engine is copied into storage of its own in the engine's thread:
// the engine reuses its block vectors, and Qt's copy-on-write decides with a relaxed load
// whether it may write into a vector again, which orders nothing against a reader in another
// thread.
class EnginePushBridge : public QObject
{
    Q_OBJECT
public:
    enum Topic : quint32 {
        Filtered = 1u << 0,
        Raw = 1u << 1,
        Rhythms = 1u << 2,
        Indices = 1u << 3,
        Spectrum = 1u << 4,
        Quality = 1u << 5,
        Link = 1u << 6,
        Device = 1u << 7,
        Record = 1u << 8,
    };

    // Registers the topics on the hub (before the server builds its reference) and connects every
    // engine of `nodes` (fixed after start-up). The hub must live in the caller's thread.
    EnginePushBridge(HTWSPushHub* hub, EngineNodeAccess* nodes, QObject* parent = nullptr);
    ~EnginePushBridge() override;

    static QString topicName(Topic topic);
    // Topic name -> description, as clients read it in the reference.
    static QMap<QString, QString> topicDescriptions();

    static constexpr int linkIntervalMs = 1000;

private:
    // What a handler in an engine thread hands over; converted to JSON in the bridge's thread.
    struct Pending
    {
        Pending(Topic topic, int node, qint64 index, qint64 timeMs)
            : topic(topic), node(node), index(index), timeMs(timeMs)
        {
        }
        Topic topic;
        int node;
        qint64 index;
        qint64 timeMs;
        // Copies of their own, never storage shared with the engine (see deepCopy()).
        QVector<QVector<float>> samples;
        QVector<StandartRhythmSample> rhythms;
        bool meditationPresent = false;
        RhythmNormSample meditation;
        bool concentrationPresent = false;
        RhythmNormSample concentration;
        QVector<QPair<QString, double>> customValues;
        QStringList names;
        float frequencyStep = 0.0f;
        QJsonObject payload;
    };
    // Shared with the handlers, so that one still running in an engine thread while the bridge
    // is destroyed finds the state alive (and the target gone).
    struct Inbox
    {
        std::mutex mutex;
        std::vector<Pending> pending;
        bool wakePosted = false;
        QObject* target = nullptr; // null once the bridge is going
        std::unique_ptr<std::atomic<quint32>[]> wanted;
        int nodes = 0;

        bool wants(int node, Topic topic) const;
        void post(Pending&& item);
    };

    void connectEngine(DeredoCore* core, int node);
    void onDemandChanged(const QString& topic, int node, bool wanted);
    Q_INVOKABLE void deliverPending();
    void publishLink();
    QJsonObject payloadOf(const Pending& item) const;

    HTWSPushHub* m_hub;
    EngineNodeAccess* m_nodes;
    std::shared_ptr<Inbox> m_inbox;
    QTimer* m_linkTimer;
    QVector<QMetaObject::Connection> m_connections;
};
