/*
 * Shows the record labels as rows of a label button and a remove button, and sends a label's text
 * to the current engine as an annotation while it records. Add and remove change m_labels, then
 * store writes the serialized text. The settings' change signal calls rebuild, which parses the
 * text back and recreates every row; without settings, store rebuilds straight from m_labels.
 * setEngine follows the engine's recording signal to enable the buttons, and key presses reach
 * trigger only as Ctrl without Alt.
 */
#include "app/window/recordlabelspanel.h"

#include "core/deredocore.h"
#include "infra/console/globalconsole.h"
#include "infra/settings/talvimarksettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

RecordLabelsPanel::RecordLabelsPanel(TalvimarkSettings* settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_rows(new QVBoxLayout),
      m_note(new QLabel(tr("Available during record only"), this)), m_newText(new QLineEdit(this)),
      m_add(new QPushButton(tr("Add"), this))
{
    setObjectName(QStringLiteral("recordLabelsPanel"));
    auto* title = new QLabel(tr("Record labels"), this);
    title->setObjectName(QStringLiteral("panelTitle"));
    m_note->setObjectName(QStringLiteral("hintLabel"));
    m_newText->setPlaceholderText(tr("New label"));
    m_newText->setMaxLength(64);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_newText, 1);
    addRow->addWidget(m_add);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(m_note);
    layout->addLayout(m_rows);
    layout->addLayout(addRow);
    layout->addStretch(1);

    connect(m_add, &QPushButton::clicked, this, &RecordLabelsPanel::addLabel);
    connect(m_newText, &QLineEdit::returnPressed, this, &RecordLabelsPanel::addLabel);
    // Without settings the labels live only in memory for this panel's lifetime.
    if (m_settings) {
        connect(m_settings, &TalvimarkSettings::changedRecordLabels, this, [this] { rebuild(); });
    }
    // Other systems catch the keys with a system-wide hook; here they need the window's focus.
    GlobalConsole::writeLine(QStringLiteral(
        "Record labels: keys work while the window has the focus (no system-wide keyboard hook on Linux)"));
    rebuild();
}

void RecordLabelsPanel::setEngine(DeredoCore* engine)
{
    // Drops every connection from the previous engine to this panel, so the old engine's recording
    // changes no longer toggle the buttons.
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = engine;
    if (m_engine) {
        connect(m_engine, &DeredoCore::isRecordingChanged, this, &RecordLabelsPanel::setRecording);
        // The signal only reports later changes, so the current state is taken at once.
        setRecording(m_engine->isRecording());
    } else {
        setRecording(false);
    }
}

QPushButton* RecordLabelsPanel::labelButton(int index) const
{
    return m_buttons.value(index);
}

bool RecordLabelsPanel::trigger(QChar key)
{
    const RecordLabel* label = RecordLabels::find(m_labels, key);
    // All three must hold: the label exists, a record runs as last reported, and an engine is set.
    // Otherwise nothing is sent and false is returned.
    if (!label || !m_recording || !m_engine)
        return false;
    const QString text = label->text;
    // The text and engine pointer are copied into the lambda, which a queued call runs in the
    // engine's event loop. labelPlaced is emitted at once, before the annotation is actually
    // added.
    DeredoCore* engine = m_engine;
    // The record belongs to the engine's thread.
    QMetaObject::invokeMethod(
        engine, [engine, text] { engine->addAnnotation(text); }, Qt::QueuedConnection);
    emit labelPlaced(text);
    return true;
}

void RecordLabelsPanel::setRecording(bool recording)
{
    m_recording = recording;
    for (QPushButton* button : qAsConst(m_buttons))
        button->setEnabled(recording);
}

void RecordLabelsPanel::onKeyPressed(Qt::Key key, bool ctrl, bool alt, bool& decline)
{
    Q_UNUSED(decline)
    if (!ctrl || alt)
        return;
    // Letters and digits have key codes equal to their upper-case Latin characters.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        trigger(QChar(int(key)));
}

void RecordLabelsPanel::addLabel()
{
    const QString text = m_newText->text().trimmed();
    // Blank text or a full list is ignored, and the field keeps its text.
    if (text.isEmpty() || m_labels.size() >= RecordLabels::MaxLabels)
        return;
    // With at most nine labels, at least one of the ten default keys is free, so the new key is
    // never null.
    m_labels << RecordLabel{RecordLabels::freeKey(m_labels), text};
    m_newText->clear();
    store();
}

void RecordLabelsPanel::removeLabel(int index)
{
    if (index < 0 || index >= m_labels.size())
        return;
    // Later labels move up one index; the rebuilt rows capture the new indices.
    m_labels.remove(index);
    store();
}

void RecordLabelsPanel::store()
{
    if (m_settings)
        m_settings->setRecordLabels(RecordLabels::serialize(m_labels)); // rebuilds through the signal
    else
        rebuild();
}

void RecordLabelsPanel::rebuild()
{
    // Re-parsing replaces m_labels with the setting's normalized form, for example with a key
    // collision already resolved.
    if (m_settings)
        m_labels = RecordLabels::parse(m_settings->getRecordLabels());
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0)) {
                // Deferred: the button being clicked may be among them.
                if (QWidget* widget = inner->widget()) {
                    widget->hide();
                    widget->deleteLater();
                }
                delete inner;
            }
        }
        delete item;
    }
    // The old pointers refer to widgets scheduled for deletion, so the list is emptied before the
    // new rows fill it.
    m_buttons.clear();
    for (int i = 0; i < m_labels.size(); ++i) {
        const RecordLabel& label = m_labels.at(i);
        auto* row = new QHBoxLayout;
        auto* button =
            new QPushButton(RecordLabels::keyText(label.key) + QStringLiteral("  ") + label.text, this);
        button->setEnabled(m_recording);
        button->setToolTip(tr("Available during record only"));
        const QChar key = label.key;
        // The key is captured, not the index, and trigger looks the label up again, so a click
        // reaches the label with that key.
        connect(button, &QPushButton::clicked, this, [this, key] { trigger(key); });
        auto* remove = new QToolButton(this);
        remove->setText(QStringLiteral("×"));
        remove->setToolTip(tr("Remove"));
        // The captured index matches m_labels only until the next rebuild, which replaces this
        // button.
        connect(remove, &QToolButton::clicked, this, [this, i] { removeLabel(i); });
        row->addWidget(button, 1);
        row->addWidget(remove);
        m_rows->addLayout(row);
        m_buttons << button;
    }
    // Ten labels disable both the field and Add; removing one enables them again on the next
    // rebuild.
    const bool full = m_labels.size() >= RecordLabels::MaxLabels;
    m_newText->setEnabled(!full);
    m_add->setEnabled(!full);
}
