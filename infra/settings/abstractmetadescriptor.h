#pragma once

#include "infra/settings/abstractmetadescription.h"
#include "infra/settings/ntsettingsformat.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>

class QXmlStreamWriter;

// A list of value descriptions and the file formats they are stored in.
//
// XML: one root element and one child element per value, named after it, holding the value's
// text form. JSON: one object, name -> value.
class AbstractMetaDescriptor : public QObject
{
    Q_OBJECT
public:
    enum class LoadResult {
        Loaded,     // parsed and applied
        Missing,    // no such file
        Unreadable, // exists but could not be opened
        Corrupt,    // could not be parsed; nothing applied
        Empty,      // a valid but empty JSON object; nothing applied
    };

    explicit AbstractMetaDescriptor(QObject* parent = nullptr);
    ~AbstractMetaDescriptor() override;

    QList<AbstractMetaDescription*> items() const { return m_items; }
    AbstractMetaDescription* item(const QString& name) const;
    // Takes ownership.
    void append(AbstractMetaDescription* description);
    void clear();

    // The root element's name in the XML form.
    virtual QString rootName() const;

    // Writes the file through a temporary file that replaces the old one only when complete, so
    // a failed or interrupted save leaves the previous file as it was. Returns false on failure.
    bool save(const QString& filePath, NTSettingsFormat format = NTSettingsFormat::XML) const;
    QString saveAsXmlString() const;
    void writeXml(QXmlStreamWriter& writer, const QString& elementName) const;
    QJsonObject saveToJson() const;
    QString saveToJsonString(QJsonDocument::JsonFormat format = QJsonDocument::Indented) const;
    QByteArray saveToJsonByteArray() const;

    // Reads, parses and applies a file. A file that cannot be parsed changes nothing.
    LoadResult load(const QString& filePath, NTSettingsFormat format = NTSettingsFormat::XML);

    // The children of the root element: name -> text. False (and *error) on any XML error.
    static bool parseXml(const QByteArray& data, QMap<QString, QString>* values, QString* error);
    // A document whose root holds one element per component, each holding its values.
    static bool parseXmlComponents(const QByteArray& data, QMap<QString, QMap<QString, QString>>* components,
                                   QString* error);
    // Logs "Failed to create JSON doc.", "JSON is not an object." or "JSON object is empty".
    static LoadResult parseJson(const QByteArray& data, QJsonObject* object);

    // Apply the values whose names are described; others are ignored. Values that do not fit
    // their type are skipped with a debug line. Returns the number of values applied.
    int applyTextValues(const QMap<QString, QString>& values);
    int applyJson(const QJsonObject& object);

private:
    QList<AbstractMetaDescription*> m_items;
};
