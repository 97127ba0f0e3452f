/*
 * Carries engine events to the push hub for each node and topic. Each node has an atomic word of
 * wanted topic bits, set by onDemandChanged from the hub's demandChanged. The handlers attached by
 * connectEngine run in the engines' threads: they skip unwanted topics, copy what they need into
 * Pending items and post them to the shared Inbox. The first post of a batch queues one
 * deliverPending call on the bridge's thread, which drains the inbox and publishes each item with
 * JSON built by payloadOf. A timer publishes link statistics while any node wants them.
 */
#include "api/push/enginepushbridge.h"

#include "api/basederedocorenodecommand.h"
#include "api/enginenodeaccess.h"
#include "api/htwspushhub.h"
#include "core/deredocore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimer>

#include <cmath>

namespace {
// Topics are used as bit flags in each node's wanted word; onDemandChanged recognises only the
// topics listed here.
constexpr EnginePushBridge::Topic allTopics[] = {
    EnginePushBridge::Filtered, EnginePushBridge::Raw,      EnginePushBridge::Rhythms,
    EnginePushBridge::Indices,  EnginePushBridge::Spectrum, EnginePushBridge::Quality,
    EnginePushBridge::Link,     EnginePushBridge::Device,   EnginePushBridge::Record};

// Wall-clock milliseconds since the epoch, stamped as the time of most pushed items.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Index values are JSON numbers; -1 (unset) stays -1.
double number(float v)
{
    // NaN and infinity are also sent as -1, since JSON has no number for them.
    return std::isfinite(v) ? double(v) : -1.0;
}

// Every channel in storage of its own (the iterator constructor never shares).
QVector<QVector<float>> deepCopy(const QVector<QVector<float>>& channels)
{
    QVector<QVector<float>> out;
    out.reserve(channels.size());
    for (const QVector<float>& channel : channels)
        out.append(QVector<float>(channel.constBegin(), channel.constEnd()));
    return out;
}

// The handlers' connections are made in the server's thread and called in the engines' threads;
// Qt hands the connection over under its own locks, which ThreadSanitizer does not see. Every
// handler passes through this lock before it reads what its connection captured, and the bridge
// holds it while it connects and disconnects, so the hand-over is visible.
std::mutex& connectionHandOver()
{
    // One mutex serves every bridge; a function-local static is initialised once, even when it is
    // first reached from several threads.
    static std::mutex mutex;
    return mutex;
}

void handOverVisible()
{
    // Locked and released at once; its only effect is ordering against the bridge's connect and
    // disconnect.
    std::lock_guard<std::mutex> lock(connectionHandOver());
}

QJsonObject indexJson(const RhythmNormSample& s)
{
    // The smoothed value is sent as "level".
    return {{QStringLiteral("level"), number(s.smoothed)},
            {QStringLiteral("value"), number(s.value)},
            {QStringLiteral("low"), number(s.low)},
            {QStringLiteral("top"), number(s.top)}};
}
} // namespace

// Nodes outside 0..nodes-1 want nothing; the relaxed load only filters, so an engine thread may
// see a demand change slightly later.
bool EnginePushBridge::Inbox::wants(int node, Topic topic) const
{
    return node >= 0 && node < nodes && (wanted[size_t(node)].load(std::memory_order_relaxed) & topic) != 0;
}

// Posts made after the destructor cleared target are dropped. Only the first post of a batch
// queues a wake, and deliverPending clears wakePosted when it takes the batch.
void EnginePushBridge::Inbox::post(Pending&& item)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!target)
        return;
    pending.push_back(std::move(item));
    if (!wakePosted) {
        wakePosted = true;
        // By name, under the lock: no functor of ours crosses threads, and the bridge cannot be
        // deleted between the check above and the post (its destructor takes this lock first).
        QMetaObject::invokeMethod(target, "deliverPending", Qt::QueuedConnection);
    }
}

EnginePushBridge::EnginePushBridge(HTWSPushHub* hub, EngineNodeAccess* nodes, QObject* parent)
    : QObject(parent), m_hub(hub), m_nodes(nodes), m_inbox(std::make_shared<Inbox>()),
      m_linkTimer(new QTimer(this))
{
    const QMap<QString, QString> descriptions = topicDescriptions();
    for (auto it = descriptions.constBegin(); it != descriptions.constEnd(); ++it)
        m_hub->registerTopic(it.key(), it.value());

    // Without node access the count is 0: no engine is connected and onDemandChanged rejects every
    // node.
    const int count = m_nodes ? m_nodes->engineCount() : 0;
    m_inbox->nodes = count;
    // At least one element is allocated even with no engines; only the first count are
    // initialised, and wants never reads past them.
    m_inbox->wanted.reset(new std::atomic<quint32>[size_t(std::max(1, count))]);
    for (int i = 0; i < count; ++i)
        m_inbox->wanted[size_t(i)].store(0);
    // target is set before any engine is connected, so the first post can already queue a wake.
    m_inbox->target = this;

    connect(m_hub, &HTWSPushHub::demandChanged, this, &EnginePushBridge::onDemandChanged);
    m_linkTimer->setInterval(linkIntervalMs);
    connect(m_linkTimer, &QTimer::timeout, this, &EnginePushBridge::publishLink);
    // Held until every engine is connected, so handlers that pass handOverVisible see the
    // completed connections.
    std::lock_guard<std::mutex> lock(connectionHandOver());
    for (int i = 0; i < count; ++i)
        if (DeredoCore* core = m_nodes->engine(i))
            connectEngine(core, i);
}

EnginePushBridge::~EnginePushBridge()
{
    {
        // Disconnecting under the hand-over lock stops further handler calls; a handler already
        // running still holds the Inbox through its shared pointer.
        std::lock_guard<std::mutex> lock(connectionHandOver());
        for (const QMetaObject::Connection& c : qAsConst(m_connections))
            disconnect(c);
    }
    // With target cleared under the inbox mutex, any later post is dropped and the queued items
    // are discarded.
    std::lock_guard<std::mutex> lock(m_inbox->mutex);
    m_inbox->target = nullptr;
    m_inbox->pending.clear();
}

// These names are the hub's topic keys, used for registration, demand matching and publishing.
QString EnginePushBridge::topicName(Topic topic)
{
    switch (topic) {
    case Filtered: return QStringLiteral("filtered");
    case Raw: return QStringLiteral("raw");
    case Rhythms: return QStringLiteral("rhythms");
    case Indices: return QStringLiteral("indices");
    case Spectrum: return QStringLiteral("spectrum");
    case Quality: return QStringLiteral("quality");
    case Link: return QStringLiteral("link");
    case Device: return QStringLiteral("device");
    case Record: return QStringLiteral("record");
    }
    return QString();
}

// Registered with the hub in the constructor as the help text of each topic.
QMap<QString, QString> EnginePushBridge::topicDescriptions()
{
    return {
        {topicName(Filtered),
         tr("every block of filtered samples as the engine produces it: 'data' (one array per channel, "
            "uV, two decimals); 'index' is the running index of the block's first sample, so the next "
            "block starts at index + the block's length and any other start means samples were lost. "
            "Example: {\"push\":\"filtered\",\"node\":0,\"index\":5000,\"t\":1700000000000,"
            "\"data\":[[1.25,0.5],[-3.1,2.02]]}")},
        {topicName(Raw), tr("every block after montage, before the filters; as 'filtered'")},
        {topicName(Rhythms),
         tr("on every spectrum frame: 'rhythms', per channel {'channel','alpha','beta','gamma','delta',"
            "'theta','amplitude'} (powers, uV^2; amplitude uV)")},
        {topicName(Indices),
         tr("on every spectrum frame: 'meditation' and 'concentration' ({'level' (the index in %, -1 "
            "before it is known),'value','low','top'}, when computed) and 'custom' (name -> last value "
            "of each custom algorithm)")},
        {topicName(Spectrum),
         tr("on every spectrum frame: 'spectra' (one array of amplitudes per channel, uV), 'step' (Hz "
            "between bins, bin k at k * step) and 'channels'")},
        {topicName(Quality), tr("on every spectrum frame: 'quality', 0..100 per channel")},
        {topicName(Link),
         tr("once a second: 'link' {'blocksReceived','samplesReceived','packetsLost','lostRuns',"
            "'nonFiniteSamples','malformedBlocks','measuredRate','msSinceLastBlock'}")},
        {topicName(Device),
         tr("'event': 'started' (with 'device'), 'stopped' or 'packetsLost' (with 'count')")},
        {topicName(Record),
         tr("'event': 'started' (with 'path'), 'paused', 'continued' or 'stopped' (with 'paths' and "
            "'duration' in s)")},
    };
}

// Every connection is direct, so each handler runs in the emitting engine's thread. Handlers
// capture only the Inbox pointer, the engine and the node index, never the bridge, and the
// connections are kept for the destructor.
void EnginePushBridge::connectEngine(DeredoCore* core, int node)
{
    const std::shared_ptr<Inbox> inbox = m_inbox;
    m_connections << connect(
        core, &DeredoCore::newDataByChannel, this,
        [inbox, core, node](const QVector<QVector<float>>& block) {
            handOverVisible();
            // Demand is read once, so the whole block is judged by one state of the bits.
            const bool filtered = inbox->wants(node, Filtered);
            const bool raw = inbox->wants(node, Raw);
            if ((!filtered && !raw) || block.isEmpty())
                return;
            // Emitted in the engine's thread right after the block: no other block came in between.
            const qint64 end = core->sampleIndex();
            // The block's start is the engine's index minus the first channel's length: a
            // 250-sample block ending at index 5000 starts at 4750.
            const qint64 first = end - block.first().size();
            const qint64 t = nowMs();
            if (filtered) {
                Pending item{Filtered, node, first, t};
                // Copied because the item is read later in the bridge's thread.
                item.samples = deepCopy(block);
                inbox->post(std::move(item));
            }
            if (raw) {
                qint64 next = 0;
                qint64 from = first;
                // Raw samples are requested from first onward; the item uses the start that the
                // call reports back in from.
                QVector<QVector<float>> samples = core->getRawDataSince(first, &next, &from);
                {
                    Pending item{Raw, node, from, t};
                    item.samples = std::move(samples); // the engine's copy, ours alone
                    inbox->post(std::move(item));
                }
            }
        },
        Qt::DirectConnection);

    m_connections << connect(
        core, &DeredoCore::newDeredoDataResult, this,
        [inbox, core, node](const DeredoDataResult& result) {
            handOverVisible();
            // Only frames that carry a new spectrum produce rhythm, index or spectrum pushes.
            if (!result.newSpectrum)
                return;
            const bool rhythms = inbox->wants(node, Rhythms);
            const bool indices = inbox->wants(node, Indices);
            const bool spectrum = inbox->wants(node, Spectrum);
            if (!rhythms && !indices && !spectrum)
                return;
            // All three items share the engine's current sample index and the result's own
            // timestamp rather than nowMs.
            const qint64 index = core->sampleIndex();
            const qint64 t = result.timestamp;
            // Channel names are fetched once for both the rhythm and the spectrum items.
            const QStringList names = core->getCurrentMontageChannelNames();
            if (rhythms) {
                Pending item{Rhythms, node, index, t};
                // The rhythms are copied into the item's own vector before they cross threads.
                item.rhythms =
                    QVector<StandartRhythmSample>(result.rhythms.constBegin(), result.rhythms.constEnd());
                item.names = names;
                inbox->post(std::move(item));
            }
            if (indices) {
                Pending item{Indices, node, index, t};
                item.meditationPresent = result.meditationPresent;
                item.meditation = result.meditation;
                item.concentrationPresent = result.concentrationPresent;
                item.concentration = result.concentration;
                // Custom algorithm values are read now, in the engine thread, and kept as
                // name-value pairs.
                const QMap<QString, double> values = core->getCustomAlgorithmValues();
                for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                    item.customValues.append({it.key(), it.value()});
                inbox->post(std::move(item));
            }
            if (spectrum) {
                Pending item{Spectrum, node, index, t};
                item.samples = deepCopy(core->getLastSpectrum());
                item.names = names;
                item.frequencyStep = core->getSpectrumFrequencyStep();
                inbox->post(std::move(item));
            }
        },
        Qt::DirectConnection);

    m_connections << connect(
        core, &DeredoCore::newSignalQuality, this,
        [inbox, core, node](const QList<int>& quality) {
            handOverVisible();
            if (!inbox->wants(node, Quality))
                return;
            // The quality payload is built here, already as JSON; payloadOf passes it through
            // unchanged.
            QJsonArray values;
            for (int q : quality)
                values.append(q);
            Pending item{Quality, node, core->sampleIndex(), nowMs()};
            item.payload = QJsonObject{{QStringLiteral("quality"), values}};
            inbox->post(std::move(item));
        },
        Qt::DirectConnection);

    // Called by the handlers below, after their handOverVisible().
    auto event = [inbox, core, node](Topic topic, QJsonObject payload) {
        if (!inbox->wants(node, topic))
            return;
        Pending item{topic, node, core->sampleIndex(), nowMs()};
        item.payload = std::move(payload);
        inbox->post(std::move(item));
    };
    const QString eventKey = QStringLiteral("event");
    m_connections << connect(
        core, &DeredoCore::deviceStarted, this,
        [event, core, eventKey] {
            handOverVisible();
            // The device description is read from the engine at the moment it starts.
            event(Device, {{eventKey, QStringLiteral("started")},
                           {QStringLiteral("device"), core->getCurrentDevice().toJson()}});
        },
        Qt::DirectConnection);
    m_connections << connect(
        core, &DeredoCore::deviceStopped, this,
        [event, eventKey] {
            handOverVisible();
            event(Device, {{eventKey, QStringLiteral("stopped")}});
        },
        Qt::DirectConnection);
    m_connections << connect(
        core, &DeredoCore::packetsLost, this,
        [event, eventKey](int count) {
            handOverVisible();
            event(Device, {{eventKey, QStringLiteral("packetsLost")}, {QStringLiteral("count"), count}});
        },
        Qt::DirectConnection);
    m_connections << connect(
        core, &DeredoCore::recordStarted, this,
        [event, eventKey](const QString& path) {
            handOverVisible();
            event(Record, {{eventKey, QStringLiteral("started")}, {QStringLiteral("path"), path}});
        },
        Qt::DirectConnection);
    m_connections << connect(
        core, &DeredoCore::recordPaused, this,
        [event, eventKey] {
            handOverVisible();
            event(Record, {{eventKey, QStringLiteral("paused")}});
        },
        Qt::DirectConnection);
    m_connections << connect(
        core, &DeredoCore::recordContinued, this,
        [event, eventKey] {
            handOverVisible();
            event(Record, {{eventKey, QStringLiteral("continued")}});
        },
        Qt::DirectConnection);
    m_connections << connect(
        core, &DeredoCore::recordStopped, this,
        [event, eventKey](const QStringList& paths, float seconds) {
            handOverVisible();
            // The duration in seconds goes out as a JSON number and the paths as an array of
            // strings.
            event(Record, {{eventKey, QStringLiteral("stopped")},
                           {QStringLiteral("paths"), QJsonArray::fromStringList(paths)},
                           {QStringLiteral("duration"), double(seconds)}});
        },
        Qt::DirectConnection);
}

// Ignores nodes out of range and topic text that matches no topic; otherwise it sets or clears
// that topic's bit atomically, then runs the link timer exactly while at least one node wants
// link.
void EnginePushBridge::onDemandChanged(const QString& topicText, int node, bool wanted)
{
    if (node < 0 || node >= m_inbox->nodes)
        return;
    for (Topic topic : allTopics) {
        if (topicName(topic) != topicText)
            continue;
        if (wanted)
            m_inbox->wanted[size_t(node)].fetch_or(topic);
        else
            m_inbox->wanted[size_t(node)].fetch_and(~quint32(topic));
    }
    bool link = false;
    for (int i = 0; i < m_inbox->nodes; ++i)
        link = link || m_inbox->wants(i, Link);
    // The isActive check avoids restarting a running timer, which would push back its next
    // timeout.
    if (link && !m_linkTimer->isActive())
        m_linkTimer->start();
    else if (!link)
        m_linkTimer->stop();
}

// Each node that wants link and has an engine gets its own push, indexed by the engine's count of
// received samples.
void EnginePushBridge::publishLink()
{
    for (int node = 0; node < m_inbox->nodes; ++node) {
        DeredoCore* core = m_inbox->wants(node, Link) ? m_nodes->engine(node) : nullptr;
        if (!core)
            continue;
        const LinkStatistics s = core->linkStatistics();
        const QJsonObject link{{QStringLiteral("blocksReceived"), double(s.blocksReceived)},
                               {QStringLiteral("samplesReceived"), double(s.samplesReceived)},
                               {QStringLiteral("packetsLost"), double(s.packetsLost)},
                               {QStringLiteral("lostRuns"), s.lostRuns},
                               {QStringLiteral("nonFiniteSamples"), double(s.nonFiniteSamples)},
                               {QStringLiteral("malformedBlocks"), double(s.malformedBlocks)},
                               {QStringLiteral("measuredRate"), double(s.measuredRate)},
                               {QStringLiteral("msSinceLastBlock"), double(s.msSinceLastBlock)}};
        m_hub->publish(topicName(Link), node, s.samplesReceived, nowMs(), {{QStringLiteral("link"), link}});
    }
}

void EnginePushBridge::deliverPending()
{
    // The batch is swapped out and wakePosted cleared under the lock, so any later post queues a
    // fresh wake; publishing runs outside the lock and keeps the posting order.
    std::vector<Pending> pending;
    {
        std::lock_guard<std::mutex> lock(m_inbox->mutex);
        pending.swap(m_inbox->pending);
        m_inbox->wakePosted = false;
    }
    for (const Pending& item : pending)
        m_hub->publish(topicName(item.topic), item.node, item.index, item.timeMs, payloadOf(item));
}

QJsonObject EnginePushBridge::payloadOf(const Pending& item) const
{
    // Starts from the payload filled in the engine thread (quality, device and record) and adds
    // the fields built only here, in the bridge's thread.
    QJsonObject payload = item.payload;
    switch (item.topic) {
    case Filtered:
    case Raw:
        // One array per channel, in the item's channel order.
        payload[QStringLiteral("data")] = BaseDeredoCoreNodeCommand::channelWiseToJson(item.samples);
        break;
    case Rhythms: {
        QJsonArray rhythms;
        for (int c = 0; c < item.rhythms.size(); ++c) {
            const StandartRhythmSample& r = item.rhythms[c];
            // A rhythm without a matching channel name gets an empty string.
            rhythms.append(QJsonObject{{QStringLiteral("channel"), item.names.value(c)},
                                       {QStringLiteral("alpha"), number(r.alpha)},
                                       {QStringLiteral("beta"), number(r.beta)},
                                       {QStringLiteral("gamma"), number(r.gamma)},
                                       {QStringLiteral("delta"), number(r.delta)},
                                       {QStringLiteral("theta"), number(r.theta)},
                                       {QStringLiteral("amplitude"), number(r.amplitude)}});
        }
        payload[QStringLiteral("rhythms")] = rhythms;
        break;
    }
    case Indices: {
        if (item.meditationPresent)
            payload[QStringLiteral("meditation")] = indexJson(item.meditation);
        if (item.concentrationPresent)
            payload[QStringLiteral("concentration")] = indexJson(item.concentration);
        QJsonObject custom;
        for (const auto& [name, value] : item.customValues)
            custom[name] = std::isfinite(value) ? value : QJsonValue();
        payload[QStringLiteral("custom")] = custom;
        break;
    }
    case Spectrum: {
        payload[QStringLiteral("spectra")] = BaseDeredoCoreNodeCommand::channelWiseToJson(item.samples);
        payload[QStringLiteral("step")] = double(item.frequencyStep);
        payload[QStringLiteral("channels")] = QJsonArray::fromStringList(item.names);
        break;
    }
    case Quality:
    case Link:
    case Device:
    // These topics already carry their full payload from the engine thread.
    case Record: break;
    }
    return payload;
}
