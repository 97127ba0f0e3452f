/*
 * Keeps a settings object's properties in step with its file: a meta-descriptor built lazily over
 * the subclass's properties does the reading, writing and conversion, while this code adds the
 * file state, the auto-save after each changedProperty and the bracketing of loads. Every loader
 * runs through applyLoaded, which sets m_loading so that changes made meanwhile only set
 * m_changedWhileLoading, and then saves once at the end. reload() clears the save block, or sets
 * it when the file cannot be read or a corrupt file cannot be moved aside, and save() refuses
 * while the block is set. Static helpers write and read several settings objects in one XML
 * document keyed by class name.
 */
#include "infra/settings/ntsettings.h"

#include "infra/settings/metadescription.h"
#include "infra/settings/metadescriptor.h"
#include "infra/settings/settingsvaluehelper.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMetaProperty>
#include <QThread>
#include <QXmlStreamWriter>

NTSettings::NTSettings(const QString& filePath, bool autoSave, QObject* parent, NTSettingsFormat format)
    : AbstractSettings(parent), m_autoSave(autoSave), m_format(format)
{
    // Direct: a change made from another thread (the API's workers) is announced and saved at
    // once, as it would be on the GUI thread, instead of whenever the GUI thread gets to it.
    connect(this, &NTSettings::changedProperty, this, &NTSettings::onChangedProperty, Qt::DirectConnection);
    // The constructor only stores the path; nothing is read until reload() is called.
    setFilepath(filePath);
}

NTSettings::~NTSettings() = default;

void NTSettings::setFilepath(const QString& filePath)
{
    std::lock_guard<std::recursive_mutex> lock(m_fileMutex);
    m_filePath = filePath;
    // A block belongs to the file that could not be read, so a new path starts unblocked.
    m_saveBlocked = false;
    if (filePath.isEmpty())
        return;
    const QDir dir = QFileInfo(filePath).absoluteDir();
    // A folder that cannot be created is only logged; the path is kept anyway.
    if (!dir.exists() && !QDir().mkpath(dir.absolutePath()))
        qDebug() << "Unable to create settings folder" << dir.absolutePath();
}

QString NTSettings::getFilepath() const
{
    std::lock_guard<std::recursive_mutex> lock(m_fileMutex);
    return m_filePath;
}

NTSettingsFormat NTSettings::getFormat() const
{
    std::lock_guard<std::recursive_mutex> lock(m_fileMutex);
    return m_format;
}

void NTSettings::setFormat(NTSettingsFormat format)
{
    std::lock_guard<std::recursive_mutex> lock(m_fileMutex);
    m_format = format;
}

void NTSettings::setAutoSave(bool autoSave)
{
    std::lock_guard<std::recursive_mutex> lock(m_fileMutex);
    m_autoSave = autoSave;
}

bool NTSettings::getAutoSave() const
{
    std::lock_guard<std::recursive_mutex> lock(m_fileMutex);
    return m_autoSave;
}

bool NTSettings::isLoading() const
{
    std::lock_guard<std::recursive_mutex> lock(m_fileMutex);
    return m_loading;
}

void NTSettings::onChangedProperty(const QString& name)
{
    // Emitted before the lock is taken, so receivers see every change, even one made during a load
    // or with autoSave off.
    emit propertyChanged(name);
    {
        // A change made by another thread while a load runs waits here until the load is done,
        // then saves; the loading thread's own changes are collected into one save.
        std::lock_guard<std::recursive_mutex> lock(m_fileMutex);
        if (m_loading) {
            m_changedWhileLoading = true;
            return;
        }
        if (!m_autoSave)
            return;
    }
    // Called after the lock scope ends; save() takes the recursive lock again itself.
    save();
}

template <typename Loader> bool NTSettings::applyLoaded(Loader loader)
{
    bool result;
    bool saveNow;
    {
        std::lock_guard<std::recursive_mutex> lock(m_fileMutex);
        // Saving the outer flags lets loads nest. Example: inside an outer load, an inner call
        // sees outer true, its change sets changed true, so saveNow is false and the flag stays
        // true; the outer call then sees changed true and saves once, if autoSave is on.
        const bool outer = m_loading;
        const bool changedBefore = m_changedWhileLoading;
        m_loading = true;
        m_changedWhileLoading = false;
        result = loader();
        const bool changed = m_changedWhileLoading;
        m_loading = outer;
        m_changedWhileLoading = changedBefore || changed;
        // Only the outermost call saves, and only when something changed during it.
        saveNow = !outer && changed && m_autoSave;
    }
    // save() runs after the lock scope so that saved() is emitted outside it.
    if (saveNow)
        save();
    return result;
}

bool NTSettings::reload()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_fileMutex);
        // reloaded() is emitted after the lock is released, and only when a path is set.
        if (!reloadLocked())
            return false;
    }
    emit reloaded();
    return true;
}

bool NTSettings::reloadLocked()
{
    if (m_filePath.isEmpty())
        return false;
    // The previous flag is restored afterwards, so a reload inside a load does not end that load.
    const bool outer = m_loading;
    m_loading = true;
    // Cleared before loading, so that a file which reads again lifts an earlier block.
    m_saveBlocked = false;
    const auto result = metaDescriptor()->load(m_filePath, m_format);
    if (result == AbstractMetaDescriptor::LoadResult::Missing) {
        qDebug() << "Settings file" << m_filePath << "not found; defaults are used";
    } else if (result == AbstractMetaDescriptor::LoadResult::Corrupt) {
        keepCorruptFileAside();
    } else if (result == AbstractMetaDescriptor::LoadResult::Unreadable) {
        // Perhaps locked by another program: its content is unknown, so it is not replaced.
        m_saveBlocked = true;
        qDebug() << "Settings file" << m_filePath << "could not be read; settings will not be saved over it";
    }
    m_loading = outer;
    // Changes the load made through setters are dropped as save triggers, which is why reload
    // never saves.
    m_changedWhileLoading = false;
    return true;
}

void NTSettings::keepCorruptFileAside()
{
    // The broken file may still hold most of the user's configuration: move it out of the way
    // of the next save instead of letting defaults overwrite it. An older ".bad" is kept too.
    QString target = m_filePath + QStringLiteral(".bad");
    for (int n = 1; QFile::exists(target) && n < 1000; ++n)
        target = m_filePath + QStringLiteral(".bad.%1").arg(n);
    // When all those names are taken, or the rename fails, the file stays where it is and saving
    // over it is blocked instead.
    if (!QFile::exists(target) && QFile::rename(m_filePath, target)) {
        qDebug() << "Settings file" << m_filePath << "could not be parsed; kept aside as" << target
                 << "and defaults are used";
        return;
    }
    m_saveBlocked = true;
    qDebug() << "Settings file" << m_filePath << "could not be parsed nor moved aside;"
             << "settings will not be saved over it";
}

bool NTSettings::save()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_fileMutex);
        if (m_filePath.isEmpty())
            return false;
        if (m_saveBlocked) {
            qDebug() << "Not saving settings over the unreadable file" << m_filePath;
            return false;
        }
        // Writing happens under the file lock, so two saves never interleave; saved() follows
        // outside the lock.
        if (!metaDescriptor()->save(m_filePath, m_format))
            return false;
    }
    emit saved();
    return true;
}

QVariant NTSettings::getValue(const QString& name) const
{
    const QByteArray n = name.toLatin1();
    // An unknown name (index -1) and QObject's own objectName both fall below this count, and both
    // yield an invalid QVariant.
    if (metaObject()->indexOfProperty(n.constData()) < QObject::staticMetaObject.propertyCount())
        return QVariant();
    return property(n.constData());
}

bool NTSettings::setValue(const QString& name, const QVariant& value)
{
    // Writes go through the description and not through setProperty, so the text and enumeration
    // conversions apply.
    MetaDescription* d = metaDescription(name);
    return d && d->setValue(value);
}

bool NTSettings::setTextValue(const QString& name, const QString& text)
{
    MetaDescription* d = metaDescription(name);
    return d && d->setTextValue(text);
}

QString NTSettings::getTextValue(const QString& name) const
{
    const QByteArray n = name.toLatin1();
    const int index = metaObject()->indexOfProperty(n.constData());
    if (index < QObject::staticMetaObject.propertyCount())
        return QString();
    const QMetaProperty p = metaObject()->property(index);
    // Reads the current value and formats it using the property's type.
    return SettingsValueHelper::toText(p.read(this), p);
}

bool NTSettings::containsProperty(const QString& name) const
{
    // The same threshold as getValue, so objectName does not count as a setting.
    return metaObject()->indexOfProperty(name.toLatin1().constData()) >=
           QObject::staticMetaObject.propertyCount();
}

QStringList NTSettings::getPropertiesNames() const
{
    QStringList names;
    const QMetaObject* mo = metaObject();
    // Names come in meta-object order, starting after QObject's own properties.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i)
        names << QString::fromLatin1(mo->property(i).name());
    return names;
}

QVariantMap NTSettings::getQVariantMap() const
{
    QVariantMap map;
    // Each value is read separately, so a map taken while another thread writes may mix old and
    // new values.
    for (const QString& name : getPropertiesNames())
        map.insert(name, getValue(name));
    return map;
}

QString NTSettings::getClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

MetaDescriptor* NTSettings::metaDescriptor()
{
    // Built on first use (the subclass's properties are not known in the constructor), by
    // whichever thread gets here first; the others wait until it is complete.
    std::call_once(m_metaDescriptorCreated, [this] {
        // Normally created by reload() at start-up on the settings' own thread. Should an API
        // worker thread get here first, the descriptor is handed over to that thread before it
        // becomes the settings' child, as Qt requires.
        auto* descriptor = new MetaDescriptor(this, nullptr, QObject::staticMetaObject.propertyCount());
        if (descriptor->thread() != thread())
            descriptor->moveToThread(thread());
        descriptor->setParent(this);
        m_metaDescriptor = descriptor;
    });
    return m_metaDescriptor;
}

MetaDescription* NTSettings::metaDescription(const QString& name)
{
    return metaDescriptor()->description(name);
}

QList<QVariantMap> NTSettings::getAllCapabilities()
{
    QList<QVariantMap> list;
    // The cast holds because MetaDescriptor appends only MetaDescription items.
    for (AbstractMetaDescription* item : metaDescriptor()->items())
        list << static_cast<MetaDescription*>(item)->capabilitiesMap();
    return list;
}

QJsonArray NTSettings::getAllCapabilitiesJson(bool all)
{
    QJsonArray array;
    for (AbstractMetaDescription* item : metaDescriptor()->items()) {
        const auto* d = static_cast<MetaDescription*>(item);
        // A property is left out when it is either hidden or not editable.
        if (!all && (!d->isVisible() || !d->isEditable()))
            continue;
        array.append(d->capabilitiesJson());
    }
    return array;
}

QVariantMap NTSettings::getPropertyCapabilities(const QString& name)
{
    MetaDescription* d = metaDescription(name);
    return d ? d->capabilitiesMap() : QVariantMap();
}

QString NTSettings::getPropertyCapabilitiesString(const QString& name)
{
    MetaDescription* d = metaDescription(name);
    return d ? d->capabilitiesString() : QString();
}

void NTSettings::loadDefaults()
{
    // Run as one load, so resetting many properties leads to a single save rather than one per
    // property.
    applyLoaded([this] {
        for (AbstractMetaDescription* item : metaDescriptor()->items())
            item->setDefault();
        return true;
    });
}

bool NTSettings::loadFromJson(const QByteArray& json)
{
    QJsonObject object;
    // Bytes that do not parse as a JSON object return false before any value is touched.
    if (AbstractMetaDescriptor::parseJson(json, &object) != AbstractMetaDescriptor::LoadResult::Loaded)
        return false;
    return loadFromJson(object);
}

bool NTSettings::loadFromJson(const QString& json)
{
    // The text is passed on as UTF-8.
    return loadFromJson(json.toUtf8());
}

bool NTSettings::loadFromJson(const QJsonDocument& document)
{
    if (document.isNull()) {
        qDebug() << "Failed to create JSON doc.";
        return false;
    }
    if (!document.isObject()) {
        qDebug() << "JSON is not an object.";
        return false;
    }
    return loadFromJson(document.object());
}

bool NTSettings::loadFromJson(const QJsonObject& object)
{
    // An empty object such as {} is rejected and changes nothing.
    if (object.isEmpty()) {
        qDebug() << "JSON object is empty";
        return false;
    }
    // The lambda holds a reference to object; this is valid only because applyLoaded calls it
    // before returning.
    return applyLoaded([this, &object] {
        metaDescriptor()->applyJson(object);
        return true;
    });
}

bool NTSettings::loadFromQVariantMap(const QVariantMap& map)
{
    return applyLoaded([this, &map] {
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Unknown names are skipped silently; a known name whose value does not fit is logged
            // and skipped, and the call still returns true.
            if (containsProperty(it.key()) && !setValue(it.key(), it.value()))
                qDebug() << "Ignoring setting" << it.key() << "with unusable value" << it.value();
        }
        return true;
    });
}

bool NTSettings::loadFromXMLString(const QString& xml)
{
    QMap<QString, QString> values;
    QString error;
    // The whole text is parsed first, so invalid XML changes no value.
    if (!AbstractMetaDescriptor::parseXml(xml.toUtf8(), &values, &error)) {
        qDebug() << "Settings text is not valid XML:" << error;
        return false;
    }
    return applyLoaded([this, &values] {
        metaDescriptor()->applyTextValues(values);
        return true;
    });
}

QJsonObject NTSettings::saveToJson()
{
    return metaDescriptor()->saveToJson();
}

QString NTSettings::saveToJsonString(QJsonDocument::JsonFormat format)
{
    return metaDescriptor()->saveToJsonString(format);
}

QByteArray NTSettings::saveToJsonByteArray()
{
    return metaDescriptor()->saveToJsonByteArray();
}

QString NTSettings::saveToString()
{
    return metaDescriptor()->saveAsXmlString();
}

QString NTSettings::writeComponentsToString(const QList<NTSettings*>& list)
{
    QString text;
    // The writer fills text directly; auto-formatting indents the nested elements.
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Settings"));
    for (NTSettings* settings : list) {
        // Null entries are skipped; each object is written under its class name, so two objects of
        // the same class give two elements with the same name.
        if (settings)
            settings->metaDescriptor()->writeXml(writer, settings->getClassName());
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

bool NTSettings::writeComponentsToFile(QIODevice* device, const QList<NTSettings*>& list)
{
    if (!device)
        return false;
    const QByteArray data = writeComponentsToString(list).toUtf8();
    // True only when a single write call accepted every byte.
    return device->write(data) == data.size();
}

bool NTSettings::saveListFromString(const QList<NTSettings*>& list, const QString& text)
{
    QMap<QString, QMap<QString, QString>> components;
    QString error;
    // On a parse error, no object receives any value.
    if (!AbstractMetaDescriptor::parseXmlComponents(text.toUtf8(), &components, &error)) {
        qDebug() << "Settings text is not valid XML:" << error;
        return false;
    }
    for (NTSettings* settings : list) {
        if (!settings)
            continue;
        // Sections are matched by class name; an object with no section keeps its values.
        const auto it = components.constFind(settings->getClassName());
        if (it == components.cend())
            continue;
        // Each object applies its section as its own load, so each saves its own file once, and
        // only if something changed.
        settings->applyLoaded([settings, &it] {
            settings->metaDescriptor()->applyTextValues(it.value());
            return true;
        });
    }
    // True even when no object matched a section.
    return true;
}

// On adds the item only when it is absent; off removes every copy, so a list that holds it twice
// loses both.
bool NTSettings::toogleItemInStringList(QStringList& list, const QString& item, bool on)
{
    if (on) {
        if (list.contains(item))
            return false;
        list.append(item);
        return true;
    }
    return list.removeAll(item) > 0;
}
