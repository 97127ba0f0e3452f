#pragma once

#include "files/edf/edffilewriter.h"
#include "files/patientinfo.h"

#include <QDate>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class Montage;

// Records channel-wise sample blocks into an EDF+ (or, for a name ending in ".bdf" in any case,
// BDF+) file of one-second data records, with annotations timed on a recording clock that
// stops while the recording is paused.
//
// Sign convention: every sample x (microvolts) is stored as the physical value -x; EDFReader
// negates again when it reads. Physical range -32767..32767 uV maps onto the digital range
// -32768..32767 in EDF (steps of about 1 uV) and -8388608..8388607 in BDF (about 0.004 uV);
// values outside are clipped.
//
// Each completed record reaches the operating system at once and the header's record count
// follows it, so the file stays readable with every complete record if the process dies.
//
// A record that cannot be written (full disk, file-size limit, I/O error) ends the recording:
// the file is cut back to its complete records with a true header and closed, the failed
// record's second is not counted, isFileOpen() turns false, writeData() returns false from then
// on, and writeFailed(reason) is emitted, followed by recordStopped(path).
class EDFWriter : public QObject
{
    Q_OBJECT
public:
    // Room for annotations in each record: about 1 KB, i.e. a few dozen markers per second or
    // one text of up to ~1000 bytes.
    static constexpr int AnnotationBytesPerRecord = 1024;

    using Clock = std::function<qint64()>; // ms since the epoch

    explicit EDFWriter(QObject* parent = nullptr);
    EDFWriter(const QString& path, int channelCount, int samplingRate, const QMap<QString, float>& prefilters,
              QObject* parent = nullptr);
    EDFWriter(const QString& path, const QStringList& labels, int samplingRate,
              const QMap<QString, float>& prefilters, QObject* parent = nullptr);
    ~EDFWriter() override;

    bool prepareWriter(const QString& path, QSharedPointer<Montage> montage, int samplingRate);
    bool open();
    bool close();

    // True when the samples were taken (and every record they completed was written); false
    // when the block was dropped (wrong shape, file not open) or a record could not be written.
    bool writeData(const QVector<QVector<float>>& channelWise);
    // n samples per channel; channel c's samples at data[c*n .. c*n+n-1].
    bool writeData(const QVector<float>& flat);
    bool writeData(int n, const float* data);

    // onset and duration in ms on the recording clock; a negative onset means "now", a
    // negative duration 0. Returns the onset used, or -1 when the annotation was refused (file
    // not open, or a text too long for a record; it is never cut).
    int addAnnotation(const QString& text, int onset, int duration);
    // At the current recording time with a duration of 100 us; (false, 0) before the clock runs.
    QPair<bool, qint64> addAnnotationR(const QString& text);
    // An annotation with its exact onset and duration (100 ns ticks), e.g. copied from a file.
    bool addAnnotation(const EdfAnnotation& annotation);
    // Replaces the start written in the header (and the recording field's date).
    void setStartDateTime(const QDateTime& start);

    void pauseRecord();
    // Starts a new running period after a pause (or after resetStartTime()); while the clock
    // already runs it changes nothing.
    void continueRecord();
    void takeStartTime();
    void resetStartTime();
    // Recording clock in ms: time run so far, without pauses.
    qint64 recordingTimeMs() const;
    // Replaces the wall clock of the recording clock (tests drive it with a clock of their own).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Writes the incomplete record padded with zeros, then restarts the record position and
    // the duration count.
    void clearShift();

    void setPatientInfo(PatientInfo& info);
    void setPatientName(const QString& name);
    void setPatientCode(const QString& code);
    void setPatientAdditional(const QString& text);
    void setPatientGender(int sex);
    void setPatientData(int year, int month, int day);
    void setEquipmentInfo(const QString& equipment);

    QString path() const { return m_path; }
    bool isFileOpen() const { return m_fileOpen; }
    float getDurationSeconds() const { return float(m_durationSeconds); }
    QString getPatientName() const { return m_patientName; }
    bool isBdf() const { return m_bdf; }
    // Off by default; the recorder turns it on so that records also survive a power loss.
    void setSyncEachRecord(bool on);

    // "HP:0.5Hz LP:70.0Hz " (ascending keys, one decimal, trailing space); "0" when empty.
    static QString prefilterText(const QMap<QString, float>& prefilters);

signals:
    void recordDurationChanged(int seconds);
    void recordStarted(QString path);
    void recordStopped(QString path);
    // A record could not be written; the recording has stopped (see the class comment).
    void writeFailed(QString reason);

private:
    // Appends n samples per channel (channelStart(c): channel c's first sample), writing records as
    // they fill.
    template <typename ChannelStart> bool appendSamples(int n, ChannelStart channelStart);
    void setup(const QString& path, const QStringList& labels, int samplingRate);
    qint64 now() const;
    bool writeRecord();
    bool writePaddedRecord();
    void stopAfterFailure();
    void updatePatientField();
    void updateRecordingField();

    bool m_fileOpen = false;
    QString m_path;
    QString m_patientName;
    QString m_patientCode;
    QString m_patientAdditional;
    QString m_equipment;
    int m_sex = PatientInfo::Unknown;
    QDate m_birthDate;
    QStringList m_labels;
    std::unique_ptr<EdfFileWriter> m_file;
    int m_samplingRate = 0;
    int m_position = 0;
    int m_channelCount = 0;
    int m_durationSeconds = 0;
    qint64 m_accumulatedMs = 0;
    qint64 m_runStartMs = 0;
    qint64 m_lastAnnotationMs = 0;
    QVector<double> m_buffer;
    QMap<QString, float> m_prefilters;
    bool m_paused = false;
    bool m_bdf = false;
    bool m_sync = false;
    Clock m_clock;
};
