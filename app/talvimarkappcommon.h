#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class WindowsSystemInfo;

// The process-wide application object: the application's name and version, its folders (documents
// for records, data for the settings and the unpacked web interface), the API port, the language
// chosen at start and the hardware facts of this machine. One instance, on the entry point's
// stack; instance() reaches it from anywhere in the main thread.
class TalvimarkAppCommon : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* Name = "TalvimarkPro";
    static constexpr const char* Version = "1.9.16";

    // Sets the name and version on the Qt application (before or after it exists).
    explicit TalvimarkAppCommon(QObject* parent = nullptr);
    ~TalvimarkAppCommon() override;

    static TalvimarkAppCommon* instance();

    // Folders (created, the old layout migrated) and the language. Call once the Qt application
    // exists.
    void initialise();
    // Copies the web interface kept in the resources into the web folder when this version has
    // not done it yet. Media bundles are not downloaded (this build makes no network calls).
    // Returns false when a file could not be written; the previous files then stay.
    bool unpackWebInterface();
    // Registers the application's fonts and style sheet (needs a QGuiApplication).
    static int registerFonts();

    QString documentsFolder() const { return m_documentsFolder; }
    QString dataFolder() const { return m_dataFolder; }
    QString webFolder() const { return m_webFolder; }
    QString settingsFile() const { return m_dataFolder + QStringLiteral("Settings.xml"); }
    int apiPort() const { return m_apiPort; }
    void setApiPort(int port) { m_apiPort = port; }
    QString applicationName() const { return m_applicationName; }
    // Hardware facts for the equipment check; probed on first use.
    const WindowsSystemInfo* systemInfo();

    // The file to open after start: the option's value, or else, with more than one argument, the
    // last argument when it names an existing file (so that a file association works without
    // the option). Empty when there is none.
    static QString fileToOpen(const QString& optionValue, const QStringList& arguments);
    // No display to show a window on: neither DISPLAY nor WAYLAND_DISPLAY is set.
    static bool hasDisplay(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    // Copies the files under resourceRoot into folder, each written atomically; a relative name
    // that would leave the folder is refused. Returns the number of files written, -1 on failure.
    static int copyResourceTree(const QString& resourceRoot, const QString& folder, QString* error = nullptr);

signals:
    void newLoadingMessage(QString msg);

private:
    QString m_documentsFolder;
    QString m_dataFolder;
    QString m_webFolder = QStringLiteral("http");
    int m_apiPort = QStringLiteral("2336").toInt();
    QString m_applicationName = QLatin1String(Name);
    std::unique_ptr<WindowsSystemInfo> m_systemInfo;
};
