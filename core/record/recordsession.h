#pragma once

#include "core/record/pendinglabel.h"
#include "core/record/recordblock.h"
#include "core/record/recordsetup.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class EDFWriter;
class RecordLog;
class SpectrumFile;
class TextDataFile;
class TmdRecorder;

// One record of an engine: the filtered EDF, optionally the unfiltered BDF, the text data file,
// the TMD index table, the spectrum file, the event log and any added files, all named after one
// base path. Lives in the engine's thread and is called only from there; nothing here is shared
// with other threads (the engine forwards the signals, which cross threads queued).
//
// Crash safety: every complete EDF record reaches the operating system as it is written, the
// log is appended line by line, and the text, spectrum and TMD files are flushed as they grow,
// so a process killed during a record loses at most the EDF record being filled.
//
// A failed EDF write (disk full, file-size limit) ends the record at once: the files keep what
// was complete, the log and recordWriteFailed() say why, and recordStopped() follows as usual.
class RecordSession : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // ms since the epoch

    explicit RecordSession(QObject* parent = nullptr);
    // Ends a running record without emitting anything; its owner should stop it first to hear of it.
    ~RecordSession() override;

    // Stops any running record first. Does nothing more when the setup's rate is not above 0.
    // An empty path names the record after the local start time inside the data folder.
    void startRecord(const QString& path, bool allowRaw, const RecordSetup& setup);
    // The paths of the files written, in the order they were opened and closed; empty when idle.
    QStringList stopRecord();
    // A reason (e.g. a lost device) is written with the pause into the log and the EDF files: the
    // EDF files get "RECORD_PAUSE: <reason>" and, on continuing, "RECORD_CONTINUE: <reason> after
    // <n.n>s", both at the last sample written, so the gap in the signal is marked where it is.
    bool pauseRecord(const QString& reason = QString());
    bool continueRecord(const QString& reason = QString());

    // These five may be read from any thread (the command server and the window ask while the
    // engine's thread records).
    bool isRecording() const { return m_recording; }
    bool isRecordPaused() const { return m_paused; }
    float currentRecordDuration() const { return float(m_durationSeconds); }
    QString lastRecordFileName() const;
    // The reason of the last record's early end, empty when it ended normally.
    QString lastRecordError() const;

    void setDataFolder(const QString& folder) { m_dataFolder = folder; }
    QString dataFolder() const { return m_dataFolder; }
    void enableRecordRawEDF(bool on) { m_rawEdfEnabled = on; }
    void enableRecordTDF(bool on) { m_tdfEnabled = on; }
    void enableRecordTMD(bool on) { m_tmdEnabled = on; }
    void enableRecordSpectrum(bool on) { m_spectrumEnabled = on; }
    bool isRecordRawEDFEnabled() const { return m_rawEdfEnabled; }
    bool isRecordTDFEnabled() const { return m_tdfEnabled; }
    bool isRecordTMDEnabled() const { return m_tmdEnabled; }
    bool isRecordSpectrumEnabled() const { return m_spectrumEnabled; }

    // start and duration in ms on the record's clock (start < 0: now). Returns the onset the EDF
    // file took, or -1 when no record runs (the text is then kept as a pending label).
    int addAnnotation(const QString& text, int start = -1, int duration = 0);
    // A filter or channel change during a record: an annotation in every open EDF file.
    void addSettingsAnnotation(const QString& text);
    // A run of packets the device lost: "Lost N packets" in the EDF at the point of the gap (the
    // samples written so far) and a log line. Call it before the block after the gap is written.
    bool addLostPackets(int count, qint64 time);
    bool addFileToRecord(const QString& name, const QByteArray& data);
    bool addLogItem(const QVariant& value, const QString& key, const QDateTime& time);
    QList<PendingLabel> pendingLabels() const { return m_pendingLabels; }

    // The record step of one block; does nothing when no record runs.
    void writeBlock(const RecordBlock& block);

    // Replaces the wall clock used for names, log times and pause lengths (tests).
    void setClock(Clock clock);

signals:
    void recordStarted(QString path);
    void recordPaused();
    void recordContinued();
    void recordStopped(QStringList paths, float durationSeconds);
    void recordWriteFailed(QString message);
    void isRecordingChanged(bool recording);
    void recordDurationChanged(float seconds);
    void newAnnotation(QString ann, int t);

protected:
    void setIsRecording(bool recording);

private:
    qint64 now() const;
    void logStartEvents();
    void takePendingLabels();
    // Writes the TMD rows gathered so far; a failure goes to the log.
    void flushTable();
    bool writeEdf(EDFWriter& writer, const QVector<QVector<float>>& channelWise);
    // Record time of the last sample written (ms): where a gap in the signal begins.
    qint64 positionMs() const;
    void annotateAtPosition(const QString& text);
    // Ends the record after a failed write to the file at failedPath.
    void failRecord(const QString& failedPath);
    void setBasePath(const QString& path);
    void setLastError(const QString& error);

    Clock m_clock;
    RecordSetup m_setup;
    QString m_dataFolder;
    // Written only in the owner's thread; copies for other threads are taken under m_namesLock.
    mutable QMutex m_namesLock;
    QString m_basePath;
    QString m_lastError;
    QString m_writeFailure; // the EDF writer's reason for its last failed write
    QStringList m_addedFiles;
    QList<PendingLabel> m_pendingLabels;

    std::unique_ptr<EDFWriter> m_edf;
    std::unique_ptr<EDFWriter> m_rawEdf;
    std::unique_ptr<TextDataFile> m_tdf;
    std::unique_ptr<TmdRecorder> m_tmd;
    std::unique_ptr<SpectrumFile> m_spectrum;
    std::unique_ptr<RecordLog> m_log;

    qint64 m_recordStart = 0;
    qint64 m_pauseStart = 0;
    qint64 m_samplesWritten = 0; // per channel, into the filtered EDF
    std::atomic<int> m_durationSeconds{0};
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_paused{false};
    bool m_rawEdfEnabled = false;
    bool m_tdfEnabled = false;
    bool m_tmdEnabled = true;
    bool m_spectrumEnabled = false;
};
