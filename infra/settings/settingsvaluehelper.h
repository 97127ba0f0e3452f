#pragma once

#include <QJsonValue>
#include <QMap>
#include <QMetaProperty>
#include <QString>
#include <QVariant>

// A map of strings stored as one setting; its text form is a JSON object.
using StringMap = QMap<QString, QString>;

// Conversions between a setting's value and its text and JSON forms. The text form is what the
// XML file and setTextValue() use, so every conversion here must round-trip: a value written
// with toText() reads back equal with fromText().
class SettingsValueHelper
{
public:
    static QString toText(const QVariant& value, const QMetaProperty& property);
    // Returns an invalid QVariant and sets *ok false when the text is not a value of the
    // property's type (including non-finite numbers, which no setting accepts).
    static QVariant fromText(const QString& text, const QMetaProperty& property, bool* ok);

    static QJsonValue toJson(const QVariant& value, const QMetaProperty& property);
    static QVariant fromJson(const QJsonValue& value, const QMetaProperty& property, bool* ok);

    // Brings a value into the property's own type (enum keys accepted for enumerations).
    static QVariant toPropertyType(const QVariant& value, const QMetaProperty& property, bool* ok);

    // The two numbers of a point or size written in any form ("10,20", "QSize(10, 20)", "10 20").
    static bool parsePointOrSize(const QString& text, double* first, double* second);

    // The shortest texts that read back to exactly the same float or double.
    static QString floatText(float value);
    static QString doubleText(double value);
    // A float as the double with the same shortest text, so that JSON shows 0.1, not 0.100000001.
    static double floatToDouble(float value);

    // Drops the characters that XML 1.0 cannot carry at all; writing them would make the whole
    // settings file unreadable.
    static QString xmlSafe(const QString& text);

    static int stringMapTypeId();
};
