/*
 * BoolPropertyView holds one QCheckBox as its editor, exposed through checkBox(); showValue() sets
 * the box from the property's value.
 */
#pragma once

#include "ui/settings/basepropertyview.h"

class QCheckBox;

// A check box for a bool property.
class BoolPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    explicit BoolPropertyView(MetaDescription* description, QWidget* parent = nullptr);
    QCheckBox* checkBox() const { return m_box; }

protected:
    void showValue(const QVariant& value) override;

private:
    QCheckBox* m_box;
};
