#pragma once

#include <QByteArray>

// How a column of a NumericTableCSV is written: its text form and its binary type.
enum CellNumberFormat {
    CellNumberFormat_Double = 0, // 'g', 6 significant digits; binary "double"
    CellNumberFormat_Int8 = 1,   // integer; binary "int8"
    CellNumberFormat_Int16 = 2,  // integer; binary "int16"
    CellNumberFormat_Int = 3,    // integer; binary "int32"
    CellNumberFormat_Int32 = CellNumberFormat_Int,
    CellNumberFormat_Int64 = 4,             // 64-bit integer; binary "int64"
    CellNumberFormat_Double_1precision = 5, // fixed, 1 decimal; binary "float"
    CellNumberFormat_Double_2precision = 6, // fixed, 2 decimals; binary "float"
    CellNumberFormat_Double_3precision = 7, // fixed, 3 decimals; binary "double"
};

namespace CellNumberFormats {
// "double", "int8", "int16", "int32", "int64", "float".
QByteArray typeName(CellNumberFormat format);
// Bytes of the binary form.
int typeSize(CellNumberFormat format);
} // namespace CellNumberFormats
