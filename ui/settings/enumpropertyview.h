#pragma once

#include "ui/settings/basepropertyview.h"

class QComboBox;

// A combo box of an enumeration's keys, shown translated; the item data is the key.
class EnumPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    explicit EnumPropertyView(MetaDescription* description, QWidget* parent = nullptr);
    QComboBox* comboBox() const { return m_combo; }

protected:
    void showValue(const QVariant& value) override;

private:
    QComboBox* m_combo;
};
