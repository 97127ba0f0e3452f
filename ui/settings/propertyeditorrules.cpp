/*
 * Maps a property's type name, SpecialType hint and enum flag to an editor kind and column span,
 * and names the view class for each kind. It also decides whether a row is visible from its
 * bindings and the current text values. choose tests the hint first, then the enum flag, then the
 * type name, so the order of its substring tests decides the result.
 */
#include "ui/settings/propertyeditorrules.h"

#include <QRegularExpression>
#include <QStringList>

PropertyEditorRules::Choice PropertyEditorRules::choose(const QString& typeName, const QString& hint,
                                                        bool isEnum)
{
    const Qt::CaseSensitivity ci = Qt::CaseInsensitive;
    if (!hint.isEmpty()) {
        // These are substring matches, so any hint containing PickFile, PickFolder or Multiline
        // qualifies. The other hints must match exactly.
        if (hint.contains(QLatin1String("PickFile"), ci) || hint.contains(QLatin1String("PickFolder"), ci))
            return {Kind::FilePicker, 2};
        if (hint.contains(QLatin1String("Multiline"), ci))
            return {Kind::Multiline, 2};
        if (hint.compare(QLatin1String("Slider"), ci) == 0)
            return {Kind::Slider, 1};
        if (hint.compare(QLatin1String("EnumStringList"), ci) == 0)
            return {Kind::EnumStringList, 1};
        // A StringList hint counts only on a QString property. On any other type it falls through
        // to the type rules.
        if (typeName.compare(QLatin1String("QString"), ci) == 0 &&
            hint.compare(QLatin1String("StringList"), ci) == 0)
            return {Kind::EnumStringList, 1};
        if (hint.compare(QLatin1String("Range"), ci) == 0)
            return {Kind::DualRange, 1};
    }
    if (isEnum)
        return {Kind::Enum, 1};
    // The exact QPointF test must come before the QPoint substring test, which QPointF would also
    // pass.
    if (typeName.compare(QLatin1String("QPointF"), ci) == 0)
        return {Kind::DualPointF, 1};
    if (typeName.contains(QLatin1String("QPoint"), ci))
        return {Kind::DualPoint, 1};
    if (typeName.contains(QLatin1String("bool"), ci))
        return {Kind::Bool, 1};
    // This is a substring match, so "uint" and "qint64" also give Int. The QDate test below also
    // catches QDateTime.
    if (typeName.contains(QLatin1String("int"), ci))
        return {Kind::Int, 1};
    if (typeName.contains(QLatin1String("QDate"), ci))
        return {Kind::Date, 1};
    if (typeName.contains(QLatin1String("double"), ci) || typeName.contains(QLatin1String("float"), ci))
        return {Kind::Double, 1};
    if (typeName.contains(QLatin1String("QColor"), ci))
        return {Kind::Color, 1};
    // Anything unmatched, QString included, gets a two-column text editor.
    return {Kind::String, 2};
}

QString PropertyEditorRules::kindName(Kind kind)
{
    switch (kind) {
    case Kind::FilePicker: return QStringLiteral("SpecialPropertyView");
    case Kind::Multiline: return QStringLiteral("MultilinePropertyView");
    case Kind::Slider: return QStringLiteral("SliderPropertyView");
    case Kind::EnumStringList: return QStringLiteral("EnumStringListPropertyView");
    case Kind::DualRange:
    case Kind::DualPointF:
    case Kind::DualPoint: return QStringLiteral("DualDoubleSpinBox");
    case Kind::Enum: return QStringLiteral("EnumPropertyView");
    case Kind::Bool: return QStringLiteral("BoolPropertyView");
    case Kind::Int: return QStringLiteral("IntPropertyView");
    case Kind::Date: return QStringLiteral("DatePropertyView");
    case Kind::Double: return QStringLiteral("DoublePropertyView");
    case Kind::Color: return QStringLiteral("ColorPropertyView");
    case Kind::String: return QStringLiteral("StringPropertyView");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

bool PropertyEditorRules::bindingHolds(const QString& current, const QString& value)
{
    // Both "|" and "&&" act as "or" between plain alternatives, since one plain match is enough.
    static const QRegularExpression separators(QStringLiteral("\\||&&"));
    bool anyPlain = false;
    bool matchedPlain = false;
    for (QString alternative : value.split(separators, Qt::SkipEmptyParts)) {
        alternative = alternative.trimmed();
        if (alternative.startsWith(QLatin1Char('!'))) {
            if (current.compare(alternative.mid(1).trimmed(), Qt::CaseSensitive) == 0)
                return false;
        } else {
            anyPlain = true;
            if (current.compare(alternative, Qt::CaseSensitive) == 0)
                matchedPlain = true;
        }
    }
    // Examples: "A|B" holds for "B". "!A" holds for anything but "A". "A|!B" needs "A". An empty
    // value has no alternatives and holds.
    return !anyPlain || matchedPlain;
}

bool PropertyEditorRules::visible(const QVector<Binding>& bindings,
                                  const std::function<QString(const QString&)>& lookup)
{
    for (const Binding& b : bindings) {
        if (!bindingHolds(lookup(b.property), b.value))
            return false;
    }
    // An empty binding list means the row is visible.
    return true;
}
