/*
 * Builds one description for each property of an object from a chosen index on, and relays each
 * description's value change as itemChanged with the property and the object. The
 * class-information entries are gathered once here and shared with every description, so each
 * description does not search the class again. Lookups and writes by name go through the inherited
 * item().
 */
#include "infra/settings/metadescriptor.h"

#include "infra/settings/metadescription.h"

MetaDescriptor::MetaDescriptor(QObject* object, QObject* parent, int firstPropertyIndex)
    : AbstractMetaDescriptor(parent), m_object(object)
{
    if (!object)
        return;
    const QMetaObject* mo = object->metaObject();
    // A negative index starts after QObject's own properties, so objectName is skipped.
    const int first = firstPropertyIndex < 0 ? QObject::staticMetaObject.propertyCount() : firstPropertyIndex;
    const MetaDescription::ClassInfoMap classInfos = MetaDescription::classInfoMap(mo);
    for (int i = first; i < mo->propertyCount(); ++i) {
        auto* d = new MetaDescription(this);
        // An index that set() rejects gets no item; its description is deleted at once.
        if (!d->set(i, object, &classInfos)) {
            delete d;
            continue;
        }
        append(d);
        connect(d, &MetaDescription::valueChanged, this, [this, d](const QVariant& value) {
            emit itemChanged(d->getProperty(), value, d->getObject());
        });
    }
}

MetaDescriptor::~MetaDescriptor() = default;

MetaDescription* MetaDescriptor::description(const QString& name) const
{
    return qobject_cast<MetaDescription*>(item(name));
}

QString MetaDescriptor::rootName() const
{
    return m_object ? QString::fromLatin1(m_object->metaObject()->className())
                    : AbstractMetaDescriptor::rootName();
}

bool MetaDescriptor::setItem(const QString& name, const QVariant& value)
{
    AbstractMetaDescription* d = item(name);
    return d && d->setValue(value);
}
