/*
 * Keeps a sparse grid of QVariant cells under named columns. It saves the grid either as
 * separator-terminated text or as a binary form: text lines of names, type names and byte sizes,
 * followed by big-endian rows. Each column's CellNumberFormat, defaulting to Double, sets both the
 * text formatting and the binary width, and integer formats round and saturate through integerOf.
 * load reads only the text form and replaces headers and rows; each cell becomes a qlonglong when
 * it parses as one, otherwise a double, otherwise 0. Unset cells count as 0 wherever they are read
 * or saved.
 */
#include "files/numerictablecsv.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

// save chooses the binary encoding by comparing this name with "float", so the 1- and 2-decimal
// formats are stored as 4-byte floats. Double and Double_3precision fall through to "double".
QByteArray CellNumberFormats::typeName(CellNumberFormat format)
{
    switch (format) {
    case CellNumberFormat_Int8: return "int8";
    case CellNumberFormat_Int16: return "int16";
    case CellNumberFormat_Int32: return "int32";
    case CellNumberFormat_Int64: return "int64";
    case CellNumberFormat_Double_1precision:
    case CellNumberFormat_Double_2precision: return "float";
    case CellNumberFormat_Double:
    case CellNumberFormat_Double_3precision: break;
    }
    return "double";
}

// Each width matches typeName case by case, and save appends exactly this many bytes per cell, so
// the two switches must change together.
int CellNumberFormats::typeSize(CellNumberFormat format)
{
    switch (format) {
    case CellNumberFormat_Int8: return 1;
    case CellNumberFormat_Int16: return 2;
    case CellNumberFormat_Int32: return 4;
    case CellNumberFormat_Int64: return 8;
    case CellNumberFormat_Double_1precision:
    case CellNumberFormat_Double_2precision: return 4;
    case CellNumberFormat_Double:
    case CellNumberFormat_Double_3precision: break;
    }
    return 8;
}

namespace {

bool isIntegerFormat(CellNumberFormat f)
{
    return f == CellNumberFormat_Int8 || f == CellNumberFormat_Int16 || f == CellNumberFormat_Int32 ||
           f == CellNumberFormat_Int64;
}

// Integer value of a cell, rounded and saturated to the column's type.
qint64 integerOf(const QVariant& value, CellNumberFormat f)
{
    qint64 v = 0;
    const int type = value.userType();
    if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::UInt ||
        type == QMetaType::Long || type == QMetaType::Short || type == QMetaType::Char)
        v = value.toLongLong();
    else {
        const double d = value.toDouble();
        // A non-finite value becomes 0. Values at or beyond ±9.2e18 are clamped first, so llround
        // only ever sees values that fit in qint64.
        if (!std::isfinite(d))
            v = 0;
        else if (d >= 9.2e18)
            v = std::numeric_limits<qint64>::max();
        else if (d <= -9.2e18)
            v = std::numeric_limits<qint64>::min();
        else
            v = qint64(std::llround(d));
    }
    qint64 lo = std::numeric_limits<qint64>::min();
    qint64 hi = std::numeric_limits<qint64>::max();
    if (f == CellNumberFormat_Int8) {
        lo = -128;
        hi = 127;
    } else if (f == CellNumberFormat_Int16) {
        lo = -32768;
        hi = 32767;
    } else if (f == CellNumberFormat_Int32) {
        lo = std::numeric_limits<qint32>::min();
        hi = std::numeric_limits<qint32>::max();
    }
    // Saturation to the column type: 300 in an Int8 column gives 127, and -40000 in Int16 gives
    // -32768. Int64 keeps the full range.
    return std::min(hi, std::max(lo, v));
}

} // namespace

NumericTableCSV::NumericTableCSV(QObject* parent) : QObject(parent) {}

void NumericTableCSV::setHeaders(const QStringList& headers)
{
    m_headers = headers;
}

void NumericTableCSV::setCellFormat(int column, CellNumberFormat format)
{
    // The column is not checked against the header list. save only reads formats for columns below
    // the header count.
    m_cellFormats.insert(column, format);
}

void NumericTableCSV::setCellFormat(const QString& column, CellNumberFormat format)
{
    const int i = columnIndex(column);
    // An unknown name gives index -1 and is ignored.
    if (i >= 0)
        setCellFormat(i, format);
}

CellNumberFormat NumericTableCSV::cellFormat(int column) const
{
    // Columns without a set format are Double. save writes them with 6 significant digits or as
    // 8-byte doubles.
    return m_cellFormats.value(column, CellNumberFormat_Double);
}

bool NumericTableCSV::setValue(int row, int column, const QVariant& value)
{
    // row may equal count(), which appends one row; anything larger is refused, so rows never have
    // gaps. The column limit is the header count at the time of the call.
    if (column < 0 || column >= m_headers.size() || row < 0 || row > m_rows.size())
        return false;
    if (row == m_rows.size())
        m_rows.append(QList<QVariant>());
    QList<QVariant>& r = m_rows[row];
    // A row only grows as far as the highest column set, with invalid QVariants in between. This
    // is why every reader maps invalid cells to 0.
    while (r.size() <= column)
        r.append(QVariant());
    r[column] = value;
    return true;
}

bool NumericTableCSV::setValue(int row, const QString& column, const QVariant& value)
{
    // An unknown name gives -1, which the range check turns into false.
    return setValue(row, columnIndex(column), value);
}

QVariant NumericTableCSV::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_headers.size())
        return QVariant();
    const QVariant v = m_rows[row].value(column);
    // A cell that is missing from a short row, or was never set, reads as 0. A row or column out
    // of range gives an invalid QVariant instead.
    return v.isValid() ? v : QVariant(0);
}

QVariant NumericTableCSV::valueAt(int row, const QString& column) const
{
    return valueAt(row, columnIndex(column));
}

QList<QVariant> NumericTableCSV::valuesAt(int column, int fromRow, int toRow) const
{
    QList<QVariant> out;
    // toRow is clamped to count() and fromRow to 0. For example, valuesAt(c, -3, 99) on 5 rows
    // returns rows 0..4.
    if (toRow < 0 || toRow > m_rows.size())
        toRow = m_rows.size();
    for (int r = std::max(0, fromRow); r < toRow; ++r)
        out.append(valueAt(r, column));
    return out;
}

QList<QVariant> NumericTableCSV::valuesAt(const QString& column, int fromRow, int toRow) const
{
    return valuesAt(columnIndex(column), fromRow, toRow);
}

double NumericTableCSV::doubleValueAt(int row, int column) const
{
    // An invalid QVariant converts to 0.0, so reads out of range also yield 0.0 here.
    return valueAt(row, column).toDouble();
}

double NumericTableCSV::doubleValueAt(int row, const QString& column) const
{
    return doubleValueAt(row, columnIndex(column));
}

QVector<double> NumericTableCSV::doubleValuesAt(int column, int fromRow, int toRow) const
{
    QVector<double> out;
    for (const QVariant& v : valuesAt(column, fromRow, toRow))
        out.append(v.toDouble());
    return out;
}

QVector<double> NumericTableCSV::doubleValuesAt(const QString& column, int fromRow, int toRow) const
{
    return doubleValuesAt(columnIndex(column), fromRow, toRow);
}

QByteArray NumericTableCSV::formatCell(const QVariant& value, CellNumberFormat format)
{
    // An invalid cell is written as 0 in either the integer or the floating form.
    const QVariant v = value.isValid() ? value : QVariant(0);
    if (isIntegerFormat(format))
        return QByteArray::number(integerOf(v, format));
    const double d = v.toDouble();
    switch (format) {
    case CellNumberFormat_Double_1precision: return QByteArray::number(d, 'f', 1);
    case CellNumberFormat_Double_2precision: return QByteArray::number(d, 'f', 2);
    case CellNumberFormat_Double_3precision: return QByteArray::number(d, 'f', 3);
    // Double uses 'g' with 6 significant digits: 3.14159265 gives "3.14159" and 1234567 gives
    // "1.23457e+06".
    default: return QByteArray::number(d, 'g', 6);
    }
}

bool NumericTableCSV::save(const QString& path, bool asText) const
{
    // A table without headers or rows returns false before any file is created or truncated.
    if (m_headers.isEmpty() || m_rows.isEmpty())
        return false;
    // Creates missing parent directories. Its result is ignored; if they cannot be made, the open
    // below fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "NumericTableCSV: cannot open" << path << file.errorString();
        return false;
    }
    // Every header and cell is followed by the separator, including the last on each line, as in
    // "a;b;\n1;2;\n". load drops the empty field this leaves at the end.
    const QByteArray sep = m_separator.toUtf8();
    QByteArray out;
    if (!asText)
        out += "[Binary]\n";
    for (const QString& h : m_headers)
        out += h.toUtf8() + sep;
    out += '\n';
    const int columns = m_headers.size();
    if (asText) {
        for (const QList<QVariant>& row : m_rows) {
            for (int c = 0; c < columns; ++c)
                out += formatCell(row.value(c), cellFormat(c)) + sep;
            out += '\n';
        }
        // The whole table goes out in one write. A short write returns false, but the truncated
        // file keeps whatever part was written.
        return file.write(out) == out.size();
    }
    // After the "[Binary]" marker and the names line come a line of type names and a line of byte
    // sizes. The rows follow as raw bytes with no separators or newlines.
    for (int c = 0; c < columns; ++c)
        out += CellNumberFormats::typeName(cellFormat(c)) + sep;
    out += '\n';
    for (int c = 0; c < columns; ++c)
        out += QByteArray::number(CellNumberFormats::typeSize(cellFormat(c))) + sep;
    out += '\n';
    for (const QList<QVariant>& row : m_rows) {
        for (int c = 0; c < columns; ++c) {
            const CellNumberFormat f = cellFormat(c);
            const QVariant v = row.value(c).isValid() ? row.value(c) : QVariant(0);
            // Eight bytes covers the widest type; only typeSize(f) of them are appended.
            uchar b[8];
            const QByteArray type = CellNumberFormats::typeName(f);
            if (isIntegerFormat(f)) {
                const qint64 i = integerOf(v, f);
                switch (f) {
                // integerOf has already saturated i to the column's range, so these narrowing
                // casts keep the value.
                case CellNumberFormat_Int8: b[0] = uchar(qint8(i)); break;
                case CellNumberFormat_Int16: qToBigEndian(qint16(i), b); break;
                case CellNumberFormat_Int32: qToBigEndian(qint32(i), b); break;
                default: qToBigEndian(i, b); break;
                }
            } else if (type == "float") {
                const float x = float(v.toDouble());
                quint32 bits;
                // memcpy moves the IEEE bit pattern into an integer so that qToBigEndian can
                // reorder its bytes.
                std::memcpy(&bits, &x, 4);
                qToBigEndian(bits, b);
            } else {
                const double x = v.toDouble();
                quint64 bits;
                std::memcpy(&bits, &x, 8);
                qToBigEndian(bits, b);
            }
            out.append(reinterpret_cast<const char*>(b), CellNumberFormats::typeSize(f));
        }
    }
    return file.write(out) == out.size();
}

bool NumericTableCSV::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = file.readAll();
    // Binary files are refused, and the table stays unchanged.
    if (all.startsWith("[Binary]")) {
        qDebug() << "NumericTableCSV: load reads the text form only:" << path;
        return false;
    }
    QList<QByteArray> lines = all.split('\n');
    const QByteArray sep = m_separator.toUtf8();
    // Splits on the whole separator string, not on single characters. With ";", "1;2;" yields "1",
    // "2" and "", and the last is dropped. An empty separator yields the whole line as one field.
    auto fields = [&](QByteArray line) {
        if (line.endsWith('\r'))
            line.chop(1);
        QList<QByteArray> f;
        int from = 0;
        while (from <= line.size()) {
            int at = sep.isEmpty() ? -1 : line.indexOf(sep, from);
            if (at < 0)
                at = line.size();
            f.append(line.mid(from, at - from));
            from = at + sep.size();
            if (at == line.size())
                break;
        }
        // Every line ends with a separator: drop the empty field after it.
        if (!f.isEmpty() && f.last().isEmpty())
            f.removeLast();
        return f;
    };
    // The first line must hold headers. A file that is empty or begins with a blank line is
    // refused.
    if (lines.isEmpty() || lines.first().trimmed().isEmpty())
        return false;
    QStringList headers;
    for (const QByteArray& h : fields(lines.takeFirst()))
        headers << QString::fromUtf8(h);
    QList<QList<QVariant>> rows;
    for (const QByteArray& line : qAsConst(lines)) {
        // Blank lines, including the empty piece after the final '\n', are skipped instead of
        // becoming rows.
        if (line.trimmed().isEmpty())
            continue;
        QList<QVariant> row;
        for (const QByteArray& cell : fields(line)) {
            bool ok = false;
            // Integer parsing is tried first, so "42" stays a qlonglong, "4.2" becomes a double,
            // and any other text becomes 0.
            const qlonglong i = cell.trimmed().toLongLong(&ok);
            if (ok) {
                row.append(i);
                continue;
            }
            const double d = cell.trimmed().toDouble(&ok);
            row.append(ok ? QVariant(d) : QVariant(0));
        }
        rows.append(row);
    }
    // Headers and rows are replaced only after the whole file has been parsed. Cell formats and
    // the separator are kept as they were.
    m_headers = headers;
    m_rows = rows;
    return true;
}
