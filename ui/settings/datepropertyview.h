#pragma once

#include "ui/settings/basepropertyview.h"

class QDateTimeEdit;

// A date edit for QDate, a date-time edit for QDateTime; both with a calendar pop-up.
class DatePropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    explicit DatePropertyView(MetaDescription* description, QWidget* parent = nullptr);
    QDateTimeEdit* dateEdit() const { return m_edit; }

protected:
    void showValue(const QVariant& value) override;

private:
    QDateTimeEdit* m_edit;
    bool m_withTime;
};
