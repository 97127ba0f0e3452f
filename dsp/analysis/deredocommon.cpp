/*
 * Holds the rhythm lists as function-local statics and answers lookups by name over the extended
 * table. RhythmTable() copies StandardRhythms() and appends mu, so the first five entries of both
 * lists are always in the same order.
 */
#include "dsp/analysis/deredocommon.h"

namespace {

// The symbols are written as UTF-8 escapes so that the source stays plain ASCII.
const QString kAlpha = QString::fromUtf8("\xCE\xB1");
const QString kBeta = QString::fromUtf8("\xCE\xB2");
const QString kGamma = QString::fromUtf8("\xCE\xB3");
const QString kDelta = QString::fromUtf8("\xCE\xB4");
const QString kTheta = QString::fromUtf8("\xCE\xB8");
const QString kMu = QString::fromUtf8("\xCE\xBC");

// A linear search over RhythmTable(), so mu is found as well; matching is case-sensitive and the
// first entry with the name wins. The returned pointer points into the static list and stays valid
// for the program's lifetime.
const RhythmRef* findRhythm(const QString& name)
{
    for (const RhythmRef& r : DeredoCommon::RhythmTable()) {
        if (r.name == name)
            return &r;
    }
    return nullptr;
}

} // namespace

const QList<RhythmRef>& DeredoCommon::StandardRhythms()
{
    // Built once (thread-safe static initialisation) and shared by every engine thread.
    static const QList<RhythmRef> rhythms{
        RhythmRef(QStringLiteral("alpha"), kAlpha, 8.0f, 14.0f, QStringLiteral("#7C2")),
        RhythmRef(QStringLiteral("beta"), kBeta, 14.0f, 35.0f, QStringLiteral("#C21")),
        RhythmRef(QStringLiteral("gamma"), kGamma, 35.0f, 50.0f, QStringLiteral("#EB0")),
        RhythmRef(QStringLiteral("delta"), kDelta, 0.5f, 4.0f, QStringLiteral("#657")),
        RhythmRef(QStringLiteral("theta"), kTheta, 4.0f, 8.0f, QStringLiteral("#28D")),
    };
    return rhythms;
}

const QList<RhythmRef>& DeredoCommon::RhythmTable()
{
    // The lambda runs only once. Calling StandardRhythms() inside it initialises that list first
    // if nothing has done so yet.
    static const QList<RhythmRef> table = [] {
        QList<RhythmRef> t = StandardRhythms();
        t.append(RhythmRef(QStringLiteral("mu"), kMu, 0.0f, 0.0f, QStringLiteral("#7BF")));
        return t;
    }();
    return table;
}

QString DeredoCommon::RhythmSymbol(const QString& name)
{
    const RhythmRef* r = findRhythm(name);
    return r ? r->symbol : QString();
}

QString DeredoCommon::RhythmColorText(const QString& name)
{
    const RhythmRef* r = findRhythm(name);
    return r ? r->colorText : QString();
}
