/*
 * Turns a property's metadata into a concrete editor widget. choiceFor asks PropertyEditorRules
 * for a kind and a column span, based on the property's type name, its special-type hint and its
 * enum flag. getPropertyView then builds the matching view with the given parent, and reports the
 * span through the optional out-parameter.
 */
#include "ui/settings/propertyviewfactory.h"

#include "infra/settings/metadescription.h"
#include "ui/settings/boolpropertyview.h"
#include "ui/settings/colorpropertyview.h"
#include "ui/settings/datepropertyview.h"
#include "ui/settings/doublepropertyview.h"
#include "ui/settings/dualdoublespinbox.h"
#include "ui/settings/enumpropertyview.h"
#include "ui/settings/enumstringlistpropertyview.h"
#include "ui/settings/intpropertyview.h"
#include "ui/settings/multilinepropertyview.h"
#include "ui/settings/sliderpropertyview.h"
#include "ui/settings/specialpropertyview.h"
#include "ui/settings/stringpropertyview.h"

PropertyEditorRules::Choice PropertyViewFactory::choiceFor(const MetaDescription* d)
{
    // The enumeration's own type name, not the "Enum" the capabilities report.
    return PropertyEditorRules::choose(QString::fromLatin1(d->getProperty().typeName()), d->getSpecialType(),
                                       d->isEnum());
}

BasePropertyView* PropertyViewFactory::getPropertyView(MetaDescription* d, QWidget* parent, int* columnSpan)
{
    using Kind = PropertyEditorRules::Kind;
    // The span is written before the switch, so the caller gets it even when the kind falls
    // through to the plain string view.
    const PropertyEditorRules::Choice choice = choiceFor(d);
    if (columnSpan)
        *columnSpan = choice.columnSpan;
    switch (choice.kind) {
    case Kind::FilePicker: return new SpecialPropertyView(d, parent);
    case Kind::Multiline: return new MultilinePropertyView(d, parent);
    case Kind::Slider: return new SliderPropertyView(d, parent);
    case Kind::EnumStringList: return new EnumStringListPropertyView(d, parent);
    // The range and point modes share one two-spinbox editor, and the mode decides how its two
    // numbers map to the value.
    case Kind::DualRange: return new DualDoubleSpinBox(d, DualMode_Range, parent);
    case Kind::Enum: return new EnumPropertyView(d, parent);
    case Kind::DualPointF: return new DualDoubleSpinBox(d, DualMode_PointF, parent);
    // The kind alone does not separate size from point: the property's runtime type does, with a
    // QSize property getting the size mode and any other type getting the point mode.
    case Kind::DualPoint:
        return new DualDoubleSpinBox(
            d, d->getProperty().userType() == QMetaType::QSize ? DualMode_Size : DualMode_Point, parent);
    case Kind::Bool: return new BoolPropertyView(d, parent);
    case Kind::Int: return new IntPropertyView(d, parent);
    case Kind::Date: return new DatePropertyView(d, parent);
    case Kind::Double: return new DoublePropertyView(d, parent);
    case Kind::Color: return new ColorPropertyView(d, parent);
    case Kind::String: return new StringPropertyView(d, parent);
    }
    // Reached only if choice.kind holds a value that none of the cases above list; a line edit is
    // the fallback.
    return new StringPropertyView(d, parent);
}
