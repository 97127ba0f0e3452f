/*
 * Sets up the process-wide application object. The constructor registers the compiled resources,
 * names the Qt application and publishes itself through instance(). initialise() then resolves and
 * creates the folders, migrates the old layout and picks the start-up language.
 * unpackWebInterface() copies the web resources into the web folder through copyResourceTree(),
 * using a version stamp to skip the copy. The font, file-to-open and display helpers are static
 * and share no state with the instance.
 */
#include "app/talvimarkappcommon.h"

#include "infra/console/globalconsole.h"
#include "infra/equipment/windowssysteminfo.h"
#include "infra/language/languagecontext.h"
#include "infra/platform/appfolders.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>

#ifdef TALVIMARK_WITH_GUI
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#endif

// The web interface and the fonts are compiled into this static library; Q_INIT_RESOURCE must be
// used outside any namespace.
static void initialiseResources()
{
    Q_INIT_RESOURCE(web);
    Q_INIT_RESOURCE(fonts);
}

namespace {

// The most recently constructed instance is published here; destroying an older one leaves a newer
// one in place.
std::atomic<TalvimarkAppCommon*> theInstance{nullptr};

// Which version last unpacked the web folder: the files are copied again only after a change.
const char* const WebVersionFile = ".version";

} // namespace

TalvimarkAppCommon::TalvimarkAppCommon(QObject* parent) : QObject(parent)
{
    initialiseResources();
    QCoreApplication::setApplicationName(m_applicationName);
    QCoreApplication::setApplicationVersion(QLatin1String(Version));
    theInstance = this;
}

TalvimarkAppCommon::~TalvimarkAppCommon()
{
    TalvimarkAppCommon* self = this;
    theInstance.compare_exchange_strong(self, nullptr);
}

TalvimarkAppCommon* TalvimarkAppCommon::instance()
{
    return theInstance;
}

void TalvimarkAppCommon::initialise()
{
    // Read back from Qt, so a name set on the application after construction takes precedence over
    // Name.
    m_applicationName = QCoreApplication::applicationName();
    qDebug() << m_applicationName << "VER" << QCoreApplication::applicationVersion();

    AppFolders folders = AppFolders::standard(m_applicationName);
    // Qt finds the documents folder through user-dirs.dirs only; the variable of the same name is
    // honoured too, so that a session (or a test) can move it without writing that file.
    const QString documents = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
    // A relative or empty value is ignored; an absolute one moves only the documents folder. For
    // example, /tmp/docs with the name TalvimarkPro gives /tmp/docs/TalvimarkPro.
    if (QDir::isAbsolutePath(documents))
        folders = AppFolders(documents + QLatin1Char('/') + m_applicationName, folders.dataFolder());
    m_documentsFolder = folders.documentsFolder();
    m_dataFolder = folders.dataFolder();
    m_webFolder = folders.webFolder();
    // Folder failures are only reported; start-up continues.
    if (!folders.create())
        GlobalConsole::writeLine(
            QStringLiteral("Could not create the folders %1 and %2").arg(m_documentsFolder, m_dataFolder));
    const AppFolders::Migration migration = folders.migrate();
    if (!migration.moved.isEmpty())
        GlobalConsole::writeLine(
            QStringLiteral("Moved to %1: %2").arg(m_dataFolder, migration.moved.join(", ")));
    if (!migration.failed.isEmpty())
        GlobalConsole::writeLine(
            QStringLiteral("Could not move to %1: %2").arg(m_dataFolder, migration.failed.join(", ")));

    // Must come after m_dataFolder is set, because settingsFile() is derived from it.
    LanguageContext::setLanguage(LanguageContext::startupLanguage(settingsFile()));
}

const WindowsSystemInfo* TalvimarkAppCommon::systemInfo()
{
    // Probed once, on first call; the pointer stays valid for this object's lifetime.
    if (!m_systemInfo)
        m_systemInfo = std::make_unique<WindowsSystemInfo>();
    return m_systemInfo.get();
}

bool TalvimarkAppCommon::unpackWebInterface()
{
    emit newLoadingMessage(QCoreApplication::translate("Generic", "Updating UI"));
    const QString version = QCoreApplication::applicationVersion();
    QFile marker(QDir(m_webFolder).filePath(QLatin1String(WebVersionFile)));
    // The stamp is trimmed before comparing, so a trailing newline still matches. A missing or
    // unreadable stamp, or one from another version, leads to a full copy.
    if (marker.open(QIODevice::ReadOnly) && QString::fromUtf8(marker.readAll()).trimmed() == version) {
        GlobalConsole::writeLine(QStringLiteral("Web interface of version %1 already in place").arg(version));
    } else {
        // Closed so that QSaveFile can replace the same file.
        marker.close();
        QString error;
        const int written = copyResourceTree(
            QStringLiteral(":/") + m_applicationName + QStringLiteral("/http"), m_webFolder, &error);
        if (written < 0) {
            GlobalConsole::writeLine(QStringLiteral("Web interface not unpacked: ") + error);
            return false;
        }
        // The stamp is written only after every file was copied, so an interrupted copy is
        // repeated at the next start. If writing it fails, that is only logged and the copy simply
        // runs again next time.
        QSaveFile stamp(marker.fileName());
        if (!stamp.open(QIODevice::WriteOnly) || stamp.write(version.toUtf8()) < 0 || !stamp.commit())
            GlobalConsole::writeLine(QStringLiteral("Could not write ") + marker.fileName());
        GlobalConsole::writeLine(
            QStringLiteral("Web interface unpacked into %1 (%2 files)").arg(m_webFolder).arg(written));
    }

    // Media bundles listed by the interface would come from the maker's server: not in this build.
    QFile requirements(QDir(m_webFolder).filePath(QStringLiteral("requirements.txt")));
    if (requirements.open(QIODevice::ReadOnly)) {
        // Each line is split on commas. For example, "video, audio" logs two skipped entries, and
        // blank entries are dropped.
        for (const QByteArray& line : requirements.readAll().split('\n'))
            for (const QByteArray& type : line.split(','))
                if (!type.trimmed().isEmpty())
                    GlobalConsole::writeLine(QStringLiteral("Updating %1: skipped, media downloads are off")
                                                 .arg(QString::fromUtf8(type.trimmed())));
    }
    GlobalConsole::writeLine(
        QStringLiteral("Media downloads are off: this build never contacts the maker's services"));
    return true;
}

int TalvimarkAppCommon::copyResourceTree(const QString& resourceRoot, const QString& folder, QString* error)
{
    const QDir root(resourceRoot);
    if (!root.exists()) {
        if (error)
            *error = QStringLiteral("no resource ") + resourceRoot;
        return -1;
    }
    const QDir target(folder);
    const QString targetPath = QDir::cleanPath(target.absolutePath());
    int written = 0;
    QDirIterator it(resourceRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = root.relativeFilePath(source);
        const QString destination = QDir::cleanPath(target.absoluteFilePath(relative));
        // The trailing '/' in the prefix check matters. With the target /data/http, the
        // destination /data/http2/x starts with "/data/http" but not with "/data/http/", so it is
        // refused.
        if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative) ||
            !destination.startsWith(targetPath + QLatin1Char('/'))) {
            if (error)
                *error = QStringLiteral("refused %1: outside %2").arg(relative, targetPath);
            // The first failure ends the copy; files already written are left as they are.
            return -1;
        }
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("cannot read ") + source;
            return -1;
        }
        // The result of mkpath is not checked; a missing folder shows up when the save file cannot
        // be opened.
        QDir().mkpath(QFileInfo(destination).absolutePath());
        QSaveFile out(destination);
        // QSaveFile writes to a temporary file and renames it on commit, so a failed write keeps
        // the previous file.
        if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit()) {
            if (error)
                *error = QStringLiteral("cannot write %1: %2").arg(destination, out.errorString());
            return -1;
        }
        ++written;
    }
    return written;
}

int TalvimarkAppCommon::registerFonts()
{
#ifdef TALVIMARK_WITH_GUI
    // Under a plain QCoreApplication (no GUI) nothing is registered and 0 is returned.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    int registered = 0;
    // The return value counts the faces that registered, from 0 to 6.
    for (const char* face : {"Regular", "Italic", "Light", "LightItalic", "Bold", "BoldItalic"}) {
        const QString path = QStringLiteral(":/Fonts/RobotoCondensed-%1.ttf").arg(QLatin1String(face));
        if (QFontDatabase::addApplicationFont(path) >= 0)
            ++registered;
        else
            qDebug() << "Font not registered:" << path;
    }
    QFile style(QStringLiteral(":/TalvimarkProStyles.css"));
    if (style.open(QIODevice::ReadOnly)) // a missing style sheet is skipped
        qApp->setProperty("styleSheet", QString::fromUtf8(style.readAll()));
    // The family is set even when some faces failed to register.
    QFont font = QGuiApplication::font();
    font.setFamily(QStringLiteral("Roboto Condensed"));
    QGuiApplication::setFont(font);
    return registered;
#else
    return 0;
#endif
}

QString TalvimarkAppCommon::fileToOpen(const QString& optionValue, const QStringList& arguments)
{
    if (!optionValue.isEmpty())
        return optionValue;
    // arguments[0] is the program itself. For example, ["talvimark", "rec.edf"] yields the
    // absolute path of rec.edf when it is an existing file; a folder or a missing path yields
    // empty.
    if (arguments.size() > 1) {
        const QFileInfo last(arguments.last());
        if (last.isFile())
            return last.absoluteFilePath();
    }
    return QString();
}

bool TalvimarkAppCommon::hasDisplay(const QProcessEnvironment& environment)
{
    // Only a non-empty value is checked, not whether that display can be reached.
    return !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
           !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}
