/*
 * Edits multi-line text in a plain text edit. The text is written back only on focus-out, which an
 * event filter on the edit catches.
 */
#include "ui/settings/multilinepropertyview.h"

#include "infra/settings/metadescription.h"

#include <QEvent>
#include <QPlainTextEdit>

MultilinePropertyView::MultilinePropertyView(MetaDescription* d, QWidget* parent)
    : BasePropertyView(d, parent), m_edit(new QPlainTextEdit(this))
{
    m_edit->setPlaceholderText(MetaDescription::translated(d->getPlaceholder()));
    // Tab moves focus instead of inserting a tab character.
    m_edit->setTabChangesFocus(true);
    m_edit->installEventFilter(this);
    setEditor(m_edit);
    showCurrentValue();
}

void MultilinePropertyView::showValue(const QVariant& value)
{
    // Text that has not changed is not set again, because setPlainText resets the cursor and
    // clears the undo history.
    if (m_edit->toPlainText() != value.toString())
        m_edit->setPlainText(value.toString());
}

bool MultilinePropertyView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        writeText(m_edit->toPlainText());
    return BasePropertyView::eventFilter(watched, event);
}
