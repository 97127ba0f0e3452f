#pragma once

#include "files/cellnumberformat.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// A table of numeric cells with named columns, saved as separator-terminated text or as a
// "[Binary]" form (text header lines, then big-endian rows). Rows may be shorter than the
// header list: missing cells count as 0.
class NumericTableCSV : public QObject
{
    Q_OBJECT
public:
    explicit NumericTableCSV(QObject* parent = nullptr);

    void setHeaders(const QStringList& headers);
    QStringList headers() const { return m_headers; }
    int headerCount() const { return m_headers.size(); }
    int columnIndex(const QString& name) const { return m_headers.indexOf(name); }
    int count() const { return m_rows.size(); }

    void setCellFormat(int column, CellNumberFormat format);
    void setCellFormat(const QString& column, CellNumberFormat format);
    QMap<int, CellNumberFormat> cellFormats() const { return m_cellFormats; }
    CellNumberFormat cellFormat(int column) const;

    // A row index equal to count() appends a row; false for any other row or column outside.
    bool setValue(int row, int column, const QVariant& value);
    bool setValue(int row, const QString& column, const QVariant& value);
    QVariant valueAt(int row, int column) const;
    QVariant valueAt(int row, const QString& column) const;
    // Rows [fromRow, toRow) of one column; toRow < 0 means to the end.
    QList<QVariant> valuesAt(int column, int fromRow = 0, int toRow = -1) const;
    QList<QVariant> valuesAt(const QString& column, int fromRow = 0, int toRow = -1) const;
    double doubleValueAt(int row, int column) const;
    double doubleValueAt(int row, const QString& column) const;
    QVector<double> doubleValuesAt(int column, int fromRow = 0, int toRow = -1) const;
    QVector<double> doubleValuesAt(const QString& column, int fromRow = 0, int toRow = -1) const;
    void resetValues() { m_rows.clear(); }

    void setSeparator(const QString& separator) { m_separator = separator; }
    QString separator() const { return m_separator; }

    bool save(const QString& path, bool asText = true) const;
    // Reads the text form (not "[Binary]"); cells become numbers.
    bool load(const QString& path);

    // The text of one cell in a column's format.
    static QByteArray formatCell(const QVariant& value, CellNumberFormat format);

private:
    QStringList m_headers;
    QList<QList<QVariant>> m_rows;
    QString m_separator = QStringLiteral(";");
    QString m_secondSeparator; // kept for files that name a second delimiter; unused by our forms
    QMap<int, CellNumberFormat> m_cellFormats;
};
