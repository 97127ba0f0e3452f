/*
 * Converts setting values between QVariant, the text form written to the XML file and the JSON
 * form, choosing the conversion from the property's metadata: enumerations first, then the
 * StringMap alias, then the Qt meta type. fromJson() turns every JSON kind into text and hands it
 * to fromText(), so both input paths share one parser and one set of checks. toJson() keeps
 * booleans, numbers and strings as native JSON values and falls back to toText() for everything
 * else. toPropertyType() sends strings through fromText() and converts other variants with
 * QVariant, rejecting non-finite floats and doubles as the parsers do.
 */
#include "infra/settings/settingsvaluehelper.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QPoint>
#include <QPointF>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <QTime>

#include <charconv>
#include <cmath>

namespace {

// True for the type name moc recorded or for the registered id; the second test calls
// stringMapTypeId(), which registers the type on first use.
bool isStringMap(const QMetaProperty& property)
{
    return qstrcmp(property.typeName(), "StringMap") == 0 ||
           property.userType() == SettingsValueHelper::stringMapTypeId();
}

// Flag enums give their set keys joined by valueToKeys(); a plain enum value without a key falls
// back to its number, e.g. 7 gives "7".
QString enumText(const QVariant& value, const QMetaProperty& property)
{
    const QMetaEnum e = property.enumerator();
    const int v = value.toInt();
    if (e.isFlag())
        return QString::fromLatin1(e.valueToKeys(v));
    const char* key = e.valueToKey(v);
    return key ? QString::fromLatin1(key) : QString::number(v);
}

// Needs a non-null ok. A qualified key such as "Mode::Fast" is looked up by the part after its
// last "::", and flag enums accept several keys through keysToValue(). Numeric text goes down a
// separate path.
QVariant enumFromText(const QString& text, const QMetaProperty& property, bool* ok)
{
    const QMetaEnum e = property.enumerator();
    const QString t = text.trimmed();
    bool isNumber = false;
    int v = t.toInt(&isNumber);
    if (!isNumber) {
        const QByteArray key =
            t.mid(t.lastIndexOf(QLatin1String("::")) + (t.contains(QLatin1String("::")) ? 2 : 0)).toLatin1();
        v = e.isFlag() ? e.keysToValue(key.constData(), ok) : e.keyToValue(key.constData(), ok);
        return *ok ? QVariant(v) : QVariant();
    }
    // A number must name one of the keys; anything else is not a value of this enumeration.
    *ok = e.isFlag() || e.valueToKey(v) != nullptr;
    return *ok ? QVariant(v) : QVariant();
}

// Accepts only true/false/1/0 in any case after trimming; anything else sets *ok false and returns
// false, so the result must not be used without checking ok.
bool parseBool(const QString& text, bool* ok)
{
    const QString t = text.trimmed().toLower();
    *ok = true;
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    *ok = false;
    return false;
}

} // namespace

// The function-local static registers the alias once, on the first call from any thread, and later
// calls return the same id.
int SettingsValueHelper::stringMapTypeId()
{
    static const int id = qRegisterMetaType<StringMap>("StringMap");
    return id;
}

// std::to_chars with no precision writes the shortest text that reads back to the same float,
// independent of the locale, e.g. 0.1f gives "0.1". Its output is not null-terminated, so the
// length comes from result.ptr, and 64 characters hold any float.
QString SettingsValueHelper::floatText(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// Same as floatText() for doubles; 64 characters also hold the longest double text.
QString SettingsValueHelper::doubleText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// A float 0.1f widened directly would be 0.100000001490116...; going through its shortest text
// "0.1" gives the double 0.1. Infinities and NaN skip the text trip and are widened as they are.
double SettingsValueHelper::floatToDouble(float value)
{
    if (!std::isfinite(value))
        return double(value);
    return floatText(value).toDouble();
}

QString SettingsValueHelper::xmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        const bool allowed =
            u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
        if (allowed)
            out += c;
    }
    return out;
}

// Takes the numbers out of the text with the pattern and ignores whatever lies between them, so
// "QSize(10, 20)" yields 10 and 20. Exactly two finite numbers are needed: "1,2,3" fails because a
// third match remains, and "5" fails with count 1.
bool SettingsValueHelper::parsePointOrSize(const QString& text, double* first, double* second)
{
    static const QRegularExpression number(QStringLiteral("[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    auto it = number.globalMatch(text);
    double values[2];
    int count = 0;
    while (it.hasNext() && count < 2) {
        bool ok = false;
        values[count] = it.next().captured(0).toDouble(&ok);
        if (!ok || !std::isfinite(values[count]))
            return false;
        ++count;
    }
    if (count != 2 || it.hasNext())
        return false;
    *first = values[0];
    *second = values[1];
    return true;
}

// Enumerations are tested before the type switch because an enum property's user type is the enum
// itself, which no case below handles.
QString SettingsValueHelper::toText(const QVariant& value, const QMetaProperty& property)
{
    if (property.isEnumType())
        return enumText(value, property);
    // Written as compact JSON, e.g. {"a":"1"}, so keys and values may hold any characters.
    if (isStringMap(property)) {
        QJsonObject object;
        const StringMap map = value.value<StringMap>();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), it.value());
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    switch (property.userType()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Float: return floatText(value.toFloat());
    case QMetaType::Double: return doubleText(value.toDouble());
    case QMetaType::QByteArray: return QString::fromLatin1(value.toByteArray().toBase64());
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    }
    case QMetaType::QPointF: {
        const QPointF p = value.toPointF();
        return doubleText(p.x()) + QLatin1Char(',') + doubleText(p.y());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QStringLiteral("%1,%2").arg(s.width()).arg(s.height());
    }
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Characters as their code: a raw control character would not survive an XML file.
        return QString::number(value.toInt());
    // A JSON array keeps commas and quotes inside the items, which a plain comma-joined list would
    // lose.
    case QMetaType::QStringList:
        return QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(value.toStringList())).toJson(QJsonDocument::Compact));
    // An invalid date or time gives an empty string, which fromText() accepts back as an invalid
    // value.
    case QMetaType::QDateTime: return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return value.toTime().toString(Qt::ISODateWithMs);
    default: return value.toString();
    }
}

// ok may be null, in which case a local flag takes the result; it starts false so every early
// return reports failure.
QVariant SettingsValueHelper::fromText(const QString& text, const QMetaProperty& property, bool* ok)
{
    bool dummy = false;
    if (!ok)
        ok = &dummy;
    *ok = false;
    if (property.isEnumType())
        return enumFromText(text, property, ok);
    if (isStringMap(property)) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return QVariant();
        StringMap map;
        const QJsonObject object = doc.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), it.value().toVariant().toString());
        *ok = true;
        return QVariant::fromValue(map);
    }
    // Trimmed text serves every type below except QString, which keeps its surrounding spaces.
    const QString t = text.trimmed();
    switch (property.userType()) {
    case QMetaType::Bool: {
        const bool b = parseBool(t, ok);
        return *ok ? QVariant(b) : QVariant();
    }
    case QMetaType::Int: {
        const int v = t.toInt(ok);
        return *ok ? QVariant(v) : QVariant();
    }
    case QMetaType::UInt: {
        const uint v = t.toUInt(ok);
        return *ok ? QVariant(v) : QVariant();
    }
    case QMetaType::LongLong: {
        const qlonglong v = t.toLongLong(ok);
        return *ok ? QVariant(v) : QVariant();
    }
    case QMetaType::ULongLong: {
        const qulonglong v = t.toULongLong(ok);
        return *ok ? QVariant(v) : QVariant();
    }
    // Non-finite results are refused even when toFloat() succeeds.
    case QMetaType::Float: {
        const float v = t.toFloat(ok);
        *ok = *ok && std::isfinite(v);
        return *ok ? QVariant(v) : QVariant();
    }
    case QMetaType::Double: {
        const double v = t.toDouble(ok);
        *ok = *ok && std::isfinite(v);
        return *ok ? QVariant(v) : QVariant();
    }
    case QMetaType::QString: *ok = true; return QVariant(text);
    // AbortOnBase64DecodingErrors makes stray characters fail the whole value instead of being
    // skipped; empty text decodes to an empty array.
    case QMetaType::QByteArray: {
        const auto result =
            QByteArray::fromBase64Encoding(t.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        *ok = bool(result);
        return *ok ? QVariant(*result) : QVariant();
    }
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QSize: {
        double a = 0, b = 0;
        if (!parsePointOrSize(t, &a, &b))
            return QVariant();
        *ok = true;
        // QPointF takes the doubles as they are; the integer types are limited to about plus or
        // minus 2e9 so the int casts stay inside int's range, and fractions are cut toward zero,
        // e.g. "10.7,20" gives QPoint(10, 20).
        if (property.userType() == QMetaType::QPointF)
            return QVariant(QPointF(a, b));
        if (std::abs(a) > 2e9 || std::abs(b) > 2e9) {
            *ok = false;
            return QVariant();
        }
        if (property.userType() == QMetaType::QPoint)
            return QVariant(QPoint(int(a), int(b)));
        return QVariant(QSize(int(a), int(b)));
    }
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        const int v = t.toInt(ok);
        // Only UChar is treated as unsigned (0 to 255); Char and SChar take -128 to 127.
        const bool isUnsigned = property.userType() == QMetaType::UChar;
        *ok = *ok && v >= (isUnsigned ? 0 : -128) && v <= (isUnsigned ? 255 : 127);
        if (!*ok)
            return QVariant();
        QVariant result(v);
        result.convert(property.userType());
        return result;
    }
    case QMetaType::QStringList: {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray())
            return QVariant();
        QStringList list;
        for (const QJsonValue& v : doc.array())
            list << v.toVariant().toString();
        *ok = true;
        return QVariant(list);
    }
    case QMetaType::QDateTime: {
        const QDateTime v = QDateTime::fromString(t, Qt::ISODateWithMs);
        *ok = t.isEmpty() || v.isValid();
        return *ok ? QVariant(v) : QVariant();
    }
    case QMetaType::QDate: {
        const QDate v = QDate::fromString(t, Qt::ISODate);
        *ok = t.isEmpty() || v.isValid();
        return *ok ? QVariant(v) : QVariant();
    }
    case QMetaType::QTime: {
        const QTime v = QTime::fromString(t, Qt::ISODateWithMs);
        *ok = t.isEmpty() || v.isValid();
        return *ok ? QVariant(v) : QVariant();
    }
    default: {
        // Types of other modules (QColor and the like) convert from text through QVariant when
        // their module is loaded.
        QVariant v(text);
        *ok = v.convert(property.userType());
        return *ok ? v : QVariant();
    }
    }
}

QJsonValue SettingsValueHelper::toJson(const QVariant& value, const QMetaProperty& property)
{
    if (property.isEnumType())
        return enumText(value, property);
    switch (property.userType()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return value.toDouble();
    case QMetaType::Float: return floatToDouble(value.toFloat());
    case QMetaType::Double: return value.toDouble();
    case QMetaType::QString: return value.toString();
    default: return toText(value, property);
    }
}

// Every JSON kind becomes text for fromText(), so a JSON true for a QString property becomes the
// string "true". Null and undefined values fail; ok may be null here.
QVariant SettingsValueHelper::fromJson(const QJsonValue& value, const QMetaProperty& property, bool* ok)
{
    switch (value.type()) {
    case QJsonValue::String: return fromText(value.toString(), property, ok);
    case QJsonValue::Bool:
        return fromText(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"), property, ok);
    case QJsonValue::Double:
        // 17 significant digits read back to the same double; an integral value stays integral.
        return fromText(QString::number(value.toDouble(), 'g', 17), property, ok);
    case QJsonValue::Array:
        // Arrays and objects are written back as compact JSON, the text form that string lists and
        // string maps parse.
        return fromText(QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)),
                        property, ok);
    case QJsonValue::Object:
        return fromText(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)),
                        property, ok);
    default:
        if (ok)
            *ok = false;
        return QVariant();
    }
}

// Needs a non-null ok. Strings are parsed as text, so an enum key such as "Fast" is accepted.
QVariant SettingsValueHelper::toPropertyType(const QVariant& value, const QMetaProperty& property, bool* ok)
{
    *ok = false;
    if (!value.isValid())
        return QVariant();
    if (value.userType() == QMetaType::QString)
        return fromText(value.toString(), property, ok);
    if (property.isEnumType()) {
        bool isInt = false;
        const int v = value.toInt(&isInt);
        if (!isInt)
            return QVariant();
        // The number goes through enumFromText()'s numeric path, so a plain enum accepts only
        // values that have a key.
        return enumFromText(QString::number(v), property, ok);
    }
    QVariant v = value;
    // Any other variant is converted with QVariant::convert(); a type that cannot be converted
    // fails, and non-finite floats and doubles are refused after conversion.
    if (v.userType() != property.userType() && !v.convert(property.userType()))
        return QVariant();
    if (property.userType() == QMetaType::Float && !std::isfinite(v.toFloat()))
        return QVariant();
    if (property.userType() == QMetaType::Double && !std::isfinite(v.toDouble()))
        return QVariant();
    *ok = true;
    return v;
}
