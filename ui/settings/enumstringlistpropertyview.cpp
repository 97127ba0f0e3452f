/*
 * Offers the Suggestions texts in a combo box. Each is shown translated and holds its raw text as
 * item data, and the chosen raw text is written back.
 */
#include "ui/settings/enumstringlistpropertyview.h"

#include "infra/settings/metadescription.h"

#include <QComboBox>

EnumStringListPropertyView::EnumStringListPropertyView(MetaDescription* d, QWidget* parent)
    : BasePropertyView(d, parent), m_combo(new QComboBox(this))
{
    for (const QString& s : d->getSuggestions())
        m_combo->addItem(MetaDescription::translated(s), s);
    setEditor(m_combo);
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            writeText(m_combo->itemData(index).toString());
    });
    showCurrentValue();
}

void EnumStringListPropertyView::showValue(const QVariant& value)
{
    const QString text = value.toString();
    int index = m_combo->findData(text);
    // An unknown stored text is appended as its own item, so it is shown as it is and not replaced
    // by the first suggestion.
    if (index < 0) {
        m_combo->addItem(text, text);
        index = m_combo->count() - 1;
    }
    m_combo->setCurrentIndex(index);
}
