/*
 * Edits a floating-point property through a DoubleSpinBoxWithSuggestions that is set up once from
 * the description's precision, range, step, affixes and suggestions. Each committed value is
 * written back.
 */
#include "ui/settings/doublepropertyview.h"

#include "infra/settings/metadescription.h"
#include "ui/settings/doublespinboxwithsuggestions.h"

#include <QDoubleSpinBox>

#include <cfloat>

DoublePropertyView::DoublePropertyView(MetaDescription* d, QWidget* parent)
    : BasePropertyView(d, parent), m_editor(new DoubleSpinBoxWithSuggestions(this))
{
    QDoubleSpinBox* spin = m_editor->spinBox();
    // Decimals first: QDoubleSpinBox rounds its range and value to them.
    spin->setDecimals(d->getPrecision() >= 0 ? d->getPrecision() : 2);
    // A missing minimum or maximum opens that end to the full double range.
    spin->setRange(d->hasMinimum() ? d->getMinimum() : -DBL_MAX, d->hasMaximum() ? d->getMaximum() : DBL_MAX);
    // A step of zero or less is ignored, and the spin box keeps its default step.
    if (d->hasStep() && d->getStep() > 0)
        spin->setSingleStep(d->getStep());
    const QString suffix = translatedSuffixOrPrefix(d->getSuffix());
    spin->setSuffix(suffix.isEmpty() ? suffix : QLatin1Char(' ') + suffix);
    spin->setPrefix(translatedSuffixOrPrefix(d->getPrefix()));
    // With keyboard tracking off, valueChanged fires when typing is finished, not on each
    // keystroke.
    spin->setKeyboardTracking(false);
    m_editor->setSuggestions(d->getSuggestions());
    setEditor(m_editor);
    connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double v) { writeValue(v); });
    showCurrentValue();
}

QDoubleSpinBox* DoublePropertyView::spinBox() const
{
    return m_editor->spinBox();
}

void DoublePropertyView::showValue(const QVariant& value)
{
    spinBox()->setValue(value.toDouble());
}

void DoublePropertyView::up()
{
    spinBox()->stepBy(1);
}

void DoublePropertyView::down()
{
    spinBox()->stepBy(-1);
}
