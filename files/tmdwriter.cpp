/*
 * Lays out the columns of a numeric table and forwards row access and saving to it; until init()
 * has made a table, count() gives 0 and setValue() and save() return false. A successful init()
 * replaces any earlier table, so values set before it are gone.
 */
#include "files/tmdwriter.h"

#include "files/numerictablecsv.h"

#include <QDebug>

TMDWriter::TMDWriter(QObject* parent) : QObject(parent) {}

TMDWriter::~TMDWriter() = default;

void TMDWriter::init(const QStringList& channels, const QStringList& extraColumns, bool withQuality)
{
    // Without channels no table is made, and an earlier table stays as it was.
    if (channels.isEmpty()) {
        qDebug() << "No channels provided";
        return;
    }
    QStringList headers{QStringLiteral("timestamp")};
    // Each channel gets these six columns in this order, e.g. channel Fz gives alpha_Fz through
    // spectrum_power_Fz; the channels vary slowest.
    static const char* const rhythms[] = {"alpha", "beta", "gamma", "delta", "theta", "spectrum_power"};
    for (const QString& c : channels)
        for (const char* r : rhythms)
            headers << QLatin1String(r) + QLatin1Char('_') + c;
    headers << QStringLiteral("meditation") << QStringLiteral("meditation_thr_min")
            << QStringLiteral("meditation_thr_max") << QStringLiteral("concentration")
            << QStringLiteral("concentration_thr_min") << QStringLiteral("concentration_thr_max")
            << QStringLiteral("spectrum_power");
    headers << extraColumns;
    // Columns from here on are the quality columns, stored as 8-bit integers; timestamp is a
    // 64-bit integer and every other column a double with two decimals.
    const int qualityFrom = headers.size();
    if (withQuality)
        for (const QString& c : channels)
            headers << QStringLiteral("Q_") + c;
    m_table.reset(new NumericTableCSV);
    m_table->setHeaders(headers);
    m_table->setCellFormat(0, CellNumberFormat_Int64);
    for (int i = 1; i < headers.size(); ++i)
        m_table->setCellFormat(i,
                               i >= qualityFrom ? CellNumberFormat_Int8 : CellNumberFormat_Double_2precision);
}

int TMDWriter::count() const
{
    return m_table ? m_table->count() : 0;
}

bool TMDWriter::setValue(int row, const QString& column, const QVariant& value)
{
    return m_table ? m_table->setValue(row, column, value) : false;
}

bool TMDWriter::save(const QString& path, bool asText) const
{
    return m_table ? m_table->save(path, asText) : false;
}
