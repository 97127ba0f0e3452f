/*
 * A one-line text editor for a property: it shows the stored value as a string and writes the
 * typed text back once editing finishes.
 */
#include "ui/settings/stringpropertyview.h"

#include "infra/settings/metadescription.h"

#include <QLineEdit>

StringPropertyView::StringPropertyView(MetaDescription* d, QWidget* parent)
    : BasePropertyView(d, parent), m_edit(new QLineEdit(this))
{
    m_edit->setPlaceholderText(MetaDescription::translated(d->getPlaceholder()));
    setEditor(m_edit);
    connect(m_edit, &QLineEdit::editingFinished, this, [this] { writeText(m_edit->text()); });
    showCurrentValue();
}

void StringPropertyView::showValue(const QVariant& value)
{
    m_edit->setText(value.toString());
}
