#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Resolves the `--signals` arguments of `talvimark-file dump` against a file's signal labels.
// Each argument is a comma-separated list; an item is a label (exact, surrounding blanks
// ignored) or the signal's number counting from 1 in file order. A label wins over a number, so
// a signal labelled "2" is found by its label; a label that names several signals, or that
// contains a comma, is chosen by number.
class SignalChoice
{
public:
    // Indexes into labels, in the order asked (repeats kept). False with *error when an item
    // names no signal or several.
    static bool resolve(const QStringList& arguments, const QStringList& labels, QVector<int>* indexes,
                        QString* error);
};
