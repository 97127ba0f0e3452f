// The TMD rows are formatted by TableCellText on the data path; the table's own formatter
// (NumericTableCSV::formatCell) is the oracle: every cell must read the same.
#include "core/record/tablecelltext.h"
#include "files/numerictablecsv.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

class TestTableCellText : public QObject
{
    Q_OBJECT

private slots:
    void sameAsTheTable_data()
    {
        QTest::addColumn<double>("value");
        // Exact binary ties (0.125, 2.5, 4.5), decimal halves that are not exact in binary (2.675,
        // 1.005), halves at the int8 and int16 edges (127.5, -128.5, 32767.5), values past the
        // int64 range (±9.3e18) and signed zero.
        const double specials[] = {
            0.0,     -0.0,   0.125,  -0.125, 0.375,  2.675,        1.005,    0.05,          0.0005,
            -0.004,  -0.005, -0.006, 12.345, 99.995, 1e14 + 0.125, 1e15,     1e12 - 0.0625, 2e11 + 0.0005,
            -1e16,   1e300,  127.4,  127.5,  -128.5, -129.0,       32767.5,  1.7e12,        9.3e18,
            -9.3e18, 1e-300, 4.5,    -4.5,   0.0625, -2.5,         3.0 / 7.0};
        // "%.17g" names each row by the digits that give back the exact double.
        for (double v : specials)
            QTest::addRow("%.17g", v) << v;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    }

    void sameAsTheTable()
    {
        QFETCH(double, value);
        // Each value must match in each of the eight formats.
        for (CellNumberFormat f :
             {CellNumberFormat_Double, CellNumberFormat_Int8, CellNumberFormat_Int16, CellNumberFormat_Int32,
              CellNumberFormat_Int64, CellNumberFormat_Double_1precision, CellNumberFormat_Double_2precision,
              CellNumberFormat_Double_3precision}) {
            QByteArray ours;
            TableCellText::append(ours, value, f);
            QCOMPARE(ours, NumericTableCSV::formatCell(value, f));
        }
    }

    // Ties and near-ties hide among ordinary values: floats with few fraction bits (as the
    // rhythm powers are) and random doubles of all magnitudes the TMD sees.
    void sameAsTheTableForManyValues()
    {
        // The fixed seed repeats the same 200000 values on every run, so a failure can be
        // reproduced.
        QRandomGenerator rng(20261212);
        QByteArray ours;
        for (int i = 0; i < 200000; ++i) {
            // bounded(-4.0) gives a value in (-4, 0], so the exponent lies in (-4, 10).
            const double magnitude = std::pow(10.0, rng.bounded(-4.0) + rng.bounded(10.0));
            double v = (rng.bounded(2) ? -1 : 1) * rng.generateDouble() * magnitude;
            // Odd rows snap to 1/64 steps, e.g. 2.3 becomes round(147.2)/64 = 2.296875.
            if (i % 2)
                v = std::round(v * 64.0) / 64.0; // exact binary fractions: many exact ties
            // Every third row is narrowed through float, like values stored as floats.
            if (i % 3 == 0)
                v = double(float(v));
            for (CellNumberFormat f :
                 {CellNumberFormat_Double_1precision, CellNumberFormat_Double_2precision,
                  CellNumberFormat_Double_3precision, CellNumberFormat_Int8, CellNumberFormat_Int64}) {
                // append adds to the buffer, so it is emptied before each format.
                ours.clear();
                TableCellText::append(ours, v, f);
                const QByteArray table = NumericTableCSV::formatCell(v, f);
                // The value is printed with 17 significant digits so the failing double can be
                // entered again exactly.
                if (ours != table)
                    QFAIL(qPrintable(QStringLiteral("%1 in format %2: %3, table %4")
                                         .arg(v, 0, 'g', 17)
                                         .arg(int(f))
                                         .arg(QString::fromLatin1(ours), QString::fromLatin1(table))));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestTableCellText)
#include "tst_tablecelltext.moc"
