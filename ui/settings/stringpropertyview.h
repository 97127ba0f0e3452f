#pragma once

#include "ui/settings/basepropertyview.h"

class QLineEdit;

// A line edit; the "Placeholder" metadata is its hint. Stored when editing finishes, so that a
// value typed character by character is not saved (and announced) at every key.
class StringPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    explicit StringPropertyView(MetaDescription* description, QWidget* parent = nullptr);
    QLineEdit* lineEdit() const { return m_edit; }

protected:
    void showValue(const QVariant& value) override;

private:
    QLineEdit* m_edit;
};
