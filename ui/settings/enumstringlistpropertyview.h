#pragma once

#include "ui/settings/basepropertyview.h"

class QComboBox;

// Picks a text from a list (the "Suggestions" metadata); a stored value that is not in the
// list is shown as an extra item rather than silently replaced.
class EnumStringListPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    explicit EnumStringListPropertyView(MetaDescription* description, QWidget* parent = nullptr);
    QComboBox* comboBox() const { return m_combo; }

protected:
    void showValue(const QVariant& value) override;

private:
    QComboBox* m_combo;
};
