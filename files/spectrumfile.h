#pragma once

#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// The spectrum file (".spectrum"): magic "KVSP", int32 record count (-1 while recording),
// int32 channel count, int32 values per channel (0 until the first spectrum), uint32 length of
// a UTF-8 text header, the text, then records of an int64 timestamp (ms since the epoch) and
// every channel's values as unsigned 16-bit nanovolts. All numbers big-endian.
//
// Values that do not fit 16 bits are clamped to 0..65535 nV (65.535 uV). A file whose count
// stays -1 (a crash, or a failing stop) still holds whole records: the count follows from the
// file size.
class SpectrumFile : public QObject
{
    Q_OBJECT
public:
    static constexpr int HeaderFixedBytes = 20;

    SpectrumFile(const QString& path, bool read = false, QObject* parent = nullptr);
    ~SpectrumFile() override;

    void setWriteSettings(const QStringList& channels, float samplingRate, float frequencyStep,
                          float windowSeconds, float calculationStepSeconds, float windowPercentage);
    void setComment(const QString& comment) { m_comment = comment; }
    bool startRecord();
    bool addData(const QVector<QVector<float>>& channelWise, qint64 timestamp = -1);
    bool stopRecord();
    QString path() const { return m_path; }
    int recordCount() const { return m_records; }
    // The nanovolt code of a value in microvolts: truncated, clamped to the 16-bit range.
    static quint16 toNanovolts(float microvolts);

private:
    QString m_path;
    QStringList m_channels;
    float m_samplingRate = 0;
    float m_frequencyStep = 0;
    float m_windowSeconds = 0;
    float m_calculationStep = 0;
    float m_windowPercentage = 0;
    QString m_comment;
    std::unique_ptr<QFile> m_file;
    qint32 m_records = 0;
    qint32 m_valuesPerChannel = 0;
    QByteArray m_record; // one record, reused
};
