#pragma once

#include <QStringList>
#include <QWidget>

class QDoubleSpinBox;
class QToolButton;
class QMenu;

// A double spin box with a drop-down of offered values (the "Suggestions" metadata); picking
// one sets the spin box. The drop-down button is hidden when nothing is offered.
class DoubleSpinBoxWithSuggestions : public QWidget
{
    Q_OBJECT
public:
    explicit DoubleSpinBoxWithSuggestions(QWidget* parent = nullptr);

    QDoubleSpinBox* spinBox() const { return m_spin; }
    QToolButton* suggestionsButton() const { return m_button; }
    void setSuggestions(const QStringList& values);
    QStringList suggestions() const { return m_suggestions; }

private:
    QDoubleSpinBox* m_spin;
    QToolButton* m_button;
    QMenu* m_menu;
    QStringList m_suggestions;
};
