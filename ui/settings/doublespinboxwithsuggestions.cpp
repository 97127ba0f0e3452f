/*
 * Puts a spin box beside a drop-down tool button and fills the button's menu from a suggestion
 * list, so that picking an entry sets the spin box to that number.
 */
#include "ui/settings/doublespinboxwithsuggestions.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

DoubleSpinBoxWithSuggestions::DoubleSpinBoxWithSuggestions(QWidget* parent)
    : QWidget(parent), m_spin(new QDoubleSpinBox(this)), m_button(new QToolButton(this)),
      m_menu(new QMenu(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_spin, 1);
    layout->addWidget(m_button);
    m_button->setMenu(m_menu);
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setArrowType(Qt::DownArrow);
    // Stays hidden until setSuggestions adds at least one usable entry.
    m_button->setVisible(false);
    setFocusProxy(m_spin);
}

void DoubleSpinBoxWithSuggestions::setSuggestions(const QStringList& values)
{
    // The list is kept as given, including entries skipped below because they are not numbers.
    m_suggestions = values;
    m_menu->clear();
    for (const QString& text : values) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok)
            continue; // a suggestion that is no number cannot go into a number field
        QAction* action = m_menu->addAction(text);
        // The parsed value is captured here, so the action sets exactly that number. The
        // connection ends when the spin box goes away.
        connect(action, &QAction::triggered, m_spin, [this, v] { m_spin->setValue(v); });
    }
    m_button->setVisible(!m_menu->isEmpty());
}
