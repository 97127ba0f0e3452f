#pragma once

#include "infra/settings/abstractmetadescriptor.h"

#include <QMetaProperty>
#include <QPointer>
#include <QVariant>

class MetaDescription;

// Describes the Qt properties of one object, from `firstPropertyIndex` on (by default those
// declared below QObject, i.e. without objectName). The XML root is the object's class name.
class MetaDescriptor : public AbstractMetaDescriptor
{
    Q_OBJECT
public:
    explicit MetaDescriptor(QObject* object, QObject* parent = nullptr, int firstPropertyIndex = -1);
    ~MetaDescriptor() override;

    QObject* getObject() const { return m_object; }
    MetaDescription* description(const QString& name) const;
    QString rootName() const override;

    // Writes a value by name; false when there is no such item or the value does not fit.
    bool setItem(const QString& name, const QVariant& value);

signals:
    void itemChanged(const QMetaProperty& property, const QVariant& value, QObject* object);

private:
    QPointer<QObject> m_object;
};
