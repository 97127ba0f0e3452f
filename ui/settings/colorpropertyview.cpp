/*
 * A push button shows the property's colour by name and as its background; clicking it opens a
 * colour dialog at the current colour and writes the chosen colour back.
 */
#include "ui/settings/colorpropertyview.h"

#include <QColorDialog>
#include <QPushButton>

ColorPropertyView::ColorPropertyView(MetaDescription* d, QWidget* parent)
    : BasePropertyView(d, parent), m_button(new QPushButton(this))
{
    setEditor(m_button);
    connect(m_button, &QPushButton::clicked, this, &ColorPropertyView::pick);
    showCurrentValue();
}

void ColorPropertyView::pick()
{
    const QColor chosen = QColorDialog::getColor(m_colour, this);
    if (chosen.isValid()) // cancelled: nothing changes
        writeValue(chosen);
}

void ColorPropertyView::showValue(const QVariant& value)
{
    m_colour = value.value<QColor>();
    m_button->setText(m_colour.name());
    // The text is white on colours with lightness below 128 and black otherwise: lightness 40
    // gives white, 200 gives black.
    m_button->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                                .arg(m_colour.name(), m_colour.lightness() < 128 ? "white" : "black"));
}
