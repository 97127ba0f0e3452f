/*
 * Builds a rhythm-table entry, copying each argument and parsing the colour text into a QColor.
 */
#include "dsp/analysis/rhythmref.h"

// color is constructed from the same string as colorText, so the two match on construction.
RhythmRef::RhythmRef(const QString& rhythmName, const QString& rhythmSymbol, float low, float high,
                     const QString& rhythmColorText)
    : name(rhythmName), symbol(rhythmSymbol), colorText(rhythmColorText), color(rhythmColorText),
      lowFrequency(low), highFrequency(high)
{
}
