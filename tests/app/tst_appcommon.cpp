// The application object's rules that do not need a running model: which file a start opens,
// when a display counts as present, and the copy of the web interface into its folder.
#include "app/talvimarkappcommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestAppCommon : public QObject
{
    Q_OBJECT

private slots:
    void fileToOpen_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("arguments"); // "@" stands for an existing file
        QTest::addColumn<QString>("expected");      // "@" likewise
        const QString program = QStringLiteral("talvimarkpro");
        // An option given explicitly is returned as it stands; it overrides an existing file among
        // the arguments.
        QTest::newRow("option wins") << "/x/given.edf" << QStringList{program, "@"} << "/x/given.edf";
        QTest::newRow("last argument, existing file") << "" << QStringList{program, "@"} << "@";
        QTest::newRow("after other options") << "" << QStringList{program, "--demo", "@"} << "@";
        // A last argument naming no existing file yields an empty string rather than that path.
        QTest::newRow("missing file ignored") << "" << QStringList{program, "/no/such/file.edf"} << "";
        // The first argument is taken as the program itself, so an existing file in that position
        // is not opened.
        QTest::newRow("program alone") << "" << QStringList{"@"} << "";
        // "#" is replaced by the temporary folder's own path: an existing directory must not count
        // as a file to open.
        QTest::newRow("folder is not a file") << "" << QStringList{program, "#"} << "";
        QTest::newRow("no arguments") << "" << QStringList{} << "";
    }

    void fileToOpen()
    {
        QFETCH(QString, option);
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The file name contains a space, so the path must survive being passed through unsplit.
        const QString file = dir.filePath(QStringLiteral("record 1.edf"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        for (QString& a : arguments) {
            if (a == QLatin1String("@"))
                a = file;
            else if (a == QLatin1String("#"))
                a = dir.path();
        }
        if (expected == QLatin1String("@"))
            expected = QFileInfo(file).absoluteFilePath();
        QCOMPARE(TalvimarkAppCommon::fileToOpen(option, arguments), expected);
    }

    void display_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none") << ""
                              << "" << false;
        QTest::newRow("X11") << ":0"
                             << "" << true;
        QTest::newRow("Wayland") << ""
                                 << "wayland-0" << true;
        QTest::newRow("both") << ":1"
                              << "wayland-1" << true;
    }

    void display()
    {
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(bool, expected);
        // A default-constructed environment is empty, so the machine's own DISPLAY or
        // WAYLAND_DISPLAY cannot affect a row.
        QProcessEnvironment env;
        // An empty column means the variable is left out entirely, not set to an empty value.
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        if (!wayland.isEmpty())
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
        QCOMPARE(TalvimarkAppCommon::hasDisplay(env), expected);
    }

    // The interface kept in the resources lands in the web folder, complete, and the previous
    // content of a file is replaced as a whole.
    void webInterfaceCopied()
    {
        TalvimarkAppCommon common; // registers the resources
        QTemporaryDir dir;
        const QString web = dir.filePath(QStringLiteral("data/http"));
        QDir().mkpath(web);
        QFile old(web + QStringLiteral("/index.html"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x')); // longer than the new file: no tail may survive
        old.close();

        QString error;
        // The returned count is the number of files written, or -1 on failure with a message
        // placed in error.
        const int written =
            TalvimarkAppCommon::copyResourceTree(QStringLiteral(":/TalvimarkPro/http"), web, &error);
        QVERIFY2(written >= 1, qPrintable(error));
        QFile index(web + QStringLiteral("/index.html"));
        QVERIFY(index.open(QIODevice::ReadOnly));
        const QByteArray html = index.readAll();
        QFile resource(QStringLiteral(":/TalvimarkPro/http/index.html"));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QCOMPARE(html, resource.readAll());
        // The copied page refers to the "/api" path, which shows the real interface page arrived
        // and not some other file.
        QVERIFY(html.contains("href=\"/api\""));
        // No run of the old 'x' bytes may remain, so the existing file was truncated before being
        // written.
        QVERIFY(!html.contains("xxxx"));
        // Nothing beside the folder.
        QCOMPARE(
            QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{QStringLiteral("http")});
    }

    void missingResourceReported()
    {
        QTemporaryDir dir;
        QString error;
        // A resource path that does not exist must give -1 and a non-empty message, not a count of
        // zero files.
        QCOMPARE(TalvimarkAppCommon::copyResourceTree(QStringLiteral(":/no/such/tree"), dir.path(), &error),
                 -1);
        QVERIFY(!error.isEmpty());
    }

    // The six faces the interface asks for are compiled in.
    void fontsCompiledIn_data()
    {
        QTest::addColumn<QString>("face");
        // Each row is named after its face, so a failing face is named in the test output.
        for (const char* face : {"Regular", "Italic", "Light", "LightItalic", "Bold", "BoldItalic"})
            QTest::newRow(face) << QString::fromLatin1(face);
    }

    void fontsCompiledIn()
    {
        QFETCH(QString, face);
        // Constructing the application object makes the compiled-in fonts available under
        // ":/Fonts".
        TalvimarkAppCommon common;
        QFile font(QStringLiteral(":/Fonts/RobotoCondensed-%1.ttf").arg(face));
        QVERIFY(font.open(QIODevice::ReadOnly));
        const QByteArray head = font.read(4);
        QCOMPARE(head, QByteArray("\x00\x01\x00\x00", 4)); // a TrueType font
        // The embedded font must be the same size as the copy installed on the machine, so the
        // test needs that system file to be present.
        QFile system(
            QStringLiteral("/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-%1.ttf").arg(face));
        QVERIFY(system.open(QIODevice::ReadOnly));
        QCOMPARE(font.size(), system.size());
    }
};

QTEST_GUILESS_MAIN(TestAppCommon)
#include "tst_appcommon.moc"
