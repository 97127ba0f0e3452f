/*
 * Computes a frequency-band share per channel from spectrum frames. The constructor and each
 * montage change turn the channels text into a list of indexes, and internalProcessSpectrum sums
 * the bins of each selected channel and combines the channel percentages by mode. fromJson checks
 * the JSON fields and builds an instance, using modeFromText to map the mode text.
 */
#include "dsp/analysis/customrhythmalgorithm.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

CustomRhythmAlgorithm::CustomRhythmAlgorithm(const QString& name, const QString& color, double low,
                                             double high, const QString& channels, int mode, QObject* parent)
    : CustomBCIAlgorithm(parent), m_name(name), m_low(low), m_high(high), m_color(color),
      m_channels(channels), m_mode(mode)
{
    // Called here as a plain member call: the virtual is this class's own.
    CustomRhythmAlgorithm::updateChannelInfo();
}

CustomRhythmAlgorithm::~CustomRhythmAlgorithm() = default;

void CustomRhythmAlgorithm::updateChannelInfo()
{
    // The list is rebuilt from scratch on each call, so indexes resolved against an earlier
    // montage never survive a change.
    m_channelIndexes.clear();
    if (m_channels.isEmpty())
        return;
    const QStringList known = deviceChannels();
    const QStringList items = m_channels.split(QLatin1Char(','));
    for (const QString& raw : items) {
        const QString item = raw.trimmed();
        bool isNumber = false;
        // A trimmed plain decimal such as "3" becomes index 3. Negative or too large numbers are
        // still stored here and are skipped later in processing. A duplicate item is stored twice
        // and counts twice in the mean.
        const int index = item.toInt(&isNumber, 10);
        if (isNumber) {
            m_channelIndexes.append(index);
            continue;
        }
        // Names need an exact, case-sensitive match and unknown names are dropped. For example,
        // "T3,X9" with T3 at montage position 5 gives [5].
        const int position = known.indexOf(item);
        if (position >= 0)
            m_channelIndexes.append(position);
    }
}

double CustomRhythmAlgorithm::internalProcessSpectrum(QVector<QVector<float>>& spectra, float frequencyStep)
{
    double best = 0.0;
    double sum = 0.0;
    int values = 0;
    auto addChannel = [&](int index) {
        if (index < 0 || index >= spectra.size())
            return;
        const QVector<float>& s = spectra[index];
        float total = 0.0f;
        float band = 0.0f;
        // Bin k has frequency k*frequencyStep, built up by repeated addition. For example, step
        // 0.5 with band 12.5-15 takes bins 25 through 30.
        double f = 0.0;
        for (float a : s) {
            total += a;
            if (f >= m_low && f <= m_high)
                band += a;
            f += frequencyStep;
        }
        // The negated test also rejects a NaN total, not only a zero or negative one.
        if (!(total > 0.0f))
            return;
        // For example, a band sum of 20 out of a total of 80 gives 25.
        const double value = static_cast<double>(band) * 100.0 / total;
        // The first channel value seeds best, so minimum mode never compares against the initial
        // 0.
        if (values == 0)
            best = value;
        else if (m_mode == ModeMaximum)
            best = std::max(best, value);
        else if (m_mode == ModeMinimum)
            best = std::min(best, value);
        sum += value;
        ++values;
    };

    // No list (empty text or nothing resolved) means every channel of this frame.
    if (m_channelIndexes.isEmpty()) {
        for (int i = 0; i < spectra.size(); ++i)
            addChannel(i);
    } else {
        for (int index : qAsConst(m_channelIndexes))
            addChannel(index);
    }
    if (values == 0)
        return 0.0;
    // Any other mode number, ModeAverage included, yields the mean; for example, channel values 20
    // and 30 give 25.
    if (m_mode == ModeMaximum || m_mode == ModeMinimum)
        return best;
    return sum / values;
}

int CustomRhythmAlgorithm::modeFromText(const QString& text)
{
    // This is a prefix match, so "Maximum" and "max" both give ModeMaximum.
    if (text.startsWith(QLatin1String("Max"), Qt::CaseInsensitive))
        return ModeMaximum;
    if (text.startsWith(QLatin1String("Min"), Qt::CaseInsensitive))
        return ModeMinimum;
    return ModeAverage;
}

std::unique_ptr<CustomRhythmAlgorithm> CustomRhythmAlgorithm::fromJson(const QString& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    const QJsonObject o = doc.object();
    // Text that is not valid JSON, or a document that is not an object, yields an empty object
    // here and is refused as well.
    if (o.isEmpty())
        return nullptr;
    if (o.value(QStringLiteral("type")).toString() != QLatin1String("Rhythm"))
        return nullptr;
    const QString name = o.value(QStringLiteral("name")).toString();
    const QString channels = o.value(QStringLiteral("channels")).toString();
    const double low = o.value(QStringLiteral("frequencyLow")).toDouble(0.0);
    const double high = o.value(QStringLiteral("frequencyHigh")).toDouble(0.0);
    // Bounds that are both missing read as 0 and 0, which fails low < high.
    if (name.isEmpty() || channels.isEmpty() || !(low < high))
        return nullptr;
    QString color = o.value(QStringLiteral("color")).toString();
    if (color.isEmpty())
        color = QStringLiteral("#F00");
    auto algorithm = std::make_unique<CustomRhythmAlgorithm>(
        name, color, low, high, channels, modeFromText(o.value(QStringLiteral("mode")).toString()));
    // Only the key's presence counts, so "hidden": false hides the algorithm too.
    if (o.contains(QStringLiteral("hidden")))
        algorithm->setVisibleToControl(false);
    return algorithm;
}
