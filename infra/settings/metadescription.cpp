/*
 * Describes one Qt property of one QObject. set() binds the description to a property index, reads
 * its attributes from class infos named after the property plus the attribute, such as
 * "HPFSuffix", and parses the Default attribute's C++-like text into a value. It also connects the
 * property's notify signal, if any, to valueChangedSlot(). Reads and writes then go straight
 * through QMetaProperty, with SettingsValueHelper converting between text, JSON and the property
 * type. capabilitiesJson() gathers everything into one object, and capabilitiesMap() and
 * capabilitiesString() flatten it to text. Until set() succeeds, reads return empty values and
 * writes fail.
 */
#include "infra/settings/metadescription.h"

#include "infra/settings/settingsvaluehelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QMetaEnum>
#include <QRegularExpression>

#include <cmath>

namespace {

// These are the types for which parseDefault() first tries a plain parse and then one with letters
// removed; other types take the generic route.
bool isNumberType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double: return true;
    default: return false;
    }
}

// "0.1f" and "100" alike; anything else is not a number.
bool parseMetaNumber(const QString& text, double* value)
{
    // For example " 0.1f " becomes "0.1" and gives 0.1. Empty or non-numeric text gives false, as
    // does any result that is not finite.
    QString t = text.trimmed();
    // Only one trailing f is removed, so "0.1ff" is rejected.
    if (t.endsWith(QLatin1Char('f')) || t.endsWith(QLatin1Char('F')))
        t.chop(1);
    bool ok = false;
    *value = t.toDouble(&ok);
    return ok && std::isfinite(*value);
}

// The inner text of a C++ string literal, with its escapes undone.
QString unquote(const QString& literal)
{
    QString out;
    for (int i = 1; i < literal.size() - 1; ++i) {
        QChar c = literal.at(i);
        if (c == QLatin1Char('\\') && i + 1 < literal.size() - 1) {
            c = literal.at(++i);
            if (c == QLatin1Char('n'))
                c = QLatin1Char('\n');
            else if (c == QLatin1Char('t'))
                c = QLatin1Char('\t');
        }
        out += c;
    }
    return out;
}

QVariant qtEnumValue(const QString& key)
{
    // Searches every enumerator of the Qt namespace meta-object, so "red" from "Qt::red" is found
    // in GlobalColor. The first match wins, and an unknown key gives an invalid QVariant.
    const QMetaObject& qt = *qt_getQtMetaObject();
    const QByteArray k = key.toLatin1();
    for (int i = 0; i < qt.enumeratorCount(); ++i) {
        bool ok = false;
        const int v = qt.enumerator(i).keyToValue(k.constData(), &ok);
        if (ok)
            return v;
    }
    return QVariant();
}

} // namespace

MetaDescription::MetaDescription(QObject* parent) : AbstractMetaDescription(parent) {}

MetaDescription::~MetaDescription() = default;

bool MetaDescription::parsePointOrSize(const QString& text, double* first, double* second)
{
    return SettingsValueHelper::parsePointOrSize(text, first, second);
}

MetaDescription::ClassInfoMap MetaDescription::classInfoMap(const QMetaObject* metaObject)
{
    // Storing a null value as "" keeps a present-but-empty attribute distinguishable from an
    // absent one. With this map, set() does one map lookup per attribute instead of searching the
    // meta-object.
    ClassInfoMap map;
    // Base classes first, so that a subclass's entry wins as with indexOfClassInfo().
    for (int i = 0; i < metaObject->classInfoCount(); ++i) {
        const QMetaClassInfo info = metaObject->classInfo(i);
        const QString value = QString::fromUtf8(info.value());
        map.insert(QByteArray(info.name()), value.isNull() ? QStringLiteral("") : value);
    }
    return map;
}

QString MetaDescription::classInfo(const char* attribute) const
{
    // With no bound object, a null string is returned, which every caller treats as the attribute
    // being absent.
    if (!m_object)
        return QString();
    if (m_classInfos)
        return m_classInfos->value(QByteArray(m_property.name()).append(attribute));
    const QMetaObject* mo = m_object->metaObject();
    // indexOfClassInfo() searches from the most derived class, so a subclass's attribute wins over
    // its base's.
    const int index = mo->indexOfClassInfo(QByteArray(m_property.name()).append(attribute).constData());
    if (index < 0)
        return QString();
    // Present but empty still counts as present (NotVisible needs no value).
    const QString value = QString::fromUtf8(mo->classInfo(index).value());
    return value.isNull() ? QStringLiteral("") : value;
}

QVariant MetaDescription::parseDefault(const QString& rawText, const QMetaProperty& property)
{
    const QString text = rawText.trimmed();
    const int type = property.userType();
    const QString typeName = QString::fromLatin1(property.typeName());
    QVariant raw;
    bool ok = false;

    if (property.isEnumType()) {
        // "TalvimarkLanguage::ru_RU": the key follows the last "::".
        return SettingsValueHelper::fromText(text, property, &ok);
    }
    if (isNumberType(type)) {
        // A plain literal first ("1e-7", "0.5"), then with every letter removed ("0.1f", "100u").
        const QVariant plain = SettingsValueHelper::fromText(text, property, &ok);
        if (ok)
            return plain;
        // For example "0.1f" fails the plain parse and becomes "0.1", and "100u" becomes "100".
        // Removing letters also removes an exponent's e, so "1e-7" works only through the first
        // attempt.
        QString digits = text;
        digits.remove(QRegularExpression(QStringLiteral("[A-Za-z]")));
        const QVariant v = SettingsValueHelper::fromText(digits, property, &ok);
        if (ok)
            return v;
        // Integral types also accept a written "4.0".
        raw = digits.toDouble();
    } else if (typeName == QLatin1String("QColor")) {
        // Takes the # and hex digits out of text such as QColor("#") with digits, and passes them
        // on as a string.
        static const QRegularExpression hex(QStringLiteral("(\\#[a-fA-F0-9]+)"));
        const auto m = hex.match(text);
        if (m.hasMatch())
            raw = m.captured(1);
    }
    // The order matters: a Qt:: enum first, then the single word inside ("..."), then the current
    // time, a string literal, an empty constructor call, a boolean, a point or size, and finally
    // the text itself.
    if (!raw.isValid()) {
        static const QRegularExpression qtEnum(QStringLiteral("Qt::(\\w+)"));
        static const QRegularExpression quotedCall(QStringLiteral("\\(\"(\\w+)\"\\)"));
        const auto qtMatch = qtEnum.match(text);
        const auto callMatch = quotedCall.match(text);
        if (qtMatch.hasMatch()) {
            raw = qtEnumValue(qtMatch.captured(1));
        } else if (callMatch.hasMatch()) {
            raw = callMatch.captured(1);
        } else if (text.contains(QLatin1String("QDateTime::currentDateTime"))) {
            // Evaluated once in set(), so the default is the time of binding, and setDefault()
            // later writes that same moment.
            raw = QDateTime::currentDateTime();
        } else if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
            raw = unquote(text);
        } else if (text.endsWith(QLatin1String("()"))) {
            // A constructor call such as QString() or QDate(): the empty value of the type.
            return QVariant(type, nullptr);
        } else if (text == QLatin1String("true") || text == QLatin1String("false")) {
            raw = text == QLatin1String("true");
        } else if (type == QMetaType::QPoint || type == QMetaType::QPointF || type == QMetaType::QSize) {
            // On failure this returns an invalid value instead of the raw text, so the property
            // ends up with no default.
            const QVariant v = SettingsValueHelper::fromText(text, property, &ok);
            return ok ? v : QVariant();
        } else {
            raw = text;
        }
    }
    // If the conversion fails, the unconverted raw value is returned. It is still valid, so
    // hasDefault() stays true.
    const QVariant v = SettingsValueHelper::toPropertyType(raw, property, &ok);
    return ok ? v : raw;
}

bool MetaDescription::set(int propertyIndex, QObject* object)
{
    return set(propertyIndex, object, nullptr);
}

bool MetaDescription::set(int propertyIndex, QObject* object, const ClassInfoMap* classInfos)
{
    // Rejected before anything is touched, so a failed call leaves any earlier binding in place.
    if (!object || propertyIndex < 0 || propertyIndex >= object->metaObject()->propertyCount())
        return false;
    // Drops the connections from the previous object so its notifications no longer reach this
    // description.
    if (m_object)
        disconnect(m_object, nullptr, this, nullptr);
    m_object = object;
    m_propertyIndex = propertyIndex;
    m_property = object->metaObject()->property(propertyIndex);
    m_name = QString::fromLatin1(m_property.name());
    m_classInfos = classInfos;
    m_typeName =
        m_property.isEnumType() ? QStringLiteral("Enum") : QString::fromLatin1(m_property.typeName());

    m_enumNames.clear();
    m_enumValues.clear();
    if (m_property.isEnumType()) {
        const QMetaEnum e = m_property.enumerator();
        // m_enumNames and m_enumValues are parallel: the same index holds a key and its value, in
        // the enumerator's order.
        for (int i = 0; i < e.keyCount(); ++i) {
            m_enumNames << QString::fromLatin1(e.key(i));
            m_enumValues << e.value(i);
        }
    }

    m_defaultText = classInfo("Default");
    // Only an absent attribute is null. A present but empty Default still goes through
    // parseDefault().
    m_hasDefault = !m_defaultText.isNull();
    m_default = m_hasDefault ? parseDefault(m_defaultText, m_property) : QVariant();
    // A default that parses to an invalid value leaves hasDefault() false, and setDefault() then
    // does nothing.
    m_hasDefault = m_hasDefault && m_default.isValid();

    // For example Minimum "0", Maximum "100" and Step "0.1f" give 0, 100 and 0.1. An absent or
    // non-numeric attribute leaves the matching flag false.
    m_hasMinimum = parseMetaNumber(classInfo("Minimum"), &m_minimum);
    m_hasMaximum = parseMetaNumber(classInfo("Maximum"), &m_maximum);
    m_hasStep = parseMetaNumber(classInfo("Step"), &m_step);

    m_suffix = classInfo("Suffix");
    m_prefix = classInfo("Prefix");
    m_category = classInfo("Category");
    m_displayName = classInfo("DisplayName");
    m_placeholder = classInfo("Placeholder");
    m_specialType = classInfo("SpecialType");
    m_icon = classInfo("Icon");
    m_description = classInfo("Description");
    const QString suggestions = classInfo("Suggestions");
    m_suggestions.clear();
    // "0, 50, 60" becomes "0", "50" and "60". Empty pieces such as in "a,,b" are kept as "".
    if (!suggestions.isEmpty()) {
        for (const QString& s : suggestions.split(QLatin1Char(',')))
            m_suggestions << s.trimmed();
    }
    bool ok = false;
    // A missing or non-integer Precision gives -1, and a missing Priority gives 0.
    m_precision = classInfo("Precision").toInt(&ok);
    if (!ok)
        m_precision = -1;
    m_priority = classInfo("Priority").toInt();

    // Only the exact text "true", after trimming, switches these on; "True" or "1" do not.
    m_editable = classInfo("Editable").trimmed() == QLatin1String("true");
    // NotVisible works by presence alone: any value, even "false" or an empty one, hides the
    // property.
    m_visible = classInfo("NotVisible").isNull();
    m_readOnly = classInfo("ReadOnly").trimmed() == QLatin1String("true");
    m_noDefault = classInfo("NoDefault").trimmed() == QLatin1String("true");
    m_hideDefault = classInfo("HideDefault").trimmed() == QLatin1String("true");

    // VisibleBound is read only when VisibleBinded is absent or empty.
    QString binding = classInfo("VisibleBinded");
    if (binding.isEmpty())
        binding = classInfo("VisibleBound");
    m_visibleBindingText = binding;
    m_bindings.clear();
    // Parts are separated by ';' and each is "Name:value". "AdvancedSettings:true" gives the pair
    // AdvancedSettings and true; a part with no colon or a leading colon is skipped.
    for (const QString& part : binding.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int colon = part.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        m_bindings.append({part.left(colon).trimmed(), part.mid(colon + 1).trimmed()});
    }

    // The map belongs to the caller and is only used during this call; clearing it makes later
    // classInfo() calls use the meta-object.
    m_classInfos = nullptr;

    // A property without a NOTIFY signal never makes this description emit valueChanged().
    if (m_property.hasNotifySignal()) {
        const int slot = metaObject()->indexOfSlot("valueChangedSlot()");
        connect(object, m_property.notifySignal(), this, metaObject()->method(slot));
    }
    return true;
}

QVariant MetaDescription::getValue() const
{
    return m_object ? m_property.read(m_object) : QVariant();
}

bool MetaDescription::setValue(const QVariant& value)
{
    if (!m_object)
        return false;
    bool ok = false;
    // A failed conversion or a write the property rejects both return false; on a failed
    // conversion nothing is written.
    const QVariant v = SettingsValueHelper::toPropertyType(value, m_property, &ok);
    return ok && m_property.write(m_object, v);
}

void MetaDescription::setDefault()
{
    if (!m_object || !hasDefault())
        return;
    // A resettable property uses its RESET function, and m_default is then not written at all;
    // hasDefault() still decides whether anything happens.
    if (m_property.isResettable())
        m_property.reset(m_object);
    else
        m_property.write(m_object, m_default);
}

bool MetaDescription::setTextValue(const QString& text)
{
    if (!m_object)
        return false;
    bool ok = false;
    // The text is parsed according to the property's type; unparsable text returns false and
    // writes nothing.
    const QVariant v = SettingsValueHelper::fromText(text, m_property, &ok);
    return ok && m_property.write(m_object, v);
}

QString MetaDescription::getTextValue() const
{
    return SettingsValueHelper::toText(getValue(), m_property);
}

QJsonValue MetaDescription::getJsonValue() const
{
    return SettingsValueHelper::toJson(getValue(), m_property);
}

bool MetaDescription::setJsonValue(const QJsonValue& value)
{
    if (!m_object)
        return false;
    bool ok = false;
    const QVariant v = SettingsValueHelper::fromJson(value, m_property, &ok);
    return ok && m_property.write(m_object, v);
}

void MetaDescription::valueChangedSlot()
{
    // Re-reads the property instead of using the signal's arguments, so any notify signature
    // works.
    emit valueChanged(getValue());
}

QStringList MetaDescription::getEnumTranslations() const
{
    QStringList out;
    // The enumerator's name is the translation context. A non-enum property has no key names, so
    // the loop adds nothing.
    const QByteArray context =
        m_property.isEnumType() ? QByteArray(m_property.enumerator().name()) : QByteArray();
    for (const QString& key : m_enumNames)
        out << QCoreApplication::translate(context.constData(), key.toUtf8().constData());
    return out;
}

QString MetaDescription::translated(const QString& text)
{
    // A "!-" prefix marks text that must not be translated, so "!-Hz" gives "Hz". Other text is
    // looked up in the "Generic" context and comes back unchanged when no translation exists.
    if (text.startsWith(QLatin1String("!-")))
        return text.mid(2);
    return QCoreApplication::translate("Generic", text.toUtf8().constData());
}

QJsonValue MetaDescription::numberJson(double value) const
{
    return value;
}

QJsonObject MetaDescription::capabilitiesJson() const
{
    // "name", "type", "nameTranslated", "value", "hideDefault", "readOnly" and "hidden" are always
    // present; the other keys appear only when their attribute is set.
    QJsonObject o;
    o.insert(QStringLiteral("name"), m_name);
    o.insert(QStringLiteral("type"), m_typeName);
    o.insert(QStringLiteral("nameTranslated"), translated(getDisplayName()));
    o.insert(QStringLiteral("value"), getJsonValue());
    if (hasDefault())
        o.insert(QStringLiteral("default"), SettingsValueHelper::toJson(m_default, m_property));
    if (m_hasMinimum)
        o.insert(QStringLiteral("min"), numberJson(m_minimum));
    if (m_hasMaximum)
        o.insert(QStringLiteral("max"), numberJson(m_maximum));
    if (m_hasStep)
        o.insert(QStringLiteral("step"), numberJson(m_step));
    if (!m_specialType.isEmpty()) {
        o.insert(QStringLiteral("specialType"), m_specialType);
        // "PickFile:*.edf *.bdf": the picker kind and the file filter.
        if (m_specialType.contains(QLatin1String("PickFile"), Qt::CaseInsensitive) ||
            m_specialType.contains(QLatin1String("PickFolder"), Qt::CaseInsensitive)) {
            // "PickFile:*.edf *.bdf" gives pickOption "PickFile" and pickExtensions "*.edf *.bdf".
            // A plain "PickFolder" gives pickOption "PickFolder" and empty extensions.
            const int colon = m_specialType.indexOf(QLatin1Char(':'));
            o.insert(QStringLiteral("pickOption"), colon < 0 ? m_specialType : m_specialType.left(colon));
            o.insert(QStringLiteral("pickExtensions"),
                     colon < 0 ? QString() : m_specialType.mid(colon + 1).trimmed());
        }
    }
    if (!m_category.isEmpty()) {
        o.insert(QStringLiteral("category"), m_category);
        o.insert(QStringLiteral("categoryTranslated"), translated(m_category));
    }
    if (!m_suffix.isEmpty()) {
        o.insert(QStringLiteral("suffix"), m_suffix);
        o.insert(QStringLiteral("suffixTranslated"), translated(m_suffix));
    }
    if (!m_prefix.isEmpty()) {
        o.insert(QStringLiteral("prefix"), m_prefix);
        o.insert(QStringLiteral("prefixTranslated"), translated(m_prefix));
    }
    if (!m_description.isEmpty())
        o.insert(QStringLiteral("description"), translated(m_description));
    // Enum keys go under "enums" and "enumsTranslations", while suggestions use the singular
    // "enum" and "enumTranslations". Suggestions are left out for enums.
    if (isEnum()) {
        o.insert(QStringLiteral("enums"), QJsonArray::fromStringList(m_enumNames));
        o.insert(QStringLiteral("enumsTranslations"), QJsonArray::fromStringList(getEnumTranslations()));
    } else if (!m_suggestions.isEmpty()) {
        QStringList translations;
        for (const QString& s : m_suggestions)
            translations << translated(s);
        o.insert(QStringLiteral("enum"), QJsonArray::fromStringList(m_suggestions));
        o.insert(QStringLiteral("enumTranslations"), QJsonArray::fromStringList(translations));
    }
    o.insert(QStringLiteral("hideDefault"), m_hideDefault);
    o.insert(QStringLiteral("readOnly"), m_readOnly);
    if (!m_visibleBindingText.isEmpty())
        o.insert(QStringLiteral("visibleBound"), m_visibleBindingText);
    o.insert(QStringLiteral("hidden"), !m_visible);
    return o;
}

QVariantMap MetaDescription::capabilitiesMap() const
{
    QVariantMap map;
    const QJsonObject o = capabilitiesJson();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QJsonValue v = it.value();
        // Null and object values map to an empty string. Arrays are joined with commas, so
        // ["0","50","60"] gives "0,50,60".
        QString text;
        if (v.isString())
            text = v.toString();
        else if (v.isBool())
            text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (v.isDouble())
            text = SettingsValueHelper::doubleText(v.toDouble());
        else if (v.isArray())
            text = v.toVariant().toStringList().join(QLatin1Char(','));
        map.insert(it.key(), text);
    }
    return map;
}

QString MetaDescription::capabilitiesString() const
{
    const QVariantMap map = capabilitiesMap();
    QStringList parts;
    // The first name is the label written and the second the key read from the map, so "minimum"
    // shows the "min" entry. Keys absent from the map are skipped, and the output looks like
    // "name"="HPF" "type"="float".
    const QList<QPair<const char*, const char*>> names = {
        {"name", "name"},   {"type", "type"},   {"default", "default"}, {"value", "value"},
        {"minimum", "min"}, {"maximum", "max"}, {"step", "step"}};
    for (const auto& n : names) {
        const QString key = QString::fromLatin1(n.second);
        if (map.contains(key))
            parts << QStringLiteral("\"%1\"=\"%2\"")
                         .arg(QString::fromLatin1(n.first), map.value(key).toString());
    }
    return parts.join(QLatin1Char(' '));
}
