/*
 * Edits a numeric property with a horizontal slider and a label that shows the value with its
 * translated suffix. Slider positions are whole step counts from the minimum. valueAt turns a
 * position into minimum + position × step, and showValue turns a value back into the nearest
 * position. Moving the slider, including through up() and down(), writes the value.
 */
#include "ui/settings/sliderpropertyview.h"

#include "infra/settings/metadescription.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <cmath>

SliderPropertyView::SliderPropertyView(MetaDescription* d, QWidget* parent)
    : BasePropertyView(d, parent), m_slider(new QSlider(Qt::Horizontal)), m_label(new QLabel)
{
    // Without metadata the range is 0 to 100. A missing or non-positive step becomes 1, which also
    // keeps the division in showValue away from zero.
    m_minimum = d->hasMinimum() ? d->getMinimum() : 0.0;
    const double maximum = d->hasMaximum() ? d->getMaximum() : 100.0;
    m_step = d->hasStep() && d->getStep() > 0 ? d->getStep() : 1.0;
    // With minimum 0, maximum 0.3 and step 0.1, the division gives 2.9999999999999996; the 1e-9
    // nudge makes floor return 3 steps, not 2.
    const double steps = std::floor((maximum - m_minimum) / m_step + 1e-9);
    // An empty, negative or absurdly large step count falls back to 0..100 positions.
    m_slider->setRange(0, steps > 0 && steps < 1e7 ? int(steps) : 100);
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_label);
    setEditor(box);
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        const double v = valueAt(position);
        m_label->setText(QString::number(v) + translatedSuffixOrPrefix(description()->getSuffix()));
        writeValue(v);
    });
    showCurrentValue();
}

double SliderPropertyView::valueAt(int position) const
{
    return m_minimum + position * m_step;
}

void SliderPropertyView::showValue(const QVariant& value)
{
    // lround picks the nearest step. The label then reads the position back from the slider, so it
    // shows the value the slider actually holds.
    const int position = int(std::lround((value.toDouble() - m_minimum) / m_step));
    m_slider->setValue(position);
    m_label->setText(QString::number(valueAt(m_slider->value())) +
                     translatedSuffixOrPrefix(description()->getSuffix()));
}

void SliderPropertyView::up()
{
    m_slider->triggerAction(QSlider::SliderSingleStepAdd);
}

void SliderPropertyView::down()
{
    m_slider->triggerAction(QSlider::SliderSingleStepSub);
}
