#pragma once

#include "dsp/analysis/rhythmref.h"

#include <QList>
#include <QString>

// Program-wide rhythm table.
//
// StandardRhythms() is the list of the five bands every spectrum analyzer gets, in the order the
// spectrum viewer draws its legend: alpha, beta, gamma, delta, theta. RhythmTable() adds "mu",
// which has a symbol and a colour but no band (low = high = 0) and is never given to analyzers.
class DeredoCommon
{
public:
    static const QList<RhythmRef>& StandardRhythms();
    static const QList<RhythmRef>& RhythmTable();

    // Symbol and colour text of a rhythm of the table by name; empty for an unknown name.
    static QString RhythmSymbol(const QString& name);
    static QString RhythmColorText(const QString& name);
};
