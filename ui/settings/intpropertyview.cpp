/*
 * Edits an integral property with a spin box set up from its metadata. Each committed value is
 * written back, and up and down step it.
 */
#include "ui/settings/intpropertyview.h"

#include "infra/settings/metadescription.h"

#include <QSpinBox>

#include <climits>
#include <cmath>

IntPropertyView::IntPropertyView(MetaDescription* d, QWidget* parent)
    : BasePropertyView(d, parent), m_spin(new QSpinBox(this))
{
    // Fractional limits are rounded inward: a minimum of 0.5 becomes 1, and a maximum of 9.7
    // becomes 9.
    m_spin->setRange(d->hasMinimum() ? int(std::ceil(d->getMinimum())) : INT_MIN,
                     d->hasMaximum() ? int(std::floor(d->getMaximum())) : INT_MAX);
    // A step below 1 would truncate to 0, so it is ignored.
    if (d->hasStep() && d->getStep() >= 1.0)
        m_spin->setSingleStep(int(d->getStep()));
    const QString suffix = translatedSuffixOrPrefix(d->getSuffix());
    m_spin->setSuffix(suffix.isEmpty() ? suffix : QLatin1Char(' ') + suffix);
    m_spin->setPrefix(translatedSuffixOrPrefix(d->getPrefix()));
    m_spin->setKeyboardTracking(false);
    setEditor(m_spin);
    connect(m_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) { writeValue(v); });
    showCurrentValue();
}

void IntPropertyView::showValue(const QVariant& value)
{
    m_spin->setValue(value.toInt());
}

void IntPropertyView::up()
{
    m_spin->stepBy(1);
}

void IntPropertyView::down()
{
    m_spin->stepBy(-1);
}
