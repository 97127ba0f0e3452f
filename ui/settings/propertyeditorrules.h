#pragma once

#include <QString>
#include <QVector>

#include <functional>

// Which editor a described property gets, and whether its row is shown: the rules of the
// generated settings editor, free of widgets so that they can be checked as tables.
class PropertyEditorRules
{
public:
    enum class Kind {
        FilePicker,
        Multiline,
        Slider,
        EnumStringList,
        DualRange,
        Enum,
        DualPointF,
        DualPoint,
        Bool,
        Int,
        Date,
        Double,
        Color,
        String,
    };

    struct Choice
    {
        Kind kind = Kind::String;
        int columnSpan = 1; // 2: the editor also takes the column of the default button
    };

    // `typeName` is the property's type name, `hint` its "SpecialType" metadata. The first rule
    // that applies wins; comparisons ignore case.
    static Choice choose(const QString& typeName, const QString& hint, bool isEnum);
    static QString kindName(Kind kind);

    // One binding "Property:value": the current text value of the property must match `value`.
    // `value` may list alternatives joined by "|" (or "&&"); alternatives with a leading "!" are
    // excluded values. Shown when the current value equals one of the plain alternatives (or
    // there are none) and equals none of the excluded ones.
    static bool bindingHolds(const QString& current, const QString& value);

    struct Binding
    {
        QString property;
        QString value;
    };
    // All bindings must hold; `lookup` gives a property's current text value.
    static bool visible(const QVector<Binding>& bindings,
                        const std::function<QString(const QString&)>& lookup);
};
