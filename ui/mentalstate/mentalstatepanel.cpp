/*
 * Shows the portal's mental-state recognition: one row per allowed state (name, recorded status,
 * recording progress, record and erase buttons), train and stop buttons, training stage, progress
 * and results, messages, and a large live-state label. Clicks become queued calls on the portal.
 * The portal's signals come back, and each path ends in refresh, which rebuilds the whole view
 * from portal->status(). While a recording runs, a 200 ms timer keeps calling refresh so the
 * progress moves. Portal messages and stage names are translated by matching the English texts
 * kept in two tables.
 */
#include "ui/mentalstate/mentalstatepanel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The leads of the portal's messages; the rest of a message (a file name, a duration) is data.
const char* const MessageLeads[] = {
    QT_TRANSLATE_NOOP("MentalStatePanel", "Cannot open file for reading:"),
    QT_TRANSLATE_NOOP("MentalStatePanel", "Channel amount doesn't match other files:"),
    QT_TRANSLATE_NOOP("MentalStatePanel", "Duration should be at least 10 seconds:"),
    QT_TRANSLATE_NOOP("MentalStatePanel", "Sampling rate should be the same as in current device:"),
    QT_TRANSLATE_NOOP("MentalStatePanel", "At least 2 states are required for recognition"),
    QT_TRANSLATE_NOOP("MentalStatePanel", "Press on a state circle to start recording"),
    QT_TRANSLATE_NOOP("MentalStatePanel", "Cannot create training file sequence"),
    QT_TRANSLATE_NOOP("MentalStatePanel", "The states could not be told apart well enough"),
};

// Pairs of the stage key as the portal reports it and the caption marked for translation; ICA and
// Features get captions that differ from their keys.
const char* const Stages[][2] = {
    {"Starting", QT_TRANSLATE_NOOP("MentalStatePanel", "Starting")},
    {"ICA", QT_TRANSLATE_NOOP("MentalStatePanel", "Independent components")},
    {"Features", QT_TRANSLATE_NOOP("MentalStatePanel", "Feature vectors")},
    {"Training", QT_TRANSLATE_NOOP("MentalStatePanel", "Training")},
    {"Validation", QT_TRANSLATE_NOOP("MentalStatePanel", "Validation")},
    {"Finished", QT_TRANSLATE_NOOP("MentalStatePanel", "Finished")},
    {"Cancelled", QT_TRANSLATE_NOOP("MentalStatePanel", "Cancelled")},
};

// Uses the same context as the QT_TRANSLATE_NOOP marks, so lookups hit the entries lupdate
// extracted from these tables.
QString translate(const char* text)
{
    return QCoreApplication::translate("MentalStatePanel", text);
}

} // namespace

// portal may be null; refresh then disables the whole panel. The state rows are not created here
// but by refresh, from the portal's maxStates.
MentalStatePanel::MentalStatePanel(Portal* portal, QWidget* parent) : QWidget(parent), m_portal(portal)
{
    setObjectName(QStringLiteral("mentalStatePanel"));
    auto* layout = new QVBoxLayout(this);

    auto* hint = new QLabel(tr("Record 10 seconds of each state, then train. Recognition starts when "
                               "every state is told apart well enough."));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    m_rowGrid = new QGridLayout;
    // Column 2 holds the recording progress bars, which take the spare width.
    m_rowGrid->setColumnStretch(2, 1);
    layout->addLayout(m_rowGrid);

    auto* buttons = new QHBoxLayout;
    m_train = new QPushButton(tr("Train and recognise"));
    m_stop = new QPushButton(tr("Stop"));
    buttons->addWidget(m_train);
    buttons->addWidget(m_stop);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_stage = new QLabel;
    m_trainingBar = new QProgressBar;
    m_trainingBar->setRange(0, 100);
    m_trainingBar->setValue(0);
    m_trainingResult = new QLabel;
    m_trainingResult->setWordWrap(true);
    m_rates = new QLabel;
    m_rates->setObjectName(QStringLiteral("mentalStateRates"));
    m_messages = new QLabel;
    m_messages->setObjectName(QStringLiteral("mentalStateMessages"));
    m_messages->setWordWrap(true);
    layout->addWidget(m_stage);
    layout->addWidget(m_trainingBar);
    layout->addWidget(m_trainingResult);
    layout->addWidget(m_rates);
    layout->addWidget(m_messages);

    m_liveState = new QLabel;
    m_liveState->setObjectName(QStringLiteral("mentalStateLive"));
    m_liveState->setAlignment(Qt::AlignCenter);
    // Large relative to the user's font, so it scales with the screen; the style sheet may
    // override it.
    QFont big = m_liveState->font();
    big.setPointSizeF(big.pointSizeF() * 2.5);
    big.setBold(true);
    m_liveState->setFont(big);
    layout->addWidget(m_liveState, 1);

    // Runs only while a recording is under way; refresh starts and stops it.
    m_recordingPoll = new QTimer(this);
    m_recordingPoll->setInterval(200);
    connect(m_recordingPoll, &QTimer::timeout, this, &MentalStatePanel::refresh);

    connect(m_train, &QPushButton::clicked, this, &MentalStatePanel::requestTraining);
    connect(m_stop, &QPushButton::clicked, this, &MentalStatePanel::requestStop);

    if (m_portal) {
        // The portal may live in another thread: these arrive queued.
        connect(m_portal, &Portal::trainingProgress, this, &MentalStatePanel::onTrainingProgress);
        connect(m_portal, &Portal::trainingFinished, this, &MentalStatePanel::onTrainingFinished);
        connect(m_portal, &Portal::stateRecognized, this, &MentalStatePanel::onStateRecognized);
        connect(m_portal, &Portal::recordingFinished, this, &MentalStatePanel::onRecordingFinished);
        connect(m_portal, &Portal::messagesChanged, this, &MentalStatePanel::onMessagesChanged);
        connect(m_portal, &Portal::recognitionStateChanged, this, &MentalStatePanel::refresh);
    }
    // The first refresh builds the rows and sets every enabled state before any portal signal
    // arrives.
    refresh();
}

MentalStatePanel::~MentalStatePanel() = default;

QPushButton* MentalStatePanel::recordButton(int index) const
{
    // Indices are 1-based like the state numbers; anything outside 1..row count gives nullptr,
    // here and in the three accessors below.
    return index >= 1 && index <= m_rows.size() ? m_rows[index - 1].record : nullptr;
}

QPushButton* MentalStatePanel::eraseButton(int index) const
{
    return index >= 1 && index <= m_rows.size() ? m_rows[index - 1].erase : nullptr;
}

QLabel* MentalStatePanel::recordedLabel(int index) const
{
    return index >= 1 && index <= m_rows.size() ? m_rows[index - 1].recorded : nullptr;
}

QProgressBar* MentalStatePanel::recordingBar(int index) const
{
    return index >= 1 && index <= m_rows.size() ? m_rows[index - 1].progress : nullptr;
}

QString MentalStatePanel::translatedMessage(const QString& message)
{
    // The first lead that starts the message is swapped for its translation and the rest is kept,
    // so "Duration should be at least 10 seconds: 9.5 s" keeps " 9.5 s". A message that matches no
    // lead is returned unchanged.
    for (const char* lead : MessageLeads) {
        const QString source = QString::fromLatin1(lead);
        if (message.startsWith(source))
            return translate(lead) + message.mid(source.size());
    }
    return message;
}

QString MentalStatePanel::translatedStage(const QString& stage)
{
    // Exact match on the key; an unknown stage comes back as it was.
    for (const auto& s : Stages) {
        if (stage == QLatin1String(s[0]))
            return translate(s[1]);
    }
    return stage;
}

QString MentalStatePanel::ratesText(const QVariantMap& rates, const QVector<int>& states)
{
    QStringList lines;
    // Reads rate_0, rate_1, ... and stops at the first missing key, so a gap hides every later
    // rate. Each fraction is shown as a rounded percentage. The state number comes from states, or
    // is i + 1 when states is shorter. Example: rate_0 0.9 and rate_1 0.756 with states {1, 3}
    // give State 1: 90 % and State 3: 76 %.
    for (int i = 0;; ++i) {
        const QVariant rate = rates.value(QStringLiteral("rate_%1").arg(i));
        if (!rate.isValid())
            break;
        lines << translate(QT_TRANSLATE_NOOP("MentalStatePanel", "State %1: %2 % recognised"))
                     .arg(states.value(i, i + 1))
                     .arg(std::lround(rate.toDouble() * 100));
    }
    return lines.join(QLatin1Char('\n'));
}

void MentalStatePanel::buildRows(int count)
{
    // Deleting the widgets also takes them out of the grid, so a rebuild with another count leaves
    // no stale cells; a count of zero leaves no rows.
    for (const Row& row : m_rows) {
        delete row.name;
        delete row.recorded;
        delete row.progress;
        delete row.record;
        delete row.erase;
    }
    m_rows.clear();
    for (int i = 1; i <= count; ++i) {
        Row row;
        row.name = new QLabel(tr("State %1").arg(i));
        row.name->setObjectName(QStringLiteral("mentalStateName"));
        row.recorded = new QLabel;
        row.progress = new QProgressBar;
        row.progress->setRange(0, 100);
        row.progress->setFormat(tr("%v %"));
        row.progress->hide();
        row.record = new QPushButton(tr("Record"));
        row.record->setToolTip(tr("Record %1 seconds of this state").arg(Portal::RecordSeconds));
        row.erase = new QPushButton(tr("Erase"));
        // Each lambda captures its own 1-based row number.
        connect(row.record, &QPushButton::clicked, this, [this, i] { requestRecord(i); });
        connect(row.erase, &QPushButton::clicked, this, [this, i] { requestErase(i); });
        m_rowGrid->addWidget(row.name, i - 1, 0);
        m_rowGrid->addWidget(row.recorded, i - 1, 1);
        m_rowGrid->addWidget(row.progress, i - 1, 2);
        m_rowGrid->addWidget(row.record, i - 1, 3);
        m_rowGrid->addWidget(row.erase, i - 1, 4);
        m_rows.append(row);
    }
}

void MentalStatePanel::refresh()
{
    if (!m_portal) {
        setEnabled(false);
        return;
    }
    const Portal::Status s = m_portal->status();
    // Rows are rebuilt only when the allowed count changes, so they survive the repeated polling
    // refreshes.
    if (s.maxStates != m_rows.size())
        buildRows(s.maxStates);

    const bool training = s.state == Portal::Training;
    const bool recording = s.state == Portal::Recording;
    // The row asked to record is known from the click; it is forgotten once its recording has
    // been seen to end (not before the queued request has reached the portal).
    if (recording && m_recordingIndex > 0)
        m_recordingSeen = true;
    else if (!recording && m_recordingSeen) {
        // Example: clicking row 2 sets the index to 2. A refresh before the queued call lands sees
        // no recording and keeps it. The next refresh sees Recording and sets the flag. The first
        // refresh after Recording ends clears both.
        m_recordingIndex = 0;
        m_recordingSeen = false;
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        // recordedStates may be shorter than the rows; missing entries count as not recorded.
        const bool recorded = i < s.recordedStates.size() && s.recordedStates[i];
        const bool thisRecording = recording && m_recordingIndex == i + 1;
        row.recorded->setText(thisRecording ? tr("Recording...")
                              : recorded    ? tr("Recorded")
                                            : tr("Not recorded"));
        // Repolishing only on a change keeps the 200 ms poll from restyling every row each time.
        if (row.recorded->property("recorded").toBool() != recorded) {
            row.recorded->setProperty("recorded", recorded);
            // A style sheet may colour recorded rows; it reads the property on polishing.
            row.recorded->style()->unpolish(row.recorded);
            row.recorded->style()->polish(row.recorded);
        }
        row.progress->setVisible(thisRecording);
        if (thisRecording) {
            // Example: if RecordSeconds is 10, 4.3 s recorded gives 43. The clamp keeps a status
            // past the full length at 100.
            const double share = s.recordedSeconds / Portal::RecordSeconds;
            row.progress->setValue(int(std::lround(std::clamp(share, 0.0, 1.0) * 100)));
        }
        // Recording is blocked while the portal trains or records any state; erasing also needs
        // something recorded.
        row.record->setEnabled(!training && !recording);
        row.erase->setEnabled(recorded && !training && !recording);
    }
    // Training needs the portal's canBeTrained as well as an idle portal.
    m_train->setEnabled(s.canBeTrained && !training && !recording);
    // Stop stays available in every state except NotRecognizing, including recording and training.
    m_stop->setEnabled(s.state != Portal::NotRecognizing);

    QStringList messages;
    for (const QString& m : s.trainingErrors)
        messages << translatedMessage(m);
    m_messages->setText(messages.join(QLatin1Char('\n')));

    if (recording) {
        // Also for a recording started elsewhere (the command server), whose row is unknown here.
        m_stage->setText(tr("Recording: %1 of %2 s")
                             .arg(QString::number(std::min(s.recordedSeconds, Portal::RecordSeconds), 'f', 1))
                             .arg(Portal::RecordSeconds));
    }
    if (training) {
        // Training progress is taken from the status here as well as from onTrainingProgress.
        m_trainingBar->setValue(s.percent);
        m_stage->setText(tr("Training: %1").arg(translatedStage(s.stage)));
    }
    showLiveState(s.lastState, s.isRecognizing);

    // Started once and left running; every refresh outside a recording stops it.
    if (recording && !m_recordingPoll->isActive())
        m_recordingPoll->start();
    else if (!recording)
        m_recordingPoll->stop();
}

void MentalStatePanel::showLiveState(int state, bool recognizing)
{
    // A state below 1 means recognition runs but no state has been reported yet.
    if (!recognizing)
        m_liveState->setText(tr("Not recognising"));
    else if (state < 1)
        m_liveState->setText(tr("Waiting for the signal..."));
    else
        m_liveState->setText(tr("State %1").arg(state));
}

void MentalStatePanel::onTrainingProgress(const QString& stage, int percent)
{
    // Percent is held to the bar's 0..100 range.
    m_trainingBar->setValue(std::clamp(percent, 0, 100));
    m_stage->setText(tr("Training: %1").arg(translatedStage(stage)));
}

void MentalStatePanel::onTrainingFinished(bool accepted, const QVariantMap& rates, const QString& error)
{
    // Not accepted with an empty error counts as stopped rather than refused.
    if (accepted) {
        m_trainingBar->setValue(100);
        m_trainingResult->setText(tr("Training accepted"));
    } else if (!error.isEmpty()) {
        m_trainingResult->setText(tr("Training refused: %1").arg(translatedMessage(error)));
    } else {
        m_trainingResult->setText(tr("Training stopped"));
    }
    QVector<int> states;
    if (m_portal) {
        const Portal::Status s = m_portal->status();
        m_stage->setText(tr("Training: %1").arg(translatedStage(s.stage)));
        // The set trained on: the recorded states (a refused file would have stopped it).
        for (int i = 0; i < s.recordedStates.size(); ++i) {
            if (s.recordedStates[i])
                states << i + 1;
        }
        // Example: recorded {true, false, true} gives states {1, 3}. If rates holds a different
        // number of entries, the labels fall back to 1, 2, ...
        if (states.size() != rates.size())
            states.clear();
    }
    m_rates->setText(ratesText(rates, states));
    refresh();
}

void MentalStatePanel::onStateRecognized(int state)
{
    // A recognised state is shown as a running recognition.
    showLiveState(state, true);
}

void MentalStatePanel::onRecordingFinished(int index, bool ok)
{
    // A failure is reported only for a real row index, and the row tracking is cleared at once
    // rather than waiting for refresh to see the end.
    if (!ok && index >= 1)
        m_trainingResult->setText(tr("Recording of state %1 did not complete").arg(index));
    m_recordingIndex = 0;
    m_recordingSeen = false;
    refresh();
}

void MentalStatePanel::onMessagesChanged(const QStringList& messages)
{
    Q_UNUSED(messages)
    // The status carries the messages and the last training's failure together.
    refresh();
}

void MentalStatePanel::requestRecord(int index)
{
    if (!m_portal)
        return;
    // The row is noted before the queued call so the following refreshes can label it; the
    // previous training result is cleared.
    m_recordingIndex = index;
    m_recordingSeen = false;
    m_trainingResult->clear();
    Portal* portal = m_portal;
    // The pointer is copied into the lambda. With the portal as context, the call runs in the
    // portal's thread when its event loop next gets to it.
    QMetaObject::invokeMethod(
        portal, [portal, index] { portal->recordState(index); }, Qt::QueuedConnection);
}

void MentalStatePanel::requestErase(int index)
{
    if (!m_portal)
        return;
    Portal* portal = m_portal;
    QMetaObject::invokeMethod(
        portal, [portal, index] { portal->eraseState(index); }, Qt::QueuedConnection);
}

void MentalStatePanel::requestTraining()
{
    if (!m_portal)
        return;
    // Bar, result and rates are cleared before the queued start, so nothing from the previous
    // training stays on screen.
    m_trainingBar->setValue(0);
    m_trainingResult->clear();
    m_rates->clear();
    Portal* portal = m_portal;
    QMetaObject::invokeMethod(
        portal, [portal] { portal->startRecognition(); }, Qt::QueuedConnection);
}

void MentalStatePanel::requestStop()
{
    if (!m_portal)
        return;
    // Nothing on the panel changes here; it waits for the portal's next status.
    Portal* portal = m_portal;
    QMetaObject::invokeMethod(
        portal, [portal] { portal->stopRecognition(); }, Qt::QueuedConnection);
}
