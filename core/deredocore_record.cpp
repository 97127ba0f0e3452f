// Recording of the engine: the record session fed from the data path.
#include "core/deredocore.h"

#include "core/record/recordsession.h"
#include "dsp/analysis/custombcialgorithm.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>

// Creates the session with this engine as QObject parent and forwards its signals. The pause flag
// lives here, so pause, continue and stop each set m_recordPaused to match the session before
// re-emitting, and a stop clears it.
void DeredoCore::setUpRecording()
{
    m_record = new RecordSession(this);
    connect(m_record, &RecordSession::recordStarted, this, &DeredoCore::recordStarted);
    connect(m_record, &RecordSession::recordPaused, this, [this] {
        m_recordPaused = true;
        emit recordPaused();
    });
    connect(m_record, &RecordSession::recordContinued, this, [this] {
        m_recordPaused = false;
        emit recordContinued();
    });
    connect(m_record, &RecordSession::recordStopped, this, [this](const QStringList& paths, float seconds) {
        m_recordPaused = false;
        emit recordStopped(paths, seconds);
    });
    // Routed through setIsRecording rather than straight to the signal, so m_recording stays
    // current and a stale pause is cleared when recording ends.
    connect(m_record, &RecordSession::isRecordingChanged, this, &DeredoCore::setIsRecording);
    connect(m_record, &RecordSession::recordDurationChanged, this, &DeredoCore::recordDurationChanged);
    connect(m_record, &RecordSession::newAnnotation, this, &DeredoCore::newAnnotation);
    // The session has already closed the files and said so in the log; the device streams on.
    connect(m_record, &RecordSession::recordWriteFailed, this, [this](const QString& message) {
        // A write failure is only logged; no engine state changes.
        qWarning().noquote() << engineName() << "record stopped:" << message;
    });
}

// Copies the device description, rate, montage filters, global filters and spectrum settings under
// m_mutex so they form one consistent snapshot.
void DeredoCore::startRecord(QString path, bool allowRaw)
{
    qDebug() << "STOP ON START";
    RecordSetup setup;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        setup.deviceDescription =
            QString::fromUtf8(QJsonDocument(m_currentInfo.toJson()).toJson(QJsonDocument::Compact));
        setup.samplingRate = m_rate;
        for (const MontageChannel& ch : qAsConst(m_montage)) {
            setup.channelNames << ch.name;
            // Each channel adds its high-pass, low-pass and band-stop cutoffs as floats, in the
            // same order as channelNames.
            setup.channelFilters.append({float(ch.highPass), float(ch.lowPass), float(ch.bandStop)});
        }
        setup.hpf = m_hpf;
        setup.lpf = m_lpf;
        setup.bsf = m_bsf;
        setup.bsf2 = m_bsf2;
        setup.hasSpectrumAnalyzers = m_spectrum.hasAnalyzers();
        setup.spectrumFrequencyStep = m_spectrum.frequencyStep();
        setup.spectrumWindowSeconds = m_spectrum.windowSeconds();
        setup.spectrumStepSeconds = m_spectrum.stepSeconds();
        setup.spectrumWindowPercent = m_spectrum.hammingPercent();
        for (CustomBCIAlgorithm* a : m_spectrum.customAlgorithms())
            setup.customAlgorithmNames << a->name();
    }
    // Called after the lock is released, so m_mutex is not held while the session starts.
    m_record->startRecord(path, allowRaw, setup);
}

QStringList DeredoCore::stopRecord()
{
    // Returns an empty list when setUpRecording has not yet created the session.
    return m_record ? m_record->stopRecord() : QStringList();
}

// This and the following forwarders dereference m_record unchecked, so setUpRecording must have
// run first.
bool DeredoCore::pauseRecord()
{
    return m_record->pauseRecord();
}

bool DeredoCore::continueRecord(QString reason)
{
    return m_record->continueRecord(reason);
}

float DeredoCore::currentRecordDuration() const
{
    return m_record->currentRecordDuration();
}

QString DeredoCore::lastRecordFileName() const
{
    return m_record->lastRecordFileName();
}

QString DeredoCore::lastRecordError() const
{
    return m_record->lastRecordError();
}

void DeredoCore::setDataFolder(QString folder)
{
    m_record->setDataFolder(folder);
}

void DeredoCore::enableRecordRawEDF(bool on)
{
    m_record->enableRecordRawEDF(on);
}

void DeredoCore::enableRecordTDF(bool on)
{
    m_record->enableRecordTDF(on);
}

void DeredoCore::enableRecordTMD(bool on)
{
    m_record->enableRecordTMD(on);
}

void DeredoCore::enableRecordSpectrum(bool on)
{
    m_record->enableRecordSpectrum(on);
}

int DeredoCore::addAnnotation(QString text, int start, int duration)
{
    return m_record->addAnnotation(text, start, duration);
}

bool DeredoCore::addFileToRecord(QString name, QByteArray data)
{
    return m_record->addFileToRecord(name, data);
}

bool DeredoCore::addLogItem(QVariant value, QString key, QDateTime time)
{
    return m_record->addLogItem(value, key, time);
}

// Called on the session's isRecordingChanged; leaving the recording state also resets the pause
// flag before observers hear of the change.
void DeredoCore::setIsRecording(bool on)
{
    m_recording = on;
    if (!on)
        m_recordPaused = false;
    emit isRecordingChanged(on);
}

void DeredoCore::recordBlock(const RecordBlock& block)
{
    // Blocks arriving while not recording are dropped, not buffered.
    if (m_record->isRecording())
        m_record->writeBlock(block);
}

void DeredoCore::annotateSettingsChange()
{
    // Outside a recording, settings changes leave no trace in the record.
    if (!m_record->isRecording())
        return;
    QStringList parts;
    // One entry per montage channel, e.g. "C3" with HP 0.5, LP 35, BS 50, BS2 60 and scale 1 gives
    // "C3 HP 0.5 LP 35 BS 50 BS2 60 x1". Entries are joined with "; " after the "Settings: "
    // prefix.
    for (const MontageChannel& ch : getCurrentMontage())
        parts << QStringLiteral("%1 HP %2 LP %3 BS %4 BS2 %5 x%6")
                     .arg(ch.name)
                     .arg(ch.highPass)
                     .arg(ch.lowPass)
                     .arg(ch.bandStop)
                     .arg(ch.secondBandStop)
                     .arg(ch.scale);
    m_record->addSettingsAnnotation(QStringLiteral("Settings: ") + parts.join(QStringLiteral("; ")));
}

void DeredoCore::onPacketsLost(int count)
{
    // Zero or negative counts change nothing and emit nothing.
    if (count <= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counted under m_mutex because the tracker does no locking of its own.
        m_link.addLostRun(count);
    }
    qInfo().noquote() << engineName() << QStringLiteral("Lost %1 packets").arg(count);
    // The gap lies before the block that revealed it, so it is annotated before that block.
    m_record->addLostPackets(count, QDateTime::currentMSecsSinceEpoch());
    // Emitted last, once both the statistics and the record show the gap.
    emit packetsLost(count);
}
