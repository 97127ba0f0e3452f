#pragma once

#include "infra/settings/abstractmetadescription.h"

#include <QHash>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

// One Qt property of one object, with the metadata the object's class carries for it as
// class-information entries named after the property and an attribute word ("HPFDefault",
// "HPFMinimum", "HPFCategory", ...). It also produces the property's capability description for
// the editors and the API.
class MetaDescription : public AbstractMetaDescription
{
    Q_OBJECT
public:
    // One visibility condition: the row is shown while `property` has the text value `value`
    // (alternatives joined by "|", a leading "!" negates an alternative).
    struct VisibilityBinding
    {
        QString property;
        QString value;
    };

    explicit MetaDescription(QObject* parent = nullptr);
    ~MetaDescription() override;

    // Describes property `propertyIndex` of `object` and reads its metadata. Returns false when
    // the index is not a property of the object.
    bool set(int propertyIndex, QObject* object);
    // The same with the class's entries already gathered (name -> value), which saves a linear
    // search per entry when a whole class is described.
    using ClassInfoMap = QHash<QByteArray, QString>;
    bool set(int propertyIndex, QObject* object, const ClassInfoMap* classInfos);
    static ClassInfoMap classInfoMap(const QMetaObject* metaObject);

    // The default of a given type parsed from its metadata text ("0.1f", "TalvimarkLanguage::ru_RU",
    // "QString()", "true", "#ff0000", ...).
    static QVariant parseDefault(const QString& text, const QMetaProperty& property);
    static bool parsePointOrSize(const QString& text, double* first, double* second);

    QString getName() const override { return m_name; }
    QVariant getValue() const override;
    bool setValue(const QVariant& value) override;
    void setDefault() override;
    bool setTextValue(const QString& text) override;
    QString getTextValue() const override;
    QJsonValue getJsonValue() const override;
    bool setJsonValue(const QJsonValue& value) override;

    int getPropertyIndex() const { return m_propertyIndex; }
    QObject* getObject() const { return m_object; }
    QMetaProperty getProperty() const { return m_property; }
    // "Enum" for enumerations, otherwise the property's type name ("float", "QString", ...).
    QString getTypeName() const { return m_typeName; }
    bool isEnum() const { return m_property.isEnumType(); }
    QStringList getEnumKeys() const { return m_enumNames; }
    QVector<int> getEnumValues() const { return m_enumValues; }
    QStringList getEnumTranslations() const;

    QString getDefaultText() const { return m_defaultText; }
    QVariant getDefault() const { return m_default; }
    // A default exists when the class gives one and does not mark the property NoDefault.
    bool hasDefault() const { return m_hasDefault && !m_noDefault; }

    bool hasMinimum() const { return m_hasMinimum; }
    bool hasMaximum() const { return m_hasMaximum; }
    bool hasStep() const { return m_hasStep; }
    double getMinimum() const { return m_minimum; }
    double getMaximum() const { return m_maximum; }
    double getStep() const { return m_step; }

    QString getSuffix() const { return m_suffix; }
    QString getPrefix() const { return m_prefix; }
    QString getCategory() const { return m_category; }
    QString getDisplayName() const { return m_displayName.isEmpty() ? m_name : m_displayName; }
    QString getPlaceholder() const { return m_placeholder; }
    QString getSpecialType() const { return m_specialType; }
    QString getIcon() const { return m_icon; }
    QString getDescription() const { return m_description; }
    QStringList getSuggestions() const { return m_suggestions; }
    int getPrecision() const { return m_precision; }
    int getPriority() const { return m_priority; }

    bool isEditable() const { return m_editable; }
    bool isVisible() const { return m_visible; }
    bool isReadOnly() const { return m_readOnly; }
    bool isNoDefault() const { return m_noDefault; }
    bool isHideDefault() const { return m_hideDefault; }

    // The visibility condition as written ("AdvancedSettings:true;AllowMultipleDevices:true").
    QString getVisibleBinding() const { return m_visibleBindingText; }
    QVector<VisibilityBinding> getVisibilityBindings() const { return m_bindings; }

    // Texts translated in the "Generic" context; a leading "!-" marks a text that is not
    // translated (unit symbols) and is dropped here.
    static QString translated(const QString& text);

    QJsonObject capabilitiesJson() const;
    // The same facts as strings.
    QVariantMap capabilitiesMap() const;
    // `"name"="HPF" "type"="float" "default"="2" ...`
    QString capabilitiesString() const;

public slots:
    void valueChangedSlot() override;

private:
    QString classInfo(const char* attribute) const;
    QJsonValue numberJson(double value) const;

    QPointer<QObject> m_object;
    const ClassInfoMap* m_classInfos = nullptr; // only while set() runs
    int m_propertyIndex = -1;
    QMetaProperty m_property;
    QString m_name;
    QString m_typeName;

    QString m_defaultText;
    QVariant m_default;
    bool m_hasDefault = false;

    double m_minimum = 0;
    double m_maximum = 0;
    double m_step = 0;
    bool m_hasMinimum = false;
    bool m_hasMaximum = false;
    bool m_hasStep = false;

    QString m_suffix;
    QString m_prefix;
    QString m_category;
    QString m_displayName;
    QString m_placeholder;
    QString m_specialType;
    QString m_icon;
    QString m_description;
    QStringList m_suggestions;
    QStringList m_enumNames;
    QVector<int> m_enumValues;
    int m_precision = -1;
    int m_priority = 0;

    bool m_editable = false;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_noDefault = false;
    bool m_hideDefault = false;

    QString m_visibleBindingText;
    QVector<VisibilityBinding> m_bindings;
};
