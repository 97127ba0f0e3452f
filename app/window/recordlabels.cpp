/*
 * Converts the RecordLabels setting text to labels and back, and finds labels by key. parse works
 * in two passes. The first keeps an explicit key only when it is a single ASCII letter or digit
 * that no earlier line has already taken. The second fills every remaining key from the default
 * order, so a default never takes a key that a later line claims explicitly.
 */
#include "app/window/recordlabels.h"

#include <QStringList>

namespace {
const QString DefaultKeys = QStringLiteral("1234567890");

bool usable(QChar key)
{
    // The ASCII limit rejects non-Latin letters and digits, even after toUpper.
    return key.isLetterOrNumber() && key.unicode() < 128;
}
} // namespace

QVector<RecordLabel> RecordLabels::parse(const QString& settingText)
{
    QVector<RecordLabel> labels;
    QVector<QString> pendingTexts; // labels whose key is assigned once the explicit keys are known
    QVector<int> pendingIndex;
    const QStringList lines = settingText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Only accepted labels count, so blank lines and lines without text do not use up the ten
        // places.
        if (labels.size() >= MaxLabels)
            break;
        RecordLabel label;
        const int tab = line.indexOf(QLatin1Char('\t'));
        QString keyPart;
        if (tab >= 0) {
            keyPart = line.left(tab).trimmed();
            label.text = line.mid(tab + 1).trimmed();
        } else {
            label.text = line.trimmed();
        }
        if (label.text.isEmpty())
            continue;
        // "a\tTea" gives key 'A'. "ab\tTea" and "\tTea" give a null key, and that label takes a
        // default key in the second pass.
        const QChar key = keyPart.size() == 1 ? keyPart.at(0).toUpper() : QChar();
        if (usable(key) && !find(labels, key))
            label.key = key;
        labels << label;
    }
    // Labels without a (usable, unique) key get the free default keys in their order.
    for (RecordLabel& label : labels) {
        if (!label.key.isNull())
            continue;
        // Example: "Tea" followed by "1\tCoffee": Coffee keeps 1 from the first pass, so Tea gets
        // 2.
        label.key = freeKey(labels);
    }
    return labels;
}

QString RecordLabels::serialize(const QVector<RecordLabel>& labels)
{
    QStringList lines;
    for (const RecordLabel& label : labels) {
        QString text = label.text;
        // A tab or line break inside a text would break the one-label-per-line format, so each
        // becomes a space.
        text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
        lines << QString(label.key) + QLatin1Char('\t') + text.trimmed();
    }
    return lines.join(QLatin1Char('\n'));
}

const RecordLabel* RecordLabels::find(const QVector<RecordLabel>& labels, QChar key)
{
    // Stored keys are upper case, so the searched key is upper-cased too; 'a' finds the label with
    // 'A'.
    const QChar upper = key.toUpper();
    for (const RecordLabel& label : labels)
        if (!label.key.isNull() && label.key == upper)
            return &label;
    return nullptr;
}

QString RecordLabels::keyText(QChar key)
{
    return QStringLiteral("Ctrl+") + key;
}

QChar RecordLabels::freeKey(const QVector<RecordLabel>& labels)
{
    for (QChar key : DefaultKeys)
        if (!find(labels, key))
            return key;
    return QChar();
}
