/*
 * Edits a size, point, floating-point point or range with two spin boxes side by side. The
 * constructor sets decimals and limits per mode. showValue splits the stored value by its runtime
 * type. write rebuilds the pair in the type the property holds, or as "a, b" text for any other
 * type. In range mode the second value is raised to the first before anything is written.
 */
#include "ui/settings/dualdoublespinbox.h"

#include "infra/settings/metadescription.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QPoint>
#include <QPointF>
#include <QSize>

#include <cfloat>
#include <climits>

DualDoubleSpinBox::DualDoubleSpinBox(MetaDescription* d, DualMode mode, QWidget* parent)
    : BasePropertyView(d, parent), m_mode(mode), m_first(new QDoubleSpinBox), m_second(new QDoubleSpinBox)
{
    // Size and integer point take whole numbers: no decimals, and the int range when the metadata
    // gives no limits.
    const bool whole = mode == DualMode_Size || mode == DualMode_Point;
    for (QDoubleSpinBox* spin : {m_first, m_second}) {
        spin->setDecimals(whole ? 0 : (d->getPrecision() >= 0 ? d->getPrecision() : 2));
        const double lo = d->hasMinimum() ? d->getMinimum() : (whole ? double(INT_MIN) : -DBL_MAX);
        const double hi = d->hasMaximum() ? d->getMaximum() : (whole ? double(INT_MAX) : DBL_MAX);
        // A size without a minimum starts at 0, so a negative width or height cannot be entered.
        spin->setRange(mode == DualMode_Size && !d->hasMinimum() ? 0.0 : lo, hi);
        if (d->hasStep() && d->getStep() > 0)
            spin->setSingleStep(d->getStep());
        spin->setKeyboardTracking(false);
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &DualDoubleSpinBox::write);
    }
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_first, 1);
    layout->addWidget(m_second, 1);
    setEditor(box);
    showCurrentValue();
}

void DualDoubleSpinBox::showValue(const QVariant& value)
{
    double a = 0;
    double b = 0;
    switch (value.userType()) {
    case QMetaType::QSize:
        a = value.toSize().width();
        b = value.toSize().height();
        break;
    case QMetaType::QSizeF:
        a = value.toSizeF().width();
        b = value.toSizeF().height();
        break;
    case QMetaType::QPoint:
        a = value.toPoint().x();
        b = value.toPoint().y();
        break;
    case QMetaType::QPointF:
        a = value.toPointF().x();
        b = value.toPointF().y();
        break;
    default: MetaDescription::parsePointOrSize(value.toString(), &a, &b); break;
    }
    m_first->setValue(a);
    m_second->setValue(b);
}

void DualDoubleSpinBox::write()
{
    if (isShowing())
        return;
    double a = m_first->value();
    double b = m_second->value();
    // Example: from 5 and to 3 sets the second box to 5. Its valueChanged calls write again, which
    // then writes 5 and 5.
    if (m_mode == DualMode_Range && b < a) {
        b = a; // a range that ends before it starts is no range
        m_second->setValue(b);
        return; // the spin box's own change writes the pair
    }
    switch (description()->getProperty().userType()) {
    case QMetaType::QSize: writeValue(QSize(int(a), int(b))); break;
    case QMetaType::QSizeF: writeValue(QSizeF(a, b)); break;
    case QMetaType::QPoint: writeValue(QPoint(int(a), int(b))); break;
    case QMetaType::QPointF: writeValue(QPointF(a, b)); break;
    // Any other type gets text: 1.5 and 2 give "1.5, 2".
    default: writeText(QStringLiteral("%1, %2").arg(a).arg(b)); break;
    }
}
