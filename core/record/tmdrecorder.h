#pragma once

#include "core/record/recordblock.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

class TMDWriter;

// The TMD index table of a record: one row per block through TMDWriter, saved as text at the
// end. Each row is also appended to the file as it is made, in the table's own text form, so the
// file holds every row up to a crash; the final save writes the same bytes again.
class TmdRecorder
{
public:
    TmdRecorder(const QString& path, const QStringList& channels, const QStringList& customNames);
    ~TmdRecorder();
    TmdRecorder(const TmdRecorder&) = delete;
    TmdRecorder& operator=(const TmdRecorder&) = delete;

    bool isValid() const;
    void addFrame(const RecordBlock& block);
    // Saves the whole table; false when it holds no row or cannot be written.
    bool finish();
    QString path() const { return m_path; }
    int rowCount() const;

private:
    void appendRow(int row);

    QString m_path;
    QStringList m_channels;
    QStringList m_customNames;
    std::unique_ptr<TMDWriter> m_writer;
    QFile m_file;
    QByteArray m_line; // one row's text, reused
};
