#pragma once

#include <QChar>
#include <QString>
#include <QVector>

// The record labels: up to ten short texts, each with a key that puts it into the running record
// as an annotation (Ctrl and the key). Kept in the "RecordLabels" setting, one label per line:
// "<key><TAB><text>", or just "<text>", in which case the label takes the first free key of
// 1, 2, ... 9, 0. A key is one letter or digit (kept upper case); an unusable or repeated key is
// replaced by the next free one, so every label stays reachable.
struct RecordLabel
{
    QChar key;
    QString text;
    bool operator==(const RecordLabel& other) const { return key == other.key && text == other.text; }
};

class RecordLabels
{
public:
    static constexpr int MaxLabels = 10;

    // Empty lines are skipped; lines beyond the tenth label are dropped.
    static QVector<RecordLabel> parse(const QString& settingText);
    static QString serialize(const QVector<RecordLabel>& labels);
    // The label of a key (matched case-insensitively), or null when no label has it.
    static const RecordLabel* find(const QVector<RecordLabel>& labels, QChar key);
    // "Ctrl+" and the key, as the panel shows it.
    static QString keyText(QChar key);
    // The first of 1..9, 0 that no label uses; a null QChar when all ten are taken.
    static QChar freeKey(const QVector<RecordLabel>& labels);
};
