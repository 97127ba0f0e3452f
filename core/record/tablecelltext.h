#pragma once

#include "files/cellnumberformat.h"

#include <QByteArray>

// The text of one table cell, appended to a line without any allocation of its own: the same
// text as NumericTableCSV::formatCell, which builds each cell through a QVariant and QLocale
// strings (several allocations per cell, too slow for a TMD row of hundreds of cells per
// block). Rare cases (non-finite, huge or rounding-to-zero negative values, the 'g' format)
// are handed to formatCell itself.
class TableCellText
{
public:
    static void append(QByteArray& out, double value, CellNumberFormat format);
};
