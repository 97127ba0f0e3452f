#include "core/record/tablecelltext.h"

#include "files/numerictablecsv.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

int fixedDecimals(CellNumberFormat f)
{
    switch (f) {
    case CellNumberFormat_Double_1precision: return 1;
    case CellNumberFormat_Double_2precision: return 2;
    case CellNumberFormat_Double_3precision: return 3;
    default: return -1;
    }
}

bool integerLimits(CellNumberFormat f, qint64* lo, qint64* hi)
{
    switch (f) {
    case CellNumberFormat_Int8: *lo = -128, *hi = 127; return true;
    case CellNumberFormat_Int16: *lo = -32768, *hi = 32767; return true;
    case CellNumberFormat_Int32:
        *lo = std::numeric_limits<qint32>::min(), *hi = std::numeric_limits<qint32>::max();
        return true;
    case CellNumberFormat_Int64:
        *lo = std::numeric_limits<qint64>::min(), *hi = std::numeric_limits<qint64>::max();
        return true;
    default: return false;
    }
}

} // namespace

void TableCellText::append(QByteArray& out, double value, CellNumberFormat format)
{
    char buf[64];
    qint64 lo = 0, hi = 0;
    if (integerLimits(format, &lo, &hi)) {
        // Rounded and saturated to the column's type, as the table does.
        qint64 v = 0;
        if (!std::isfinite(value))
            v = 0;
        else if (value >= 9.2e18)
            v = std::numeric_limits<qint64>::max();
        else if (value <= -9.2e18)
            v = std::numeric_limits<qint64>::min();
        else
            v = qint64(std::llround(value));
        v = std::min(hi, std::max(lo, v));
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, int(r.ptr - buf));
        return;
    }
    const int decimals = fixedDecimals(format);
    const double half = decimals == 1 ? 0.05 : decimals == 2 ? 0.005 : 0.0005;
    // Fall back for what the short path does not reproduce: the 'g' format, non-finite values,
    // values too large for the tie rule below (its neighbour must stay within half a last digit), and
    // negative values that round to zero (their sign is the locale code's choice).
    if (decimals < 0 || !std::isfinite(value) || std::fabs(value) >= 1e12 || (value < 0 && value > -half) ||
        std::signbit(value) != (value < 0)) {
        out += NumericTableCSV::formatCell(value, format);
        return;
    }
    // to_chars rounds an exact tie to even, the table's formatter away from zero: a value that
    // lies exactly halfway is printed through its neighbour away from zero.
    double v = value;
    const double scale = decimals == 1 ? 20.0 : decimals == 2 ? 200.0 : 2000.0;
    // The fraction alone (exact) keeps the product small enough to be checked for exactness.
    const double fraction = v - std::trunc(v);
    const double twice = fraction * scale;
    if (std::fma(fraction, scale, -twice) == 0.0 && twice == std::trunc(twice) &&
        std::fmod(twice, 2.0) != 0.0)
        v = std::nextafter(v, v < 0 ? -HUGE_VAL : HUGE_VAL);
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, int(r.ptr - buf));
}
