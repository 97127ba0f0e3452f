/*
 * Keeps an ordered list of owned value descriptions and moves their values between the described
 * objects and settings files. Saving walks the list and asks each description for its text or JSON
 * form, so the file follows the list order. Loading first parses the whole file into a
 * name-to-text map or a JSON object. Only after a successful parse does it walk the list again and
 * hand each description its entry. Entries with no matching description are ignored, and a parse
 * failure changes no value.
 */
#include "infra/settings/abstractmetadescriptor.h"

#include "infra/settings/settingsvaluehelper.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Reads the child elements of the current element into `values`; the reader ends on the
// element's end tag.
void readChildren(QXmlStreamReader& reader, QMap<QString, QString>* values)
{
    // readNextStartElement() returns false at the end tag of the current element, so the loop
    // covers exactly its children. A repeated child name replaces the earlier entry, because
    // QMap::insert overwrites.
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        // IncludeChildElements gathers the text of nested elements instead of stopping with an
        // error, so <A>1<B>2</B></A> yields "12" for A.
        values->insert(name, reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
}

// Consumes the rest of the document so that trailing garbage after the root is noticed too.
bool finish(QXmlStreamReader& reader, QString* error)
{
    // The caller may stop right after the root's end tag; reading on to the end makes an unclosed
    // element or a malformed tail set hasError().
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError()) {
        if (error)
            *error = QStringLiteral("line %1, column %2: %3")
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber())
                         .arg(reader.errorString());
        return false;
    }
    return true;
}

} // namespace

AbstractMetaDescriptor::AbstractMetaDescriptor(QObject* parent) : QObject(parent) {}

AbstractMetaDescriptor::~AbstractMetaDescriptor() = default;

AbstractMetaDescription* AbstractMetaDescriptor::item(const QString& name) const
{
    // Linear search by name; with duplicate names the first one appended is returned, and nullptr
    // when none matches.
    for (AbstractMetaDescription* d : m_items) {
        if (d->getName() == name)
            return d;
    }
    return nullptr;
}

void AbstractMetaDescriptor::append(AbstractMetaDescription* description)
{
    // Making the descriptor the QObject parent means the description is deleted with it even if
    // clear() is never called.
    description->setParent(this);
    m_items.append(description);
}

void AbstractMetaDescriptor::clear()
{
    // qDeleteAll frees every description but leaves the pointers in the list, so the list must be
    // emptied right after.
    qDeleteAll(m_items);
    m_items.clear();
}

QString AbstractMetaDescriptor::rootName() const
{
    // Subclasses override this for their own root name. parseXml() ignores the root's name, so a
    // file with another root still loads.
    return QStringLiteral("Settings");
}

void AbstractMetaDescriptor::writeXml(QXmlStreamWriter& writer, const QString& elementName) const
{
    writer.writeStartElement(elementName);
    for (const AbstractMetaDescription* d : m_items) {
        // The description's name is used unchanged as the element name, one child element per
        // value, in list order.
        writer.writeStartElement(d->getName());
        // A raw carriage return would come back as a line feed (XML normalises line ends), so it
        // is written as a character reference.
        const QStringList parts = SettingsValueHelper::xmlSafe(d->getTextValue()).split(QLatin1Char('\r'));
        // For example "a\rb" splits into "a" and "b" and is written as a&#13;b, which reads back
        // as a carriage return.
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0)
                writer.writeEntityReference(QStringLiteral("#13"));
            writer.writeCharacters(parts.at(i));
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

QString AbstractMetaDescriptor::saveAsXmlString() const
{
    QString text;
    QXmlStreamWriter writer(&text);
    // Auto-formatting indents one child per line; writeStartDocument() adds the XML declaration
    // before the root.
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writeXml(writer, rootName());
    writer.writeEndDocument();
    return text;
}

QJsonObject AbstractMetaDescriptor::saveToJson() const
{
    QJsonObject object;
    // QJsonObject::insert replaces an existing key, so with duplicate names the later
    // description's value is kept here, unlike item(), which returns the first.
    for (const AbstractMetaDescription* d : m_items)
        object.insert(d->getName(), d->getJsonValue());
    return object;
}

QString AbstractMetaDescriptor::saveToJsonString(QJsonDocument::JsonFormat format) const
{
    return QString::fromUtf8(QJsonDocument(saveToJson()).toJson(format));
}

QByteArray AbstractMetaDescriptor::saveToJsonByteArray() const
{
    return QJsonDocument(saveToJson()).toJson(QJsonDocument::Indented);
}

bool AbstractMetaDescriptor::save(const QString& filePath, NTSettingsFormat format) const
{
    // The XML form is built as a QString and encoded as UTF-8; the JSON form is already UTF-8
    // bytes.
    const QByteArray data =
        format == NTSettingsFormat::JSON ? saveToJsonByteArray() : saveAsXmlString().toUtf8();
    // QSaveFile writes next to the target and renames over it on commit; it never falls back to
    // writing the target in place, so the old file survives any failure before the rename.
    QSaveFile file(filePath);
    // An open failure writes nothing and leaves the target file as it was.
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "Unable to save settings to" << filePath << ":" << file.errorString();
        return false;
    }
    // Flush before commit and give up on any failure: QSaveFile::commit() notices a failed
    // write() but not a failure of the final flush inside it (a full disk, a file-size limit),
    // and would then rename a truncated file over the good one.
    if (file.write(data) != data.size() || !file.flush()) {
        qDebug() << "Unable to write settings to" << filePath << ":" << file.errorString();
        // Discards the temporary file, so the target keeps its previous content.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qDebug() << "Unable to save settings to" << filePath << ":" << file.errorString();
        return false;
    }
    return true;
}

AbstractMetaDescriptor::LoadResult AbstractMetaDescriptor::load(const QString& filePath,
                                                                NTSettingsFormat format)
{
    QFile file(filePath);
    // Checked before opening so that an absent file is reported as Missing rather than as an open
    // failure.
    if (!file.exists())
        return LoadResult::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Unable to open settings file" << filePath << ":" << file.errorString();
        return LoadResult::Unreadable;
    }
    const QByteArray data = file.readAll();
    if (format == NTSettingsFormat::JSON) {
        QJsonObject object;
        // Corrupt and Empty both skip applyJson(), so every value keeps its current state.
        const LoadResult result = parseJson(data, &object);
        if (result == LoadResult::Loaded)
            applyJson(object);
        return result;
    }
    QMap<QString, QString> values;
    QString error;
    // An XML root with no children gives an empty map and still counts as Loaded, unlike JSON,
    // where an empty object is Empty. The count of applied values is not passed on.
    if (!parseXml(data, &values, &error)) {
        qDebug() << "Settings file" << filePath << "is not valid XML:" << error;
        return LoadResult::Corrupt;
    }
    applyTextValues(values);
    return LoadResult::Loaded;
}

bool AbstractMetaDescriptor::parseXml(const QByteArray& data, QMap<QString, QString>* values, QString* error)
{
    QXmlStreamReader reader(data);
    QMap<QString, QString> result;
    // The first start element is the root whatever its name; readChildren() then collects its
    // direct children.
    if (reader.readNextStartElement())
        readChildren(reader, &result);
    // *values is assigned only after the whole document checks out, so on any error it is left
    // untouched.
    if (!finish(reader, error))
        return false;
    *values = result;
    return true;
}

bool AbstractMetaDescriptor::parseXmlComponents(const QByteArray& data,
                                                QMap<QString, QMap<QString, QString>>* components,
                                                QString* error)
{
    QXmlStreamReader reader(data);
    QMap<QString, QMap<QString, QString>> result;
    if (reader.readNextStartElement()) {
        // There are two levels: root, then one element per component, then that component's
        // values. A component name appearing twice replaces the earlier map.
        while (reader.readNextStartElement()) {
            QMap<QString, QString> values;
            const QString name = reader.name().toString();
            readChildren(reader, &values);
            result.insert(name, values);
        }
    }
    if (!finish(reader, error))
        return false;
    *components = result;
    return true;
}

AbstractMetaDescriptor::LoadResult AbstractMetaDescriptor::parseJson(const QByteArray& data,
                                                                     QJsonObject* object)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    // A parse error and a null document are both treated as Corrupt.
    if (error.error != QJsonParseError::NoError || doc.isNull()) {
        qDebug() << "Failed to create JSON doc.";
        return LoadResult::Corrupt;
    }
    if (!doc.isObject()) {
        qDebug() << "JSON is not an object.";
        return LoadResult::Corrupt;
    }
    // *object is assigned only on Loaded; in every other case it is left as it was.
    if (doc.object().isEmpty()) {
        qDebug() << "JSON object is empty";
        return LoadResult::Empty;
    }
    *object = doc.object();
    return LoadResult::Loaded;
}

int AbstractMetaDescriptor::applyTextValues(const QMap<QString, QString>& values)
{
    int applied = 0;
    // Walks the descriptions, not the map, so names in the file that are not described are
    // ignored. Described names absent from the file keep their current value.
    for (AbstractMetaDescription* d : m_items) {
        const auto it = values.constFind(d->getName());
        if (it == values.cend())
            continue;
        // Only a successful set is counted. For example, three matching names with one rejected
        // value give 2.
        if (d->setTextValue(it.value()))
            ++applied;
        else
            qDebug() << "Ignoring setting" << d->getName() << "with unusable value" << it.value();
    }
    return applied;
}

int AbstractMetaDescriptor::applyJson(const QJsonObject& object)
{
    int applied = 0;
    // Same walk as applyTextValues(), but each matching value goes through setJsonValue() with its
    // JSON type intact.
    for (AbstractMetaDescription* d : m_items) {
        const auto it = object.constFind(d->getName());
        if (it == object.constEnd())
            continue;
        if (d->setJsonValue(it.value()))
            ++applied;
        else
            qDebug() << "Ignoring setting" << d->getName() << "with unusable value" << it.value();
    }
    return applied;
}
