#pragma once

#include "ui/settings/basepropertyview.h"

class QDoubleSpinBox;

enum DualMode { DualMode_Size = 0, DualMode_Point = 1, DualMode_PointF = 2, DualMode_Range = 3 };

// Two spin boxes for a pair: a size or point (whole numbers), a floating-point point, or a range
// (from, to; the second never below the first). The pair is written back in the property's own
// type, or as "a, b" text for a text property.
class DualDoubleSpinBox : public BasePropertyView
{
    Q_OBJECT
public:
    DualDoubleSpinBox(MetaDescription* description, DualMode mode, QWidget* parent = nullptr);
    DualMode mode() const { return m_mode; }
    QDoubleSpinBox* first() const { return m_first; }
    QDoubleSpinBox* second() const { return m_second; }

protected:
    void showValue(const QVariant& value) override;

private:
    void write();
    DualMode m_mode;
    QDoubleSpinBox* m_first;
    QDoubleSpinBox* m_second;
};
