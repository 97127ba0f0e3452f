/*
 * Keeps an owned list of channel descriptions with a parallel vector of filter chains, and
 * converts the list to and from JSON and line text. Every edit to m_channels makes the matching
 * edit to m_filterChains, so chain i always belongs to channel i. Chains are built only by
 * createChannelFilterList, from each channel's values, and are run block by block by
 * applyChannelFilters. The destructor and both assignments delete the owned channels through
 * clearChannel.
 */
#include "dsp/montage.h"

#include <QJsonArray>

Montage::Montage(const QList<AmplifierChannel*>& channels)
{
    m_channels.reserve(channels.size());
    for (AmplifierChannel* c : channels)
        if (c)
            m_channels.append(c);
    // One empty chain per kept channel. Null entries were skipped, so the positions line up.
    m_filterChains.resize(size_t(m_channels.size()));
}

Montage::Montage(const QJsonObject& json)
{
    fromJson(json);
}

Montage::Montage(const QString& fileText)
{
    makeNewListFromFile(fileText);
}

Montage::Montage(const Montage& other)
{
    copyFrom(other);
}

Montage::Montage(Montage&& other) noexcept
    : m_fileName(std::move(other.m_fileName)), m_name(std::move(other.m_name)),
      m_channels(std::move(other.m_channels)), m_filterChains(std::move(other.m_filterChains)),
      m_sampleFreq(other.m_sampleFreq)
{
    // Clearing other leaves its destructor nothing to delete, so no channel is deleted twice.
    other.m_channels.clear();
    other.m_filterChains.clear();
}

Montage& Montage::operator=(const Montage& other)
{
    if (this != &other) {
        clearChannel();
        copyFrom(other);
    }
    return *this;
}

Montage& Montage::operator=(Montage&& other) noexcept
{
    if (this != &other) {
        // The channels held before are deleted before the other montage's channels are taken over.
        clearChannel();
        m_fileName = std::move(other.m_fileName);
        m_name = std::move(other.m_name);
        m_channels = std::move(other.m_channels);
        other.m_channels.clear();
        m_filterChains = std::move(other.m_filterChains);
        other.m_filterChains.clear();
        m_sampleFreq = other.m_sampleFreq;
    }
    return *this;
}

Montage::~Montage()
{
    clearChannel();
}

void Montage::copyFrom(const Montage& other)
{
    m_fileName = other.m_fileName;
    m_name = other.m_name;
    m_sampleFreq = other.m_sampleFreq;
    other.copyChannels(m_channels);
    m_filterChains.clear();
    m_filterChains.resize(size_t(m_channels.size()));
}

QJsonObject Montage::toJson() const
{
    QJsonArray list;
    for (const AmplifierChannel* c : m_channels)
        list.append(c->toJson());
    QJsonObject o;
    o.insert(QStringLiteral("chan_list"), list);
    o.insert(QStringLiteral("file_name"), m_fileName);
    o.insert(QStringLiteral("name"), m_name);
    return o;
}

void Montage::fromJson(const QJsonObject& json)
{
    if (json.contains(QStringLiteral("name")))
        setMontageName(json.value(QStringLiteral("name")).toString());
    if (json.contains(QStringLiteral("chan_list"))) {
        const QJsonArray list = json.value(QStringLiteral("chan_list")).toArray();
        // Appends to whatever channels already exist; the JSON constructor starts empty, so there
        // it builds the whole list. push_back gives each new channel an empty chain.
        for (const QJsonValue& v : list)
            push_back(new AmplifierChannel(v.toObject()));
    }
}

void Montage::setMontageName(const QString& name)
{
    m_name = name;
    // "EEG" gives "EEG.xml". A name with ".xml" anywhere in it, such as "a.xml", is kept as it is.
    m_fileName = name.contains(QStringLiteral(".xml")) ? name : name + QStringLiteral(".xml");
}

void Montage::makeNewListFromFile(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.isEmpty())
        return;
    clearChannel();
    for (const QString& line : lines) {
        // Files saved on Windows end their lines with CR LF: a blank line there is a lone CR.
        if (line.isEmpty() || line == QLatin1String("\r"))
            continue;
        push_back(new AmplifierChannel(line));
    }
}

QString Montage::toText() const
{
    QString text;
    for (const AmplifierChannel* c : m_channels)
        text += c->makeTextView();
    return text;
}

void Montage::push_back(AmplifierChannel* channel)
{
    if (!channel)
        return;
    m_channels.append(channel);
    // An empty chain at the same position keeps the two vectors in step.
    m_filterChains.emplace_back();
}

void Montage::insert(int position, AmplifierChannel* channel)
{
    if (!channel)
        return;
    // Out-of-range positions are clamped: -3 inserts at the front, and any position past the end
    // appends.
    const int at = qBound(0, position, m_channels.size());
    m_channels.insert(at, channel);
    m_filterChains.emplace(m_filterChains.begin() + at);
}

AmplifierChannel* Montage::erase(int position)
{
    if (position < 0 || position >= m_channels.size())
        return nullptr;
    m_channels.remove(position);
    m_filterChains.erase(m_filterChains.begin() + position);
    // After the removal the next channel has moved into this position. With five channels, erasing
    // 2 returns the former channel 3, and erasing 4 returns null. The removed channel is not
    // deleted, so the caller owns it.
    return m_channels.value(position);
}

void Montage::removeChannel(int position)
{
    if (position < 0 || position >= m_channels.size())
        return;
    delete m_channels.takeAt(position);
    m_filterChains.erase(m_filterChains.begin() + position);
}

void Montage::resize(unsigned size)
{
    // The count is capped at 1 << 20 so that the unsigned size always fits QVector's int size.
    const int n = int(qMin<unsigned>(size, 1u << 20));
    while (m_channels.size() > n)
        delete m_channels.takeLast();
    while (m_channels.size() < n)
        m_channels.append(new AmplifierChannel());
    // Chains of kept channels stay, and new channels get empty ones.
    m_filterChains.resize(size_t(n));
}

void Montage::clearChannel()
{
    qDeleteAll(m_channels);
    m_channels.clear();
    m_filterChains.clear();
}

void Montage::copyChannels(QVector<AmplifierChannel*>& target) const
{
    qDeleteAll(target);
    target.clear();
    target.reserve(m_channels.size());
    for (const AmplifierChannel* c : m_channels)
        target.append(new AmplifierChannel(c));
}

QStringList Montage::getChannelNames() const
{
    QStringList names;
    names.reserve(m_channels.size());
    for (const AmplifierChannel* c : m_channels)
        names << c->getName();
    return names;
}

int Montage::getIndexByName(const QString& name) const
{
    for (int i = 0; i < m_channels.size(); ++i)
        if (m_channels[i]->getName() == name)
            return i;
    return -1;
}

QSet<int> Montage::getECGChannel() const
{
    QSet<int> positions;
    for (int i = 0; i < m_channels.size(); ++i)
        if (m_channels[i]->getType() == ChannelTypes::ECG)
            positions.insert(i + 1);
    return positions;
}

void Montage::setCurrentSampleFreq(float hz)
{
    m_sampleFreq = hz;
    for (AmplifierChannel* c : qAsConst(m_channels))
        c->setSamplingFrequency(hz);
}

void Montage::rebuildMontageChannelList()
{
    for (int i = 0; i < m_channels.size(); ++i)
        if (m_channels[i]->getIndex() != i + 1)
            m_channels[i]->setIndex(i + 1);
}

FilterChain::Settings Montage::channelFilterSettings(const AmplifierChannel& channel)
{
    FilterChain::Settings s;
    s.sampleRate = channel.getSamplingFrequency();
    s.lowPassHz = channel.getLPF();
    // The orders and the notch width are fixed here; only the cut-off and notch frequencies come
    // from the channel.
    s.lowPassOrder = 4;
    s.highPassHz = channel.getHPF();
    s.highPassOrder = 4;
    s.notchHz = channel.getBSF();
    s.notchWidth = 3.0f;
    s.order = FilterChain::Order::LowPassFirst;
    return s;
}

void Montage::createChannelFilterList()
{
    for (int i = 0; i < m_channels.size(); ++i) {
        FilterChain& chain = m_filterChains[size_t(i)];
        // A chain that already exists keeps its state and its old settings. Changed filter values
        // take effect only after removeChannelFilterList.
        if (chain.isEmpty())
            chain.rebuild(channelFilterSettings(*m_channels[i]));
    }
}

void Montage::removeChannelFilterList()
{
    for (FilterChain& chain : m_filterChains)
        chain.clear();
}

FilterChain* Montage::channelFilters(int position)
{
    if (position < 0 || position >= m_channels.size())
        return nullptr;
    // The pointer points into a std::vector, so an insert or push_back can reallocate it.
    return &m_filterChains[size_t(position)];
}

const FilterChain* Montage::channelFilters(int position) const
{
    if (position < 0 || position >= m_channels.size())
        return nullptr;
    return &m_filterChains[size_t(position)];
}

void Montage::applyChannelFilters(int position, float* data, int count)
{
    if (FilterChain* chain = channelFilters(position))
        chain->process(data, count);
}

void Montage::makeChannelDataList(QVector<ChannelData>& list) const
{
    // Only the names are set; the other fields of entries already in list are kept.
    list.resize(m_channels.size());
    for (int i = 0; i < m_channels.size(); ++i)
        list[i].name = m_channels[i]->getName();
}
