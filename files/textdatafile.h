#pragma once

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

// The text data file (".tdf"): a two-line header ("Frequency;<rate>;Samples;<8 digits>;meta..."
// and the channel names), then one row per sample, values separated by ";", lines ending in
// "\r\n". Values are stored negated (as the EDF files store them) and negated back on reading.
//
// A file that was never closed keeps "Samples;00000000"; readers then count its rows, so the
// data of a crashed recording remain usable.
class TextDataFile
{
public:
    explicit TextDataFile(const QString& path);
    ~TextDataFile();
    TextDataFile(const TextDataFile&) = delete;
    TextDataFile& operator=(const TextDataFile&) = delete;

    bool openForWrite(const QStringList& channels, double frequency,
                      const QMap<QString, QVariant>& meta = {});
    bool writeSamples(const QVector<float>& sample);
    bool writeMultiSamples(const QVector<QVector<float>>& channelWise);
    void close();
    bool isOpen() const { return m_file != nullptr; }

    bool openForRead();
    QStringList channels() const { return m_channels; }
    double frequency() const { return m_frequency; }
    int sampleCount() const { return m_sampleCount; }
    QVector<QVector<float>> readChannelWise(int from, int to) const;
    QVector<float> readChannel(int channel, int from, int to) const;
    QVector<float> readChannel(const QString& name, int from, int to) const;

    void setPrecision(int decimals) { m_precision = decimals; }
    int precision() const { return m_precision; }
    QString path() const { return m_path; }

private:
    bool writeRow(const float* const* columns, int index);

    double m_frequency = 0;
    int m_precision = 2;
    int m_sampleCount = 0;
    QStringList m_channels;
    QString m_path;
    std::unique_ptr<QFile> m_file;
    QList<QByteArray> m_lines; // read mode: the data rows
    QByteArray m_row;          // write mode: one row, reused
};
