/*
 * Implements the amplifier channel: shared editor text lists filled once per process, per-channel
 * filter settings whose offered-value lists grow as values are set, and the JSON, one-line text
 * and table-column forms. Every constructor first calls initOfferedValues. That call fills the
 * shared lists on first use and resets the channel's own offered lists to the defaults, so the
 * filter setters that follow can append to them. The setters also empty the cached filter summary,
 * which getTextFilterView rebuilds on demand.
 */
#include "devices/amplifierchannel.h"

#include "infra/texthelper.h"

#include <mutex>

QStringList AmplifierChannel::st_GroupRange;
QStringList AmplifierChannel::st_TypeRange;
QStringList AmplifierChannel::st_LPFRange;
QStringList AmplifierChannel::st_HPFRange;
QStringList AmplifierChannel::st_BSFRange;

namespace {
// Default offered filter values in Hz, 0 meaning off. Every channel starts from copies of these,
// and the shared range texts are made from them.
const QList<float> kLpfOffered = {0, 20, 30, 40, 50, 60, 70};
const QList<float> kHpfOffered = {0, 0.5f, 1, 2, 5, 10, 20, 50};
const QList<float> kBsfOffered = {0, 50, 60};
} // namespace

void AmplifierChannel::initStaticLists()
{
    // Engines build their montages in their own threads: the lists are filled exactly once, and
    // every constructor waits here until they are complete. Afterwards they are only read.
    static std::once_flag filled;
    std::call_once(filled, [] {
        QStringList groups;
        // 137 entries, the texts "0" to "136".
        groups.reserve(137);
        for (int i = 0; i <= 136; ++i)
            groups << QString::number(i);
        st_GroupRange = groups;
        st_TypeRange = ChannelTypes::allTexts();
        st_LPFRange = floatTexts(kLpfOffered);
        st_HPFRange = floatTexts(kHpfOffered);
        st_BSFRange = floatTexts(kBsfOffered);
    });
}

// Must run before any filter setter: it replaces the channel's offered lists with the defaults, so
// calling it later would drop values the setters had appended.
void AmplifierChannel::initOfferedValues()
{
    initStaticLists();
    m_filters.lpfValues = kLpfOffered;
    m_filters.hpfValues = kHpfOffered;
    m_filters.bsfValues = kBsfOffered;
}

// Only the default constructor starts with scale 1; the others take the given, copied or parsed
// scale, or 0.
AmplifierChannel::AmplifierChannel() : m_scale(1.0f)
{
    initOfferedValues();
}

AmplifierChannel::AmplifierChannel(int index, float scale, ChannelType type)
    : m_index(index), m_type(type), m_scale(scale)
{
    initOfferedValues();
}

// A null pointer leaves member defaults (scale 0) and the default offered lists. Otherwise the
// offered lists are copied as they are, so values the source appended stay selectable, while the
// cached texts start empty.
AmplifierChannel::AmplifierChannel(const AmplifierChannel* other)
{
    initOfferedValues();
    if (!other)
        return;
    m_index = other->m_index;
    m_name = other->m_name;
    m_type = other->m_type;
    m_scale = other->m_scale;
    m_group = other->m_group;
    m_filters.LPF = other->m_filters.LPF;
    m_filters.HPF = other->m_filters.HPF;
    m_filters.BSF = other->m_filters.BSF;
    m_filters.samplingFrequency = other->m_filters.samplingFrequency;
    m_filters.lpfValues = other->m_filters.lpfValues;
    m_filters.hpfValues = other->m_filters.hpfValues;
    m_filters.bsfValues = other->m_filters.bsfValues;
}

// Missing keys read as 0, or as an empty name. The filters go through the setters, so a value
// outside the defaults is appended: LPF 35 gives lpfValues 0, 20, ..., 70, 35. The sampling
// frequency is not read and keeps its default.
AmplifierChannel::AmplifierChannel(const QJsonObject& json)
{
    initOfferedValues();
    m_index = json.value(QStringLiteral("index")).toInt(0);
    m_name = json.value(QStringLiteral("name")).toString();
    m_type = ChannelType(json.value(QStringLiteral("type")).toInt(0));
    m_scale = float(json.value(QStringLiteral("scale")).toDouble(0.0));
    m_group.G1 = quint32(json.value(QStringLiteral("G1")).toInt(0));
    m_group.G2 = quint32(json.value(QStringLiteral("G2")).toInt(0));
    const QJsonObject f = json.value(QStringLiteral("filters")).toObject();
    setLPF(float(f.value(QStringLiteral("LPF")).toDouble(0.0)));
    setHPF(float(f.value(QStringLiteral("HPF")).toDouble(0.0)));
    setBSF(float(f.value(QStringLiteral("BSF")).toDouble(0.0)));
}

AmplifierChannel::AmplifierChannel(const QString& line) : AmplifierChannel()
{
    // Overrides the 1 set by the default constructor, so a line too short to parse leaves scale 0.
    m_scale = 0.0f;
    parseStringData(line);
}

// Only the values are written, not the sampling frequency or the offered lists. Groups go out as
// 64-bit integers so that the whole unsigned 32-bit range fits.
QJsonObject AmplifierChannel::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("index"), m_index);
    o.insert(QStringLiteral("name"), m_name);
    o.insert(QStringLiteral("type"), int(m_type));
    o.insert(QStringLiteral("scale"), double(m_scale));
    o.insert(QStringLiteral("G1"), qint64(m_group.G1));
    o.insert(QStringLiteral("G2"), qint64(m_group.G2));
    QJsonObject f;
    f.insert(QStringLiteral("LPF"), double(m_filters.LPF));
    f.insert(QStringLiteral("HPF"), double(m_filters.HPF));
    f.insert(QStringLiteral("BSF"), double(m_filters.BSF));
    o.insert(QStringLiteral("filters"), f);
    return o;
}

QString AmplifierChannel::makeTextView() const
{
    // The last key is written as BSO, which parseStringData accepts because it goes by position.
    return QStringLiteral("index=%1;name=%2;type=%3;g1=%4;g2=%5;scale=%6;LPF=%7;HPF=%8;BSO=%9\n")
        .arg(m_index)
        .arg(m_name, getTextType())
        .arg(m_group.G1)
        .arg(m_group.G2)
        .arg(TextHelper::shortFloat(m_scale), TextHelper::shortFloat(m_filters.LPF),
             TextHelper::shortFloat(m_filters.HPF), TextHelper::shortFloat(m_filters.BSF));
}

void AmplifierChannel::parseStringData(const QString& line)
{
    const QStringList parts = line.split(QLatin1Char(';'));
    // With 7 or 8 fields the later filter values keep what they had; fields past the ninth are
    // ignored.
    if (parts.size() < 7)
        return;
    // Numbers tolerate the trailing line feed of the last field and surrounding blanks.
    auto toFloat = [](const QString& s) { return s.trimmed().toFloat(); };
    auto toInt = [](const QString& s) { return s.trimmed().toInt(); };
    for (int i = 0; i < parts.size() && i < 9; ++i) {
        // A field without '=' is skipped, leaving that member unchanged.
        const int eq = parts[i].indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // The value ends at any further '=': "name=a=b" gives "a". Number text that does not parse
        // becomes 0, while the name is kept untrimmed.
        const QString value = parts[i].mid(eq + 1).section(QLatin1Char('='), 0, 0);
        switch (i) {
        case 0: m_index = toInt(value); break;
        case 1: m_name = value; break;
        case 2: setTextChannelType(value); break;
        case 3: m_group.G1 = quint32(toInt(value)); break;
        case 4: m_group.G2 = quint32(toInt(value)); break;
        case 5: m_scale = toFloat(value); break;
        case 6: setLPF(toFloat(value)); break;
        case 7: setHPF(toFloat(value)); break;
        case 8: setBSF(toFloat(value)); break;
        }
    }
}

void AmplifierChannel::setTextChannelType(const QString& text)
{
    m_type = ChannelTypes::fromText(text);
}

QString AmplifierChannel::getTextType() const
{
    return ChannelTypes::toText(m_type);
}

// Exact float comparison. New values go to the end, so the list is in setting order rather than
// sorted.
void AmplifierChannel::offer(QList<float>& list, float value)
{
    if (!list.contains(value))
        list.append(value);
}

void AmplifierChannel::setLPF(float hz)
{
    // Empties the cached summary so getTextFilterView rebuilds it; editing m_filters through
    // getFilterRef does not empty it.
    m_filterText.clear();
    m_filters.LPF = hz;
    offer(m_filters.lpfValues, hz);
}

void AmplifierChannel::setHPF(float hz)
{
    m_filterText.clear();
    m_filters.HPF = hz;
    offer(m_filters.hpfValues, hz);
}

void AmplifierChannel::setBSF(float hz)
{
    m_filterText.clear();
    m_filters.BSF = hz;
    offer(m_filters.bsfValues, hz);
}

void AmplifierChannel::setFilterData(const Filters& f)
{
    // Goes through the setters, so the cache is emptied and each value joins its offered list.
    setLPF(f.LPF);
    setHPF(f.HPF);
    setBSF(f.BSF);
}

QStringList AmplifierChannel::floatTexts(const QList<float>& values)
{
    QStringList list;
    list.reserve(values.size());
    for (float v : values)
        list << TextHelper::shortFloat(v);
    return list;
}

QStringList AmplifierChannel::getLPFValues()
{
    // Rebuilt on every call, so it includes values appended since the last call, in the order
    // getCurrentIndexLPF indexes.
    m_lpfTexts = floatTexts(m_filters.lpfValues);
    return m_lpfTexts;
}

QStringList AmplifierChannel::getHPFValues()
{
    m_hpfTexts = floatTexts(m_filters.hpfValues);
    return m_hpfTexts;
}

QStringList AmplifierChannel::getBSFValues()
{
    m_bsfTexts = floatTexts(m_filters.bsfValues);
    return m_bsfTexts;
}

int AmplifierChannel::getCurrentIndexLPF() const
{
    // A value not in the list gives -1, which is clamped to 0, the first entry. The setters always
    // offer what they set, so this happens only after direct edits through getFilterRef.
    return qMax(0, m_filters.lpfValues.indexOf(m_filters.LPF));
}

int AmplifierChannel::getCurrentIndexHPF() const
{
    return qMax(0, m_filters.hpfValues.indexOf(m_filters.HPF));
}

int AmplifierChannel::getCurrentIndexBSF() const
{
    return qMax(0, m_filters.bsfValues.indexOf(m_filters.BSF));
}

QString AmplifierChannel::getTextValue(int column) const
{
    switch (column) {
    case 0: return QString::number(m_index);
    case 1: return getTextType();
    case 2: return m_name;
    case 3: return QString::number(m_group.G1);
    case 4: return QString::number(m_group.G2);
    case 5: return TextHelper::shortFloat(m_scale);
    case 6: return TextHelper::shortFloat(m_filters.HPF);
    case 7: return TextHelper::shortFloat(m_filters.LPF);
    case 8: return TextHelper::shortFloat(m_filters.BSF);
    default: return QString();
    }
}

QString AmplifierChannel::getTextFilterView()
{
    // An empty text means not built yet; the three setters empty it.
    if (m_filterText.isEmpty())
        m_filterText = QStringLiteral("LP:%1 HP:%2 BS:%3")
                           .arg(TextHelper::shortFloat(m_filters.LPF), TextHelper::shortFloat(m_filters.HPF),
                                TextHelper::shortFloat(m_filters.BSF));
    return m_filterText;
}
