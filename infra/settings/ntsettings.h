#pragma once

#include "infra/settings/abstractsettings.h"
#include "infra/settings/ntsettingsformat.h"
#include "infra/settings/settingsmacros.h"
#include "infra/settings/settingsvaluehelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QReadWriteLock>
#include <QRecursiveMutex>
#include <QVariantMap>

#include <mutex>
#include <shared_mutex>

class QIODevice;
class MetaDescriptor;
class MetaDescription;

// A settings object stored in one file. Subclasses declare their settings as Qt properties
// with NT_SETTING (settingsmacros.h); this class reads and writes all of them, saves after each
// change when autoSave is on, and describes each with its metadata for editors and the API.
//
// Any thread may read and change settings (the window, the command server's workers, engines).
// Two locks make that safe:
//  - the value lock guards the stored values; each getter and setter holds it only while it
//    copies or stores one value, and change signals are emitted after it is released, so a
//    receiver in another thread gets them queued (Qt's automatic connection) and may call back;
//  - the file lock (recursive) serialises loading and saving and guards the file state (path,
//    format, auto-save, loading flags). A save copies the values while holding it, so the save
//    that follows a change always contains that change, and files are written one at a time.
// Signals emitted while loading (the setters a load calls) are emitted under the file lock.
class NTSettings : public AbstractSettings
{
    Q_OBJECT
public:
    explicit NTSettings(const QString& filePath = QString(), bool autoSave = true, QObject* parent = nullptr,
                        NTSettingsFormat format = NTSettingsFormat::XML);
    ~NTSettings() override;

    // Stores the path and creates its folder when missing.
    void setFilepath(const QString& filePath);
    QString getFilepath() const;
    NTSettingsFormat getFormat() const;
    void setFormat(NTSettingsFormat format);
    void setAutoSave(bool autoSave);
    bool getAutoSave() const;
    bool isLoading() const;

    // Loads the file. False only when no path is set. A missing file leaves the current values;
    // a file that cannot be parsed is kept aside as "<file>.bad" (so that the next save does not
    // overwrite it) and the current values stay; a file that exists but cannot be opened is not
    // saved over until the next successful reload. Emits reloaded(); never saves.
    bool reload();
    // Writes the whole file atomically. False (and no saved()) when there is no path or the write
    // failed; the previous file is then untouched.
    bool save();

    QVariant getValue(const QString& name) const override;
    // Converts the value to the property's type (enumeration keys accepted); false when the
    // name is unknown or the value does not fit.
    bool setValue(const QString& name, const QVariant& value) override;
    bool setTextValue(const QString& name, const QString& text) override;
    QString getTextValue(const QString& name) const override;
    bool containsProperty(const QString& name) const override;
    QStringList getPropertiesNames() const override;
    QVariantMap getQVariantMap() const;
    QString getClassName() const;

    QList<QVariantMap> getAllCapabilities();
    // With all false (the default), the properties marked NotVisible or not editable are left
    // out, so that internal values (account hashes, learned thresholds) are not listed.
    QJsonArray getAllCapabilitiesJson(bool all = false);
    QVariantMap getPropertyCapabilities(const QString& name);
    QString getPropertyCapabilitiesString(const QString& name);

    // Resets every property that has a default (NoDefault ones keep their value).
    void loadDefaults();
    // The loaders apply known names and ignore others; they save once afterwards when anything
    // changed (and autoSave is on, and no reload runs). False when the input is unusable.
    bool loadFromJson(const QByteArray& json);
    bool loadFromJson(const QString& json);
    bool loadFromJson(const QJsonDocument& document);
    bool loadFromJson(const QJsonObject& object);
    bool loadFromQVariantMap(const QVariantMap& map);
    bool loadFromXMLString(const QString& xml);

    QJsonObject saveToJson();
    QString saveToJsonString(QJsonDocument::JsonFormat format = QJsonDocument::Indented);
    QByteArray saveToJsonByteArray();
    // The XML form of the file.
    QString saveToString();

    MetaDescriptor* metaDescriptor();
    MetaDescription* metaDescription(const QString& name);

    // Several settings objects in one XML document, each under its class name.
    static QString writeComponentsToString(const QList<NTSettings*>& list);
    static bool writeComponentsToFile(QIODevice* device, const QList<NTSettings*>& list);
    static bool saveListFromString(const QList<NTSettings*>& list, const QString& text);
    // Adds (on) or removes (off) item; returns whether the list changed.
    static bool toogleItemInStringList(QStringList& list, const QString& item, bool on);

signals:
    void reloaded();
    void saved();
    // Every setter calls this after storing a different value (and so may other code that
    // changed a value): it emits propertyChanged(name) and, when autoSave is on and no reload
    // runs, saves the file.
    void changedProperty(const QString& name);

protected:
    // Held by the generated getters and setters (settingsmacros.h) around one value.
    std::shared_mutex& valueLock() const { return m_valueLock; }

private:
    void onChangedProperty(const QString& name);
    // reload() without its signal; the file lock is held.
    bool reloadLocked();
    // Runs a loader with saving held back, then saves once if anything changed.
    template <typename Loader> bool applyLoaded(Loader loader);
    void keepCorruptFileAside();

    // Standard locks rather than Qt's: ThreadSanitizer sees through them (Qt's lock internals are
    // in the uninstrumented library), so the sanitizer build checks what they protect.
    mutable std::shared_mutex m_valueLock;
    mutable std::recursive_mutex m_fileMutex;
    std::once_flag m_metaDescriptorCreated;
    bool m_loading = false;
    bool m_autoSave = true;
    NTSettingsFormat m_format = NTSettingsFormat::XML;
    QString m_filePath;
    MetaDescriptor* m_metaDescriptor = nullptr;
    bool m_changedWhileLoading = false;
    // Set when the file could not be read, nor moved aside: saving over it would destroy it.
    bool m_saveBlocked = false;
};
