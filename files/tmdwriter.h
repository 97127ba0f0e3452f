#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class NumericTableCSV;

// The index table of a record (".tmd"): one row per analysis result with the rhythms of every
// channel, the meditation and concentration indices with their thresholds, extra columns and
// optionally each channel's signal quality. Every call does nothing until init() made a table.
class TMDWriter : public QObject
{
    Q_OBJECT
public:
    explicit TMDWriter(QObject* parent = nullptr);
    ~TMDWriter() override;

    void init(const QStringList& channels, const QStringList& extraColumns, bool withQuality);
    int count() const;
    bool setValue(int row, const QString& column, const QVariant& value);
    bool save(const QString& path, bool asText = true) const;
    const NumericTableCSV* table() const { return m_table.get(); }

private:
    std::unique_ptr<NumericTableCSV> m_table;
};
