/*
 * Edits a date or date-time property in one QDateTimeEdit with a calendar pop-up. Whether time is
 * included is fixed once, from the property's type name.
 */
#include "ui/settings/datepropertyview.h"

#include "infra/settings/metadescription.h"

#include <QDateTimeEdit>

DatePropertyView::DatePropertyView(MetaDescription* d, QWidget* parent)
    : BasePropertyView(d, parent), m_edit(new QDateTimeEdit(this)),
      m_withTime(d->getTypeName().contains(QLatin1String("QDateTime"), Qt::CaseInsensitive))
{
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat(m_withTime ? QStringLiteral("yyyy.MM.dd hh:mm:ss")
                                        : QStringLiteral("yyyy.MM.dd"));
    setEditor(m_edit);
    // A date-only property gets only the date part written back, so the stored value stays a
    // QDate.
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& t) {
        if (m_withTime)
            writeValue(t);
        else
            writeValue(t.date());
    });
    showCurrentValue();
}

void DatePropertyView::showValue(const QVariant& value)
{
    if (m_withTime)
        m_edit->setDateTime(value.toDateTime());
    else
        m_edit->setDate(value.toDate());
}
