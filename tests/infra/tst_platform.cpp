/*
 * Tests the platform helpers: the running-app check against a hand-built /proc tree, injected
 * listers and waiters, and the live process list; the single-instance lock; autostart desktop
 * entries and their Exec quoting; the standard folder layout and the move from the documents
 * folder to the data folder; and the diagnostic message handler. Tests that read HOME or XDG paths
 * first build an XdgSandbox, so every path they compare lies in a throwaway tree and the
 * environment is put back when the sandbox leaves scope. The diagnostic tests swap out the Qt
 * message handler, log into a temporary FILE, and restore the previous handler before reading the
 * file back.
 */
#include "infra/platform/appfolders.h"
#include "infra/platform/apphelper.h"
#include "infra/platform/autorunhelper.h"
#include "infra/platform/diagnosticoutput.h"
#include "infra/platform/instancelock.h"
#include "infra/platform/runningappscheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Creates any missing parent folders first, so callers can write nested paths such as
// proc/100/comm into an empty temporary folder; returns true only when the file opened and every
// byte was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened, so a missing file simply compares unequal
// to any non-empty expected contents.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points HOME and the XDG folders into a temporary folder for one test and restores them after.
class XdgSandbox
{
public:
    // Records each variable's bytes and whether it was set at all, so the destructor can tell an
    // unset variable from an empty one. HOME becomes the temporary root, and the config and data
    // homes become its config and data subfolders.
    XdgSandbox()
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", path("config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", path("data").toLocal8Bit());
        QDir().mkpath(path("runtime"));
        // The XDG base directory rules require the runtime folder to be owner-only, so the
        // permissions are set before the variable points at it.
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", path("runtime").toLocal8Bit());
    }
    // Variables that existed get their old bytes back and those that did not are unset again, so a
    // test that builds a sandbox leaves no trace on later tests.
    ~XdgSandbox()
    {
        for (const Saved& s : m_saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    // Tests compare helper results against these strings exactly, so a trailing slash is kept only
    // when the relative part has one.
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

private:
    struct Saved
    {
        const char* name;
        QByteArray value;
        bool set;
    };
    // Removed with its contents when the sandbox dies; members are destroyed after the destructor
    // body, so the environment is restored before the folder goes.
    QTemporaryDir m_dir;
    QVector<Saved> m_saved;
};

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void processNamesFromProcTree();
    void processNamesSeeRealChild();
    void nameMatching_data();
    void nameMatching();
    void waitRoundsUntilGone();
    void warningTexts();
    void appHelperWaitsThroughTheCheck();
    void instanceLockExcludesSecondHolder();
    void instanceLockTakesOverStaleLock();
    void execArgumentEscaping_data();
    void execArgumentEscaping();
    void autostartEntryWrittenAndRemoved();
    void standardFolders();
    void migrationMovesSettingsAndRemovesOldWebFolder();
    void migrationKeepsSourceWhenTargetUnwritable();
    void diagnosticOutputModes();
    void diagnosticOutputLinesNeverInterleave();
};

// setThisAppInAutorunUsingExe later has to hit the same autostart file as the explicit name, which
// only holds if it takes this application name.
void TestPlatform::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("TalvimarkPro"));
}

// The fake tree holds pid folders with comm files, one own pid passed explicitly, a self entry and
// a folder without comm; the test expects no names from the own pid or from self.
void TestPlatform::processNamesFromProcTree()
{
    QTemporaryDir dir;
    const QString proc = dir.filePath(QStringLiteral("proc"));
    QVERIFY(writeFile(proc + "/100/comm", "TalvimarkPro\n"));
    QVERIFY(writeFile(proc + "/200/comm", "bash\n"));
    QVERIFY(writeFile(proc + "/300/comm", "TalvimarkMedita\n"));
    // QFile::link makes a dangling link, as /proc shows for a deleted binary; the test expects pid
    // 300 to add the link's base name with the " (deleted)" marker dropped, besides its comm name.
    QVERIFY(QFile::link(QStringLiteral("/opt/old/TalvimarkLab (deleted)"), proc + "/300/exe"));
    QVERIFY(writeFile(proc + "/42/comm", "TalvimarkViewer\n")); // our own pid below
    QVERIFY(writeFile(proc + "/self/comm", "TalvimarkKids\n"));
    // A pid folder without a comm file must be skipped rather than break the listing.
    QVERIFY(writeFile(proc + "/400/status", "no comm here\n"));
    const QStringList names = RunningAppsCheck::processNames(proc, 42);
    QVERIFY(names.contains(QStringLiteral("TalvimarkPro")));
    QVERIFY(names.contains(QStringLiteral("bash")));
    QVERIFY(names.contains(QStringLiteral("TalvimarkLab")));
    QVERIFY(!names.contains(QStringLiteral("TalvimarkViewer")));
    QVERIFY(!names.contains(QStringLiteral("TalvimarkKids")));

    // The 15-character comm of pid 300 is the kernel's truncated form, and runningAmong is
    // expected to map it back to the full family name.
    RunningAppsCheck check;
    check.setProcessLister([names] { return names; });
    QCOMPARE(check.runningAmong(RunningAppsCheck::familyNames()),
             (QStringList{"TalvimarkPro", "TalvimarkMeditation", "TalvimarkLab"}));
}

// The live list must see a real child; it is killed and reaped before the assertion, so a failing
// check does not leave it sleeping for 30 seconds.
void TestPlatform::processNamesSeeRealChild()
{
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(child.waitForStarted());
    const QStringList names = RunningAppsCheck::processNames();
    child.kill();
    child.waitForFinished();
    QVERIFY(names.contains(QStringLiteral("sleep")));
}

// Matching is exact and case-sensitive with one allowance: the process name may be the wanted name
// cut to 15 characters, the kernel comm limit. The 15-character row matches, while an 11-character
// prefix of a 12-character name is too short to be a truncation and must not; an empty wanted name
// matches nothing.
void TestPlatform::nameMatching_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("process");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same") << "TalvimarkPro"
                          << "TalvimarkPro" << true;
    QTest::newRow("truncated comm") << "TalvimarkMeditation"
                                    << "TalvimarkMedita" << true;
    QTest::newRow("prefix of a short name") << "TalvimarkPro"
                                            << "TalvimarkPr" << false;
    QTest::newRow("longer process") << "TalvimarkPro"
                                    << "TalvimarkProHelper" << false;
    QTest::newRow("case differs") << "TalvimarkPro"
                                  << "talvimarkpro" << false;
    QTest::newRow("empty wanted") << ""
                                  << "" << false;
}

void TestPlatform::nameMatching()
{
    QFETCH(QString, wanted);
    QFETCH(QString, process);
    QFETCH(bool, matches);
    QCOMPARE(RunningAppsCheck::nameMatches(wanted, process), matches);
}

// The waiter records each requested pause instead of sleeping and the lister counts its calls. In
// the first case the app is listed on calls 1 to 3 and gone on call 4, so three pauses of 1000 ms
// and an empty result are expected.
void TestPlatform::waitRoundsUntilGone()
{
    int listed = 0;
    QVector<int> waits;
    RunningAppsCheck check;
    check.setWaiter([&waits](int ms) { waits.append(ms); });
    check.setProcessLister(
        [&listed] { return ++listed <= 3 ? QStringList{"TalvimarkLite"} : QStringList{}; });
    QVERIFY(check.waitUntilGone(RunningAppsCheck::familyNames()).isEmpty());
    QCOMPARE(waits, (QVector<int>{1000, 1000, 1000}));

    waits.clear();
    // This list never clears, so the check must give up after DefaultRounds pauses and return the
    // family names still running, dropping bash and ordered unlike the lister's output.
    check.setProcessLister([] { return QStringList{"TalvimarkLite", "TalvimarkPro", "bash"}; });
    QCOMPARE(check.waitUntilGone(RunningAppsCheck::familyNames()),
             (QStringList{"TalvimarkPro", "TalvimarkLite"}));
    QCOMPARE(waits.size(), RunningAppsCheck::DefaultRounds);

    waits.clear();
    // No family app on the first listing, so not a single pause is expected.
    check.setProcessLister([] { return QStringList{"bash"}; });
    QVERIFY(check.waitUntilGone(RunningAppsCheck::familyNames()).isEmpty());
    QVERIFY(waits.isEmpty());
}

// Singular and plural headings differ; names follow one per line with no trailing newline.
void TestPlatform::warningTexts()
{
    QCOMPARE(RunningAppsCheck::warningText({"TalvimarkPro"}),
             QStringLiteral("Cannot start because this app is already running:\nTalvimarkPro"));
    QCOMPARE(
        RunningAppsCheck::warningText({"TalvimarkPro", "TalvimarkLab"}),
        QStringLiteral("Cannot start because these apps are already running:\nTalvimarkPro\nTalvimarkLab"));
}

// The lister reads the waiter's counter, so the app counts as running until two pauses have
// happened; the helper is expected to wait through both and return an empty list.
void TestPlatform::appHelperWaitsThroughTheCheck()
{
    int waits = 0;
    RunningAppsCheck check;
    check.setWaiter([&waits](int) { ++waits; });
    check.setProcessLister([&waits] { return waits < 2 ? QStringList{"TalvimarkPro"} : QStringList{}; });
    QVERIFY(AppHelper::checkAndCloseIfAppsRunning({"TalvimarkPro"}, 20, check).isEmpty());
    QCOMPARE(waits, 2);
    // The counter is already 2 here, so the app is gone at the first listing and no wait is
    // needed.
    QCOMPARE(AppHelper::checkAndCloseIfAppsRunning({"TalvimarkPro"}, 1, check), QStringList());
    // The real process list never holds a name this odd.
    QVERIFY(AppHelper::checkAndCloseIfAppsRunning({"no-such-talvimark-sibling"}).isEmpty());
}

// The lock file is expected in XDG_RUNTIME_DIR, named after the app, and a second object in the
// same process is refused while the first holds it.
void TestPlatform::instanceLockExcludesSecondHolder()
{
    XdgSandbox sandbox;
    InstanceLock first(QStringLiteral("TalvimarkPro"));
    QCOMPARE(first.path(), sandbox.path("runtime/TalvimarkPro.lock"));
    QVERIFY(first.tryLock());
    // Calling tryLock again on the holder succeeds instead of locking itself out.
    QVERIFY(first.tryLock()); // asking again keeps it

    InstanceLock second(QStringLiteral("TalvimarkPro"));
    QVERIFY(!second.tryLock());
    // The refused object reports the holder's pid, here this very process, in holderPid and in its
    // error text.
    QCOMPARE(second.holderPid(), QCoreApplication::applicationPid());
    QVERIFY(second.errorString().contains(QString::number(QCoreApplication::applicationPid())));

    // After unlock the waiting object can take the lock at once.
    first.unlock();
    QVERIFY(second.tryLock());
}

void TestPlatform::instanceLockTakesOverStaleLock()
{
    // A crashed instance leaves its lock file behind; its process is gone, so the lock is free.
    QTemporaryDir dir;
    // The file carries pid, app name and this machine's host name on separate lines, so only the
    // pid can mark it stale; 999999999 exceeds the largest pid Linux can assign, so no process
    // holds it.
    const QString path = dir.filePath(QStringLiteral("TalvimarkPro.lock"));
    QVERIFY(writeFile(path, "999999999\nTalvimarkPro\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
    // The folder argument replaces the runtime folder, so no sandbox is needed.
    InstanceLock lock(QStringLiteral("TalvimarkPro"), dir.path());
    QVERIFY2(lock.tryLock(), qPrintable(lock.errorString()));
    // Taking over rewrites the file with this process as holder.
    QCOMPARE(lock.holderPid(), QCoreApplication::applicationPid());
}

// Expected strings are C++ literals, so each doubled backslash is one real backslash. Plain paths
// pass unchanged except % doubles to %%; a space, $, backslash or quote forces double quotes,
// inside which $ and the quote get two backslashes and a single backslash becomes four, since the
// quoting backslash is itself escaped once more; an empty argument becomes an empty quoted pair.
void TestPlatform::execArgumentEscaping_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "/usr/bin/talvimarkpro"
                           << "/usr/bin/talvimarkpro";
    QTest::newRow("space") << "/opt/Talvi mark/app"
                           << "\"/opt/Talvi mark/app\"";
    QTest::newRow("dollar") << "/opt/$x/app"
                            << "\"/opt/\\\\$x/app\"";
    QTest::newRow("percent") << "/opt/100%/app"
                             << "/opt/100%%/app";
    QTest::newRow("backslash") << "/opt/a\\b"
                               << "\"/opt/a\\\\\\\\b\"";
    QTest::newRow("quote") << "/opt/a\"b"
                           << "\"/opt/a\\\\\"b\"";
    QTest::newRow("empty") << ""
                           << "\"\"";
}

void TestPlatform::execArgumentEscaping()
{
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    QCOMPARE(AutorunHelper::execArgument(argument), expected);
}

// Writes, inspects and removes an entry under XDG_CONFIG_HOME/autostart; the Exec line must quote
// the program path for its space and append each argument after it.
void TestPlatform::autostartEntryWrittenAndRemoved()
{
    XdgSandbox sandbox;
    const QString file = sandbox.path("config/autostart/TalvimarkPro.desktop");
    // The entry file name is the app name plus .desktop.
    QCOMPARE(AutorunHelper::autostartFile(QStringLiteral("TalvimarkPro")), file);
    QVERIFY(AutorunHelper::setAutorun(true, QStringLiteral("TalvimarkPro"),
                                      QStringLiteral("/opt/Talvi mark/talvimarkpro"),
                                      {QStringLiteral("--headless")}));
    const QString text = QString::fromUtf8(readFile(file));
    QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
    QVERIFY(text.contains(QStringLiteral("\nName=TalvimarkPro\n")));
    QVERIFY2(text.contains(QStringLiteral("\nExec=\"/opt/Talvi mark/talvimarkpro\" --headless\n")),
             qPrintable(text));
    QVERIFY(AutorunHelper::isInAutorun(QStringLiteral("TalvimarkPro")));

    // Removing an entry reports success, and so does removing one that is already gone.
    QVERIFY(AutorunHelper::setAutorun(false, QStringLiteral("TalvimarkPro"), QString()));
    QVERIFY(!QFile::exists(file));
    QVERIFY(AutorunHelper::setAutorun(false, QStringLiteral("TalvimarkPro"), QString()));

    // A command that the format cannot carry is refused rather than written broken.
    QVERIFY(!AutorunHelper::setAutorun(true, QStringLiteral("TalvimarkPro"), QStringLiteral("/opt/a\nb")));
    // The refused command leaves no file behind.
    QVERIFY(!QFile::exists(file));
    // An app name holding ../ is refused as well.
    QVERIFY(!AutorunHelper::setAutorun(true, QStringLiteral("../evil"), QStringLiteral("/bin/true")));

    // Uses the running executable and the application name from initTestCase; the check expects
    // its path unquoted right after Exec=.
    QVERIFY(AutorunHelper::setThisAppInAutorunUsingExe(true));
    QVERIFY(QString::fromUtf8(readFile(file))
                .contains(QStringLiteral("Exec=") + QCoreApplication::applicationFilePath()));
    QVERIFY(AutorunHelper::setThisAppInAutorunUsingExe(false));
    QVERIFY(!QFile::exists(file));
}

// The documents folder is expected under HOME and the data folder under XDG_DATA_HOME, both with a
// trailing slash, with the web folder and settings file inside the data folder; create() must make
// both folders in the fresh sandbox.
void TestPlatform::standardFolders()
{
    XdgSandbox sandbox;
    const AppFolders folders = AppFolders::standard(QStringLiteral("TalvimarkPro"));
    QCOMPARE(folders.documentsFolder(), sandbox.path("Documents/TalvimarkPro/"));
    QCOMPARE(folders.dataFolder(), sandbox.path("data/TalvimarkPro/"));
    QCOMPARE(folders.webFolder(), sandbox.path("data/TalvimarkPro/http"));
    QCOMPARE(folders.settingsFile(), sandbox.path("data/TalvimarkPro/Settings.xml"));
    QVERIFY(folders.create());
    QVERIFY(QFileInfo(folders.documentsFolder()).isDir());
    QVERIFY(QFileInfo(folders.dataFolder()).isDir());
}

// The documents folder plays the old location and the data folder the new one: Settings.xml exists
// only in the old place, VirtualDevices.xml in both, an old http folder with content, and an
// unrelated recording that must stay.
void TestPlatform::migrationMovesSettingsAndRemovesOldWebFolder()
{
    QTemporaryDir dir;
    const AppFolders folders(dir.filePath("docs"), dir.filePath("data"));
    QVERIFY(folders.create());
    QVERIFY(writeFile(dir.filePath("docs/Settings.xml"), "old settings"));
    QVERIFY(writeFile(dir.filePath("docs/VirtualDevices.xml"), "old devices"));
    QVERIFY(writeFile(dir.filePath("data/VirtualDevices.xml"), "current devices"));
    QVERIFY(writeFile(dir.filePath("docs/http/css/site.css"), "x"));
    QVERIFY(writeFile(dir.filePath("docs/record.edf"), "record"));

    // moved lists bare file names; a file skipped because the target exists appears in neither
    // moved nor failed.
    const AppFolders::Migration m = folders.migrate();
    QCOMPARE(m.moved, QStringList{"Settings.xml"});
    QVERIFY(m.failed.isEmpty());
    QVERIFY(m.removedOldWebFolder);
    QCOMPARE(readFile(dir.filePath("data/Settings.xml")), QByteArray("old settings"));
    QVERIFY(!QFile::exists(dir.filePath("docs/Settings.xml")));
    // A file already in the data folder is never overwritten, and the old one stays.
    QCOMPARE(readFile(dir.filePath("data/VirtualDevices.xml")), QByteArray("current devices"));
    QCOMPARE(readFile(dir.filePath("docs/VirtualDevices.xml")), QByteArray("old devices"));
    QVERIFY(!QFileInfo::exists(dir.filePath("docs/http")));
    QVERIFY(QFile::exists(dir.filePath("docs/record.edf")));

    // An old web folder that is a link: the link goes, what it points to stays.
    QVERIFY(writeFile(dir.filePath("elsewhere/keep.txt"), "keep"));
    QVERIFY(QFile::link(dir.filePath("elsewhere"), dir.filePath("docs/http")));
    QVERIFY(folders.migrate().removedOldWebFolder);
    // After removal nothing is left at the path, so isSymLink reports false.
    QVERIFY(!QFileInfo(dir.filePath("docs/http")).isSymLink());
    QVERIFY(QFile::exists(dir.filePath("elsewhere/keep.txt")));

    // Same folder: nothing moves or disappears.
    const AppFolders same(dir.filePath("data"), dir.filePath("data"));
    // With both folders equal, this http folder is the current web folder and must survive.
    QVERIFY(writeFile(dir.filePath("data/http/index.html"), "x"));
    const AppFolders::Migration none = same.migrate();
    QVERIFY(none.moved.isEmpty() && !none.removedOldWebFolder);
    QVERIFY(QFile::exists(dir.filePath("data/http/index.html")));
}

// The target's parent folder does not exist, so the move fails; the file name is reported in
// failed and the source keeps its contents.
void TestPlatform::migrationKeepsSourceWhenTargetUnwritable()
{
    QTemporaryDir dir;
    const AppFolders folders(dir.filePath("docs"), dir.filePath("missing/data"));
    QVERIFY(writeFile(dir.filePath("docs/Settings.xml"), "settings"));
    const AppFolders::Migration m = folders.migrate();
    QCOMPARE(m.failed, QStringList{"Settings.xml"});
    QCOMPARE(readFile(dir.filePath("docs/Settings.xml")), QByteArray("settings"));
}

// Installing nullptr restores Qt's default handler and returns the one in place, which goes back
// at the end. Quiet mode must let only the warning through, Console mode debug and info alike.
void TestPlatform::diagnosticOutputModes()
{
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    FILE* file = std::tmpfile();
    QVERIFY(file);
    DiagnosticOutput::install(DiagnosticOutput::Mode::Quiet, file);
    qDebug() << "quiet debug";
    qWarning() << "quiet warning";
    DiagnosticOutput::install(DiagnosticOutput::Mode::Console, file);
    QCOMPARE(DiagnosticOutput::mode(), DiagnosticOutput::Mode::Console);
    qDebug().noquote() << "console debug";
    qInfo().noquote() << "console info";
    // Switching back to stderr before reading stops the handler writing into the file once it is
    // closed.
    DiagnosticOutput::install(DiagnosticOutput::Mode::Quiet, stderr);
    qInstallMessageHandler(previous);

    // 4096 bytes is plenty for three short lines; resize trims to the count fread returned.
    std::rewind(file);
    QByteArray bytes(4096, '\0');
    bytes.resize(int(std::fread(bytes.data(), 1, size_t(bytes.size()), file)));
    std::fclose(file);
    const QStringList lines = QString::fromLocal8Bit(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    // Each line is a millisecond time, a level letter and the text; quotes are stripped because
    // the quiet warning was streamed without noquote.
    const QRegularExpression shape(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ([DIW]) (.*)$"));
    const QStringList expected{"W quiet warning", "D console debug", "I console info"};
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = shape.match(lines.at(i));
        QVERIFY2(m.hasMatch(), qPrintable(lines.at(i)));
        QCOMPARE(m.captured(1) + QLatin1Char(' ') + m.captured(2).remove(QLatin1Char('"')), expected.at(i));
    }
}

// Four threads log 300 lines of one shape at once; if writes from two threads mixed, the lines
// they touch would miss the pattern, so all 1200 must match.
void TestPlatform::diagnosticOutputLinesNeverInterleave()
{
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    FILE* file = std::tmpfile();
    QVERIFY(file);
    DiagnosticOutput::install(DiagnosticOutput::Mode::Console, file);
    const int threads = 4;
    const int perThread = 300;
    // std::thread, whose join ThreadSanitizer understands (QThread::wait is invisible to it).
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, perThread] {
            for (int i = 0; i < perThread; ++i)
                qDebug().noquote() << QStringLiteral("thread%1-line%2-").arg(t).arg(i) +
                                          QString(40, QLatin1Char('x'));
        });
    }
    for (std::thread& w : workers)
        w.join();
    DiagnosticOutput::install(DiagnosticOutput::Mode::Quiet, stderr);
    qInstallMessageHandler(previous);

    std::rewind(file);
    QByteArray bytes;
    char buffer[8192];
    size_t n = 0;
    // Reads 8 KiB at a time until fread returns 0, since 1200 lines of about 70 bytes span many
    // buffers.
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, int(n));
    std::fclose(file);
    const QList<QByteArray> lines = bytes.split('\n');
    int good = 0;
    const QRegularExpression shape(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} D thread\\d-line\\d+-x{40}$"));
    for (const QByteArray& line : lines)
        good += shape.match(QString::fromLatin1(line)).hasMatch() ? 1 : 0;
    QCOMPARE(good, threads * perThread);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
