/*
 * Controls recording, training and live recognition of mental states. recordState opens an EDF
 * writer that addFilteredBlock fills until RecordSeconds of samples, after which
 * validateTrainingSet rescans the folder. startRecognition builds a one-run pipeline of processor,
 * preprocessor, two offline sources and LearningCSM; its completion lands in finishTraining, which
 * deletes the pipeline and may hand the model to m_live. While Recognizing, addFilteredBlock feeds
 * the live recogniser instead. Fields that status() and readStateFile() read from other threads
 * change under m_mutex.
 */
#include "core/recognition/portal.h"

#include "infra/console/globalconsole.h"

#include "core/recognition/learningcsm.h"
#include "core/sources/offlinedatasource.h"
#include "dsp/recognition/portalpreprocessor.h"
#include "dsp/recognition/portalprocessor.h"
#include "files/edfreader.h"
#include "files/edfwriter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSet>
#include <mutex>

#include <algorithm>
#include <cmath>

Portal::Portal(QObject* parent) : QObject(parent)
{
    // Registered so recognitionStateChanged can travel through queued connections, which need the
    // enum as a metatype.
    qRegisterMetaType<Portal::RecognitionState>("Portal::RecognitionState");
}

Portal::~Portal()
{
    // Cancelling waits for the run's thread and deletes the pipeline; abortRecording then removes
    // a half-written file.
    cancelTraining();
    abortRecording();
}

void Portal::setFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_folder = folder;
}

QString Portal::folder() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_folder;
}

void Portal::setMaxStates(int states)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Negative counts clamp to 0, which puts every index out of range.
    m_maxStates = std::max(states, 0);
}

int Portal::maxStates() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maxStates;
}

void Portal::setTimeSetting(int k)
{
    m_timeSetting = k;
}

void Portal::setDeviceFormat(int channels, double rate)
{
    // Exact comparison: an unchanged format keeps training, recording and recognition running.
    if (channels == m_channels && rate == m_rate)
        return;
    // deviceStopped leaves a Recognizing state in place, so recognition is stopped separately
    // below.
    deviceStopped();
    if (m_state == Recognizing)
        stopRecognition();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_channels = channels;
        m_rate = rate;
    }
    // Rechecked because each file's acceptance depends on the channel count and rate.
    validateTrainingSet();
}

bool Portal::indexInRange(int index) const
{
    return index >= 1 && index <= m_maxStates;
}

QString Portal::stateFilePath(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return QDir(m_folder).filePath(QStringLiteral("%1.edf").arg(index));
}

bool Portal::readStateFile(int index, QByteArray* data, QString* error) const
{
    const QString path = stateFilePath(index);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Unable to open file ") + QFileInfo(path).fileName();
        return false;
    }
    if (data)
        *data = file.readAll();
    return true;
}

bool Portal::validateTrainingSet()
{
    QStringList messages;
    QStringList accepted;
    QSet<int> states;
    QString folder;
    int maxStates = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        folder = m_folder;
        maxStates = m_maxStates;
    }
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral("*.edf")}, QDir::Files | QDir::Readable | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : files) {
        const QString base = info.completeBaseName();
        bool ok = false;
        // Only all-digit names count: 01.edf is state 1, 1a.edf is skipped, and toInt fails for
        // digit runs too long for int.
        const int state = decimal.match(base).hasMatch() ? base.toInt(&ok) : 0;
        if (!ok || state < 1 || state > maxStates)
            continue;
        EDFReader reader(info.absoluteFilePath());
        if (!reader.open()) {
            messages << QStringLiteral("Cannot open file for reading: ") + info.fileName();
            continue;
        }
        // Every check runs, so one file can add several messages.
        bool good = true;
        if (reader.channelAmount() != m_channels) {
            messages << QStringLiteral(
                            "Channel amount doesn't match other files: %1 (%2 channels, the device has %3)")
                            .arg(info.fileName())
                            .arg(reader.channelAmount())
                            .arg(m_channels);
            good = false;
        }
        const double seconds = reader.getSeconds();
        // Negated so a NaN duration also fails.
        if (!(seconds >= MinimumSeconds)) {
            messages << QStringLiteral("Duration should be at least 10 seconds: ") +
                            QString::number(seconds, 'g', 6) + QStringLiteral(" s");
            good = false;
        }
        const double rate = reader.samplingRate();
        // Example: at a device rate of 250, files from 249 to 251 Hz pass.
        if (!(std::fabs(rate - m_rate) <= RateTolerance)) {
            messages << QStringLiteral("Sampling rate should be the same as in current device: ") +
                            QString::number(rate, 'g', 6) + QStringLiteral(" Hz");
            good = false;
        }
        if (good) {
            accepted << info.absoluteFilePath();
            states.insert(state);
        }
    }
    // Counts distinct accepted states, so 1.edf and 01.edf together are still one state.
    if (states.size() < 2) {
        messages << QStringLiteral("At least 2 states are required for recognition")
                 << QStringLiteral("Press on a state circle to start recording");
    }
    const bool valid = messages.isEmpty();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages = messages;
        // Any message hides all accepted files, so canBeTrained in status() stays false.
        m_accepted = valid ? accepted : QStringList();
    }
    emit messagesChanged(messages);
    setValid(valid);
    return valid;
}

void Portal::setValid(bool valid)
{
    if (valid == m_valid)
        return;
    m_valid = valid;
    emit validityChanged(valid);
}

QStringList Portal::messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

QStringList Portal::acceptedFiles() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}

Portal::RecognitionState Portal::recognitionState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

bool Portal::isRunning() const
{
    return m_processor && m_processor->isRunning();
}

std::shared_ptr<const RecognitionModel> Portal::model() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_model;
}

Portal::Status Portal::status() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Status s;
    s.state = m_state;
    s.isRecognizing = m_state == Recognizing;
    s.isTraining = m_state == Training;
    // Trainable only when the last scan left no messages and accepted files.
    s.canBeTrained = m_messages.isEmpty() && !m_accepted.isEmpty();
    s.maxStates = m_maxStates;
    s.recordedStates.resize(m_maxStates);
    for (int i = 1; i <= m_maxStates; ++i)
        s.recordedStates[i - 1] = QFileInfo::exists(QDir(m_folder).filePath(QStringLiteral("%1.edf").arg(i)));
    s.lastState = m_lastState;
    s.trainingErrors = m_messages;
    if (!m_trainingError.isEmpty())
        s.trainingErrors << m_trainingError;
    s.stage = m_stage;
    s.percent = m_percent;
    s.rates = m_rates;
    // Seconds of the current or last recording; 0 before a rate is known.
    s.recordedSeconds = m_rate > 0 ? m_recordedSamples / m_rate : 0;
    return s;
}

QString Portal::stateName(RecognitionState state)
{
    return QString::fromLatin1(QMetaEnum::fromType<RecognitionState>().valueToKey(state));
}

void Portal::setState(RecognitionState state)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An unchanged state returns early, so recognitionStateChanged fires once per real change.
        if (m_state == state)
            return;
        m_state = state;
    }
    qDebug() << "Mental state recognition:" << state;
    emit recognitionStateChanged(state);
}

bool Portal::startRecognition()
{
    if (m_state == Training)
        return false;
    // A recording in progress is discarded before a new run.
    abortRecording();
    // Lets finishTraining resume recognition with the previous model when this run is refused.
    m_wasRecognizing = m_state == Recognizing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_trainingError.clear();
    }
    if (!validateTrainingSet())
        return false;

    // The sources take an integer rate, so 250.4 Hz becomes 250.
    const int rate = int(m_rate);
    const QStringList files = acceptedFiles();
    QVector<int> states;
    for (const QString& path : files) {
        // The names passed validation as digits, so toInt succeeds; 01.edf and 1.edf yield one
        // state.
        const int state = QFileInfo(path).completeBaseName().toInt();
        if (!states.contains(state))
            states.append(state);
    }
    std::sort(states.begin(), states.end());

    // Smoothing span from the time setting: k 10 gives 0.5 s, k 30 gives 1.5 s, and anything below
    // 0.5 is raised to it.
    auto processor = new PortalProcessor(states.size(), std::max(0.5, m_timeSetting / 20.0), Neighbours,
                                         AcceptanceRate, m_channels, this);
    auto preprocessor = new PortalPreprocessor(1.0f, 45.0f, PortalPreprocessor::CanyonKnn, this);
    auto training = new OfflineDataSource(rate, 0.1, OfflineDataSource::EdfFiles, this);
    auto validation = new OfflineDataSource(rate, 0.1, OfflineDataSource::EdfFiles, this);
    // The sources read at the device's whole rate; a file the rate tolerance let in but the
    // sources cannot replay would silently drop its state from the training.
    const bool loaded = training->loadFiles(files, true) && validation->loadFiles(files, false) &&
                        training->acceptedFiles().size() == files.size() &&
                        validation->acceptedFiles().size() == files.size();
    // Nothing is connected or stored yet, so deleting the four objects directly undoes the setup.
    if (!loaded) {
        delete processor;
        delete preprocessor;
        delete training;
        delete validation;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages << QStringLiteral("Cannot create training file sequence");
        emit messagesChanged(m_messages);
        return false;
    }

    auto learning = new LearningCSM(preprocessor, processor, training, validation, this);
    learning->setStates(states);
    // The window is at least the shortest the source can serve (one stack).
    const double window = std::max(WindowSeconds, training->step());
    learning->configure(states.size(), window, StepSeconds, true, false);

    m_processor = processor;
    m_preprocessor = preprocessor;
    m_trainingSource = training;
    m_validationSource = validation;
    m_learning = learning;
    // Kept beyond the run, because the processor is deleted before finishTraining hands the model
    // to m_live.
    m_smoothingSeconds = processor->timeSeconds();

    connect(learning, &LearningCSM::onTrainComplete, this, &Portal::finishTraining);
    // With this as context the lambda runs in the controller's thread while the run emits from the
    // processor's; m_stage and m_percent are locked because status() reads them from other
    // threads.
    connect(learning, &LearningCSM::progress, this, [this](const QString& stage, int percent) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stage = stage;
            m_percent = percent;
        }
        // The diagnostic console shows each stage (and the status line the latest one), so a
        // training that takes long can be followed without the window.
        GlobalConsole::writeLine(QStringLiteral("Mental state training: %1 %2 %").arg(stage).arg(percent));
        GlobalConsole::setStatus(QStringLiteral("Mental state training"),
                                 QStringLiteral("%1 %2 %").arg(stage).arg(percent));
        emit trainingProgress(stage, percent);
    });
    connect(processor, &PortalProcessor::runningChanged, this, &Portal::runningChanged);

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stage = QStringLiteral("Starting");
        m_percent = 0;
    }
    setState(Training);
    // A refused start goes through finishTraining, which deletes the pipeline and settles the
    // state from m_wasRecognizing and the stored model.
    if (!learning->start()) {
        finishTraining(false);
        return false;
    }
    return true;
}

void Portal::finishTraining(bool accepted)
{
    if (!m_processor)
        return;
    // Waits for the run's thread so the model and rates read below are final.
    m_processor->wait();
    const bool cancelled = m_processor->isCancelled();
    QString error = m_processor->lastError();
    const QVariantMap rates = m_learning->rates();
    std::shared_ptr<const RecognitionModel> trained = m_learning->model();
    // A refusal without processor error or cancellation but with rates means validation fell short
    // of AcceptanceRate.
    if (!accepted && error.isEmpty() && !cancelled && !rates.isEmpty())
        error = QStringLiteral(
                    "The states could not be told apart well enough (at least %1 of each state must be "
                    "recognised)")
                    .arg(AcceptanceRate);

    // The pipeline lives for one run; the sources are parents of nothing else.
    m_learning->deleteLater();
    // Deferred deletion, since this call can come from a signal of the pipeline's own objects.
    m_trainingSource->deleteLater();
    m_validationSource->deleteLater();
    m_preprocessor->deleteLater();
    m_processor->deleteLater();
    // Cleared at once so isRunning(), cancelTraining() and a repeated finishTraining() find no
    // pipeline.
    m_learning = nullptr;
    m_trainingSource = m_validationSource = nullptr;
    m_preprocessor = nullptr;
    m_processor = nullptr;

    bool recognise = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rates = rates;
        // A cancelled run reports no error and its stage reads Cancelled.
        m_trainingError = cancelled ? QString() : error;
        m_stage = cancelled ? QStringLiteral("Cancelled") : QStringLiteral("Finished");
        // Only an accepted, valid model replaces the stored one; otherwise the previous model
        // stays.
        if (accepted && trained && trained->isValid())
            m_model = trained;
        recognise =
            !cancelled && (accepted || m_wasRecognizing) && m_model && m_model->channels == m_channels;
    }
    QStringList rateTexts;
    for (auto it = rates.cbegin(); it != rates.cend(); ++it)
        rateTexts << it.key() + QLatin1Char('=') + QString::number(it.value().toDouble(), 'f', 2);
    GlobalConsole::writeLine(QStringLiteral("Mental state training %1 (%2)%3")
                                 .arg(accepted ? QStringLiteral("accepted") : QStringLiteral("refused"),
                                      rateTexts.join(QStringLiteral(", ")),
                                      error.isEmpty() ? QString() : QStringLiteral(": ") + error));
    GlobalConsole::clearStatus(QStringLiteral("Mental state training"));
    emit trainingFinished(accepted, rates, error);
    // A model that setModel refuses leaves the controller NotRecognizing.
    if (recognise && m_live.setModel(model(), m_smoothingSeconds)) {
        setState(Recognizing);
    } else {
        setState(NotRecognizing);
    }
}

void Portal::cancelTraining()
{
    if (!m_processor)
        return;
    m_processor->cancel();
    m_processor->wait();
    // The result arrives queued; finish here so that the caller sees the pipeline gone.
    disconnect(m_learning, &LearningCSM::onTrainComplete, this, &Portal::finishTraining);
    finishTraining(false);
}

void Portal::stopRecognition()
{
    // Cleared so no later finishTraining resumes recognition with the old model.
    m_wasRecognizing = false;
    cancelTraining();
    abortRecording();
    m_live.reset();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastState = 0;
    }
    setState(NotRecognizing);
}

bool Portal::recordState(int index)
{
    // The device's channel count and rate must be known, since the writer is created with them.
    if (!indexInRange(index) || m_channels < 1 || m_rate < 1)
        return false;
    stopRecognition();
    const QString path = stateFilePath(index);
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto writer = new EDFWriter(path, m_channels, int(m_rate), {}, this);
    if (!writer->open()) {
        qDebug() << "Cannot record mental state" << index << "to" << path;
        delete writer;
        return false;
    }
    m_writer = writer;
    m_recordingIndex = index;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recordedSamples = 0;
    }
    setState(Recording);
    return true;
}

bool Portal::eraseState(int index)
{
    if (!indexInRange(index))
        return false;
    if (m_recordingIndex == index)
        abortRecording();
    stopRecognition();
    const QString path = stateFilePath(index);
    const bool removed = !QFileInfo::exists(path) || QFile::remove(path);
    validateTrainingSet();
    return removed;
}

void Portal::addFilteredBlock(const QVector<QVector<float>>& channelWise)
{
    if (m_writer) {
        // Example: 10 s at 250 Hz make a target of 2500 samples.
        const qint64 target = qint64(std::llround(RecordSeconds * int(m_rate)));
        const int n = channelWise.isEmpty() ? 0 : channelWise.first().size();
        // The last block is cut to what remains: with 2480 recorded, a 32-sample block writes only
        // 20.
        const qint64 take = std::min<qint64>(n, target - m_recordedSamples);
        bool ok = true;
        if (take == n) {
            ok = m_writer->writeData(channelWise);
        } else if (take > 0) {
            QVector<QVector<float>> part(channelWise.size());
            for (int c = 0; c < channelWise.size(); ++c)
                part[c] = channelWise[c].mid(0, int(take));
            ok = m_writer->writeData(part);
        }
        // A failed write discards the partial file through abortRecording.
        if (!ok) {
            abortRecording();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_recordedSamples += take;
        }
        if (m_recordedSamples >= target)
            finishRecording();
        return;
    }
    // Blocks are dropped while neither recording nor recognising.
    if (m_state != Recognizing)
        return;
    // Only a positive return from addBlock publishes the recogniser's last state.
    if (m_live.addBlock(channelWise) > 0) {
        const int state = m_live.lastState();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastState = state;
        }
        emit stateRecognized(state);
    }
}

void Portal::finishRecording()
{
    // Cleared before closing so addFilteredBlock stops writing at once.
    EDFWriter* writer = m_writer;
    m_writer = nullptr;
    const bool ok = writer->close();
    writer->deleteLater();
    const int index = m_recordingIndex;
    m_recordingIndex = 0;
    setState(NotRecognizing);
    // Rescanned so the new file counts toward the set.
    validateTrainingSet();
    // ok reports whether closing succeeded; the file stays either way.
    emit recordingFinished(index, ok);
}

void Portal::abortRecording()
{
    if (!m_writer)
        return;
    // A state file shorter than a recording would only be refused later; it goes now.
    const QString path = stateFilePath(m_recordingIndex);
    m_writer->close();
    delete m_writer;
    m_writer = nullptr;
    // Removed after close so no handle to the file remains open.
    QFile::remove(path);
    const int index = m_recordingIndex;
    m_recordingIndex = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recordedSamples = 0;
    }
    setState(NotRecognizing);
    emit recordingFinished(index, false);
}

void Portal::deviceStopped()
{
    const bool wasRecognizing = m_wasRecognizing;
    cancelTraining();
    abortRecording();
    m_wasRecognizing = wasRecognizing;
    // Unlike stopRecognition, the state and the last recognised state stay as they are; only
    // m_live is reset.
    m_live.reset();
}
