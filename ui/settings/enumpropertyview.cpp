/*
 * Shows an enumeration as a combo box of translated keys, with each key kept as item data. Picking
 * an item writes the key as text.
 */
#include "ui/settings/enumpropertyview.h"

#include "infra/settings/metadescription.h"

#include <QComboBox>

EnumPropertyView::EnumPropertyView(MetaDescription* d, QWidget* parent)
    : BasePropertyView(d, parent), m_combo(new QComboBox(this))
{
    const QStringList keys = d->getEnumKeys();
    const QStringList shown = d->getEnumTranslations();
    for (int i = 0; i < keys.size(); ++i)
        m_combo->addItem(i < shown.size() ? shown.at(i) : keys.at(i), keys.at(i));
    setEditor(m_combo);
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            writeText(m_combo->itemData(index).toString());
    });
    showCurrentValue();
}

void EnumPropertyView::showValue(const QVariant& value)
{
    // The property reads as its number; the combo holds keys.
    const QStringList keys = description()->getEnumKeys();
    const QVector<int> values = description()->getEnumValues();
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    int index = -1;
    for (int i = 0; i < keys.size(); ++i) {
        // A value that matches no entry leaves the index at -1, which clears the selection. The
        // index >= 0 check in the handler then writes nothing.
        if ((isNumber && i < values.size() && values.at(i) == number) || keys.at(i) == value.toString())
            index = i;
    }
    m_combo->setCurrentIndex(index);
}
