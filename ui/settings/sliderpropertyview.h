#pragma once

#include "ui/settings/basepropertyview.h"

class QSlider;
class QLabel;

// A slider over the property's range in steps of its "Step"; a floating-point value moves in
// whole steps (the slider itself counts steps from the minimum).
class SliderPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    explicit SliderPropertyView(MetaDescription* description, QWidget* parent = nullptr);
    QSlider* slider() const { return m_slider; }
    void up() override;
    void down() override;

protected:
    void showValue(const QVariant& value) override;

private:
    double valueAt(int position) const;
    QSlider* m_slider;
    QLabel* m_label;
    double m_minimum = 0;
    double m_step = 1;
};
