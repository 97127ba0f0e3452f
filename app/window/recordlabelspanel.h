#pragma once

#include "app/window/recordlabels.h"

#include <QPointer>
#include <QWidget>

class DeredoCore;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TalvimarkSettings;

// The record labels of the device page: one button per label showing "Ctrl+" and its key, a field
// to add a label and a remove button per row. A label (its button, or Ctrl and its key while the
// window has the focus) is put into the engine's running record as an annotation; outside a
// record the buttons are disabled ("Available during record only"). There is no system-wide
// keyboard hook on Linux: the keys work only while the window has the focus.
class RecordLabelsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit RecordLabelsPanel(TalvimarkSettings* settings, QWidget* parent = nullptr);

    // The engine whose record receives the labels (not owned; null: none).
    void setEngine(DeredoCore* engine);
    QVector<RecordLabel> labels() const { return m_labels; }
    bool isRecording() const { return m_recording; }
    QPushButton* labelButton(int index) const;
    QLineEdit* newLabelEdit() const { return m_newText; }
    QPushButton* addButton() const { return m_add; }

public slots:
    // Puts the label of key into the running record; false when there is no such label or no
    // record runs.
    bool trigger(QChar key);
    void setRecording(bool recording);
    // The main window's key signal: Ctrl and a label's key.
    void onKeyPressed(Qt::Key key, bool ctrl, bool alt, bool& decline);
    void addLabel();
    void removeLabel(int index);

signals:
    // A label was sent to the engine for its record.
    void labelPlaced(QString text);

private:
    void rebuild();
    void store();

    QPointer<TalvimarkSettings> m_settings;
    QPointer<DeredoCore> m_engine;
    QVector<RecordLabel> m_labels;
    bool m_recording = false;
    QVBoxLayout* m_rows;
    QList<QPushButton*> m_buttons;
    QLabel* m_note;
    QLineEdit* m_newText;
    QPushButton* m_add;
};
