#pragma once

#include "files/edf/edffilereader.h"
#include "files/edfinfo.h"
#include "files/patientinfo.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class Montage;

// Opens an EDF/EDF+/BDF/BDF+ file and exposes its header, channels, annotations and samples.
//
// Sign convention: samples are returned negated (physical value × -1), so files written by
// EDFWriter give back microvolts with the sign they were recorded with.
//
// Channels: the data signals that share the first data signal's rate. A signal recorded at
// another rate is left out of the channel list (and of the montage) and named in warnings(),
// so that callers needing one common rate never get samples at the wrong rate; the file layer
// (fileReader()) still reads it at its own rate.
class EDFReader : public QObject
{
    Q_OBJECT
public:
    explicit EDFReader(QObject* parent = nullptr);
    explicit EDFReader(const QString& path, QObject* parent = nullptr);
    ~EDFReader() override;

    void setPath(const QString& path) { m_path = path; }
    QString getPath() const { return m_path; }
    bool open();
    bool close();
    bool isFileOpened() const { return m_open; }
    QString errorString() const { return m_error; }
    QStringList warnings() const { return m_warnings; }

    int channelAmount() const { return m_channelSignals.size(); }
    float samplingRate() const { return m_samplingRate; }
    qint64 lengthSamples() const { return m_lengthSamples; }
    double getSeconds() const { return m_durationSeconds; }
    QDateTime startDate() const { return m_start; }
    QString dimension() const { return m_dimension; }
    QString getChannelName(int channel) const { return m_channelNames.value(channel); }
    QStringList getChannelNames() const { return m_channelNames; }
    QMap<QString, float> getFilters() const { return m_prefilters; }
    QSharedPointer<Montage> getFileMontage() const { return m_montage; }
    bool getPatientInfo(PatientInfo& info) const;
    // Onset in units of 100 ns from the first sample (startDate()) -> text; several
    // annotations may share an onset.
    QMap<qint64, QString> getAnnotations() const { return m_annotations; }
    // The same annotations with their durations, sorted by onset.
    void getAnnotationList(QVector<EdfAnnotation>& list) const;
    // The file signal behind a channel.
    int signalOfChannel(int channel) const { return m_channelSignals.value(channel, -1); }
    const EdfFileReader& fileReader() const { return m_file; }

    // 0 on success, -2 when the file is not open or the channel does not exist, -1 when the
    // samples lie outside the data or cannot be read.
    int getBuffData(qint64 start, qint64 count, double* out);
    int getChannelBuffData(int channel, qint64 start, qint64 count, double* out);
    QVector<double> getChannelData(int channel, qint64 start, qint64 count);
    QVector<float> getChannelDataFloat(int channel, qint64 start, qint64 count);
    // All channels at once, in one pass over the file: out[c] gets count samples of channel c.
    int getBlockDataFloat(qint64 start, qint64 count, float* const* out);

    QString infoShort() const;
    QString infoFull() const;
    static EDFInfo fileInfo(const QString& path);
    // "hh:mm:ss", with ".zzz" when withMilliseconds; days are counted in the hours.
    static QString timeToText(double seconds, bool withMilliseconds = false);
    static QMap<QString, float> parsePrefilter(const QString& text);
    QString formatName() const;

private:
    QString m_path;
    bool m_open = false;
    EdfFileReader m_file;
    QString m_error;
    QStringList m_warnings;
    QDateTime m_start;
    QVector<int> m_channelSignals;
    QStringList m_channelNames;
    float m_samplingRate = 0;
    QString m_dimension;
    QSharedPointer<Montage> m_montage;
    double m_durationSeconds = 0;
    qint64 m_lengthSamples = 0;
    QString m_patientName;
    QString m_patientData;
    int m_patientSex = PatientInfo::Unknown;
    QString m_equipment;
    QMap<QString, float> m_prefilters;
    QMultiMap<qint64, QString> m_annotations; // several annotations may share an onset
    QVector<EdfAnnotation> m_annotationList;
};
