/*
 * A check box edits a bool property: toggling writes the new state, and description changes set
 * the box without writing back.
 */
#include "ui/settings/boolpropertyview.h"

#include <QCheckBox>

BoolPropertyView::BoolPropertyView(MetaDescription* description, QWidget* parent)
    : BasePropertyView(description, parent), m_box(new QCheckBox(this))
{
    setEditor(m_box);
    connect(m_box, &QCheckBox::toggled, this, [this](bool on) { writeValue(on); });
    showCurrentValue();
}

void BoolPropertyView::showValue(const QVariant& value)
{
    m_box->setChecked(value.toBool());
}
