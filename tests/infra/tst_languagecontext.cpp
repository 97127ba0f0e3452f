/*
 * Checks how LanguageContext picks the start-up language from a settings file path and a system
 * locale code, and how setting the current language treats unknown codes. The data-driven rows
 * write the given text into a temporary Settings.xml, or write no file at all, and compare what
 * startupLanguage returns. A second test writes the file through TalvimarkSettings so the store
 * and the start-up reader must agree on the format. The last test drives the shared current
 * language through setLanguage and currentLanguage.
 */
#include "infra/language/languagecontext.h"
#include "infra/settings/talvimarksettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The start-up language: the system's unless the settings file names a known one.
class TestLanguageContext : public QObject
{
    Q_OBJECT
private slots:
    void startupLanguage_data()
    {
        // Each row supplies the file text, the system code passed in, and the code startupLanguage
        // must return.
        QTest::addColumn<QString>("fileText"); // empty: no settings file
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no file, known system") << ""
                                               << "ru_RU"
                                               << "ru_RU";
        // Without a file, an unsupported system code such as de_DE ends at en_US rather than
        // passing through.
        QTest::newRow("no file, unknown system") << ""
                                                 << "de_DE"
                                                 << "en_US";
        QTest::newRow("file names ru_RU") << "<Settings><Language>ru_RU</Language></Settings>"
                                          << "en_US"
                                          << "ru_RU";
        // No root element is needed for the tag to be found, but the unknown de_DE in it is not
        // used, so the system's ru_RU wins.
        QTest::newRow("unknown code") << "<Language>de_DE</Language>"
                                      << "ru_RU"
                                      << "ru_RU";
        QTest::newRow("no underscore") << "<Language>enxUS</Language>"
                                       << "ru_RU"
                                       << "ru_RU";
        // A bare number inside the tag is not taken as a language, so the system code is returned.
        QTest::newRow("number, not a code") << "<Language>1</Language>"
                                            << "en_US"
                                            << "en_US";
        // Without a closing tag no value is read and the system code stands.
        QTest::newRow("unterminated") << "<Language>ru_RU"
                                      << "en_US"
                                      << "en_US";
        // The expected ru_RU shows the tag's value is found even though the rest of the markup is
        // broken.
        QTest::newRow("corrupt XML still read as text") << "<<<Language>ru_RU</broken"
                                                        << "en_US"
                                                        << "ru_RU";
    }
    void startupLanguage()
    {
        QFETCH(QString, fileText);
        QFETCH(QString, system);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Settings.xml"));
        // For the empty rows nothing is created, so the path names a file that does not exist.
        if (!fileText.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fileText.toUtf8());
        }
        QCOMPARE(LanguageContext::startupLanguage(path, system), expected);
    }

    // The store writes the language by its key, which is what the start-up reads back.
    void readsWhatTheStoreWrites()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Settings.xml"));
        {
            // The inner scope ends the settings object's life before the file is read back.
            TalvimarkSettings settings(path);
            settings.setLanguage(BaseTalvimarkSettings::ru_RU);
            settings.save();
        }
        // The system code is en_US, so a ru_RU result can only come from the written file.
        QCOMPARE(LanguageContext::startupLanguage(path, QStringLiteral("en_US")), QStringLiteral("ru_RU"));
    }

    void unknownCodeFallsBackToEnglish()
    {
        // The language is process-wide state; the test ends on ru_RU, which later tests in the
        // same run will see.
        LanguageContext::setLanguage(QStringLiteral("xx_XX"));
        QCOMPARE(LanguageContext::currentLanguage(), QStringLiteral("en_US"));
        LanguageContext::setLanguage(QStringLiteral("ru_RU"));
        QCOMPARE(LanguageContext::currentLanguage(), QStringLiteral("ru_RU"));
    }
};

QTEST_GUILESS_MAIN(TestLanguageContext)
#include "tst_languagecontext.moc"
