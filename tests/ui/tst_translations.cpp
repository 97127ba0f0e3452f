// The interface translations: the compiled resources load through LanguageContext and turn known
// texts (found by lupdate, or looked up at run time) into their Russian or English form, the
// committed files read entirely in their language, and the glossary script fills entries by
// source text whatever their context and lists the rest.
#include "core/recognition/portal.h"
#include "infra/language/languagecontext.h"
#include "infra/settings/virtualdevicessettings.h"
#include "ui/mentalstate/mentalstatepanel.h"
#include "ui/panels/generatorpanel.h"
#include "ui/settings/propertylistcontrol.h"

#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <algorithm>

namespace {

// Compile-time path to the source tree, so the committed .ts files, the glossary and the script
// are read where they are kept, not from the build directory.
const QString SourceDir = QStringLiteral(TALVIMARK_SOURCE_DIR);

// One message of a .ts file, flattened together with the name of the context it belongs to.
struct Entry
{
    QString context;
    QString source;
    QString translation;
    // True when the translation element carries no type attribute; the fill test writes
    // type="unfinished" for entries still to do.
    bool finished = false;
};

// Returns an empty list if the file cannot be opened or parsed. Otherwise it returns every message
// of every context in file order, so two contexts holding the same source give two entries.
QVector<Entry> readTs(const QString& path)
{
    QVector<Entry> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    QDomDocument doc;
    if (!doc.setContent(&file))
        return out;
    const QDomNodeList contexts = doc.elementsByTagName(QStringLiteral("context"));
    for (int i = 0; i < contexts.size(); ++i) {
        const QDomElement c = contexts.at(i).toElement();
        const QString name = c.firstChildElement(QStringLiteral("name")).text();
        for (QDomElement m = c.firstChildElement(QStringLiteral("message")); !m.isNull();
             m = m.nextSiblingElement(QStringLiteral("message"))) {
            const QDomElement t = m.firstChildElement(QStringLiteral("translation"));
            Entry e;
            e.context = name;
            e.source = m.firstChildElement(QStringLiteral("source")).text();
            e.translation = t.text();
            // Any type value counts as unfinished, not only "unfinished".
            e.finished = !t.hasAttribute(QStringLiteral("type"));
            out << e;
        }
    }
    return out;
}

// Source text -> (English, Russian), read independently of the script.
QHash<QString, QPair<QString, QString>> readGlossary(const QString& path)
{
    // Blank lines and lines starting with # are skipped. Fields are tab-separated, and a literal
    // backslash-n in any field becomes a line break, so One\nTwo in the file matches a two-line
    // source.
    QHash<QString, QPair<QString, QString>> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList f = line.split(QLatin1Char('\t'));
        for (QString& s : f)
            s.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        // Lines with fewer than three fields are dropped, and extra fields such as a context
        // column are ignored. A repeated source replaces the earlier pair, because QHash::insert
        // overwrites.
        if (f.size() >= 3)
            out.insert(f[0], {f[1], f[2]});
    }
    return out;
}

// Any character in the Unicode Cyrillic block; used to spot Russian left in the English file.
const QRegularExpression Cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function and each data row, so a ru_RU row does not leave the next one
    // in Russian.
    void cleanup() { LanguageContext::setLanguage(QStringLiteral("en_US")); }

    // Rows cover texts lupdate finds in code, keys such as GeneratorAmplitude that are looked up
    // at run time, a numbered category key whose English form drops the number, and Russian
    // sources that stay Russian in ru_RU but turn English in en_US.
    void translatesKnownTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ru: instance check") << "ru_RU"
                                            << "Generic"
                                            << "Cannot start because"
                                            << "Невозможно запустить, потому что";
        QTest::newRow("ru: panel button") << "ru_RU"
                                          << "MentalStatePanel"
                                          << "Record"
                                          << "Записать";
        QTest::newRow("ru: looked up at run time") << "ru_RU"
                                                   << "Generic"
                                                   << "GeneratorAmplitude"
                                                   << "Амплитуда";
        QTest::newRow("ru: enumeration key") << "ru_RU"
                                             << "GeneratorType"
                                             << "Sine"
                                             << "Синус";
        QTest::newRow("ru: unit") << "ru_RU"
                                  << "Generic"
                                  << "uV"
                                  << "мкВ";
        QTest::newRow("ru: Russian source stays") << "ru_RU"
                                                  << "main"
                                                  << "Полный путь до файла"
                                                  << "Полный путь до файла";
        QTest::newRow("en: Russian source") << "en_US"
                                            << "main"
                                            << "Полный путь до файла"
                                            << "Full path to the file";
        QTest::newRow("en: category") << "en_US"
                                      << "Generic"
                                      << "1.Common"
                                      << "Common";
        QTest::newRow("en: English source stays") << "en_US"
                                                  << "MentalStatePanel"
                                                  << "Record"
                                                  << "Record";
    }
    void translatesKnownTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        // setLanguage must report success and currentLanguage must then agree, before any text is
        // looked up.
        QVERIFY(LanguageContext::setLanguage(language));
        QCOMPARE(LanguageContext::currentLanguage(), language);
        // Context and source go through UTF-8 because the Russian sources are not Latin-1.
        QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData()),
                 expected);
    }

    // The panels built after the language is set read Russian, including the portal's messages
    // (whose details stay as they are) and the settings captions of the generated editor.
    void panelsReadRussian()
    {
        // Set before any widget is built, because the panel and the generator editor read their
        // texts while being constructed.
        QVERIFY(LanguageContext::setLanguage(QStringLiteral("ru_RU")));
        QTemporaryDir dir;
        Portal portal;
        portal.setFolder(dir.path());
        // Two states make the panel build two rows on its first refresh, so recordButton(1)
        // exists.
        portal.setMaxStates(2);
        MentalStatePanel panel(&portal);
        QCOMPARE(panel.recordButton(1)->text(), QStringLiteral("Записать"));
        QCOMPARE(panel.liveStateLabel()->text(), QStringLiteral("Распознавание выключено"));
        // Only the known lead is translated; the value after it, 9.5 s, passes through unchanged.
        QCOMPARE(MentalStatePanel::translatedMessage("Duration should be at least 10 seconds: 9.5 s"),
                 QStringLiteral("Длительность должна быть не меньше 10 секунд: 9.5 s"));
        QCOMPARE(MentalStatePanel::translatedStage("Validation"), QStringLiteral("Проверка"));

        VirtualDevicesSettings settings;
        GeneratorPanel generator(&settings);
        // The editor's header for the GeneratorAmplitude property must be a QLabel showing the
        // run-time translation of that key.
        QWidget* header = generator.list()->getWidgetInfo("GeneratorAmplitude").header;
        auto* label = qobject_cast<QLabel*>(header);
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Амплитуда"));
    }

    // No Cyrillic left in the English interface; every text the glossary knows is finished in
    // both files with the glossary's form.
    void committedFilesReadInTheirLanguage()
    {
        const auto glossary = readGlossary(SourceDir + "/translations/glossary.tsv");
        // More than a hundred entries shows the glossary was really read; an empty hash would let
        // the glossary checks below pass without testing anything.
        QVERIFY(glossary.size() > 100);
        const QVector<Entry> en = readTs(SourceDir + "/translations/talvimark_en_US.ts");
        const QVector<Entry> ru = readTs(SourceDir + "/translations/talvimark_ru_RU.ts");
        QVERIFY(!en.isEmpty());
        // Both files must list the same number of messages.
        QCOMPARE(en.size(), ru.size());
        for (const Entry& e : en) {
            // An unfinished entry shows its source, so a Russian source still untranslated in the
            // English file fails the Cyrillic check.
            const QString shown = e.finished ? e.translation : e.source;
            QVERIFY2(!shown.contains(Cyrillic), qPrintable(e.context + ": " + e.source));
            // The glossary is keyed by source alone, so its form must hold in every context where
            // that source appears.
            if (glossary.contains(e.source)) {
                QVERIFY2(e.finished, qPrintable(e.source));
                QCOMPARE(e.translation, glossary.value(e.source).first);
            }
        }
        for (const Entry& e : ru) {
            if (glossary.contains(e.source)) {
                QVERIFY2(e.finished, qPrintable(e.source));
                QCOMPARE(e.translation, glossary.value(e.source).second);
            }
        }
    }

    // The fill step on a small pair of files: glossary hits in any context, the own-language
    // rule, run-time rows added to their context, and the rest listed as missing.
    void scriptFillsFromGlossary_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("english"); // empty: unfinished
        QTest::addColumn<QString>("russian");
        // Each row names one message of the files written below, with its expected English and
        // Russian forms. Known texts take the glossary's form in both A and B. A source in the
        // file's own language is kept as its translation. A source in the other language with no
        // glossary entry is left unfinished.
        QTest::newRow("known, first context") << "A"
                                              << "Record"
                                              << "Record"
                                              << "Записать";
        QTest::newRow("known, other context") << "B"
                                              << "Record"
                                              << "Record"
                                              << "Записать";
        QTest::newRow("known Russian source") << "B"
                                              << "Внимание!"
                                              << "Attention!"
                                              << "Внимание!";
        QTest::newRow("unknown English source") << "A"
                                                << "Brand new"
                                                << "Brand new"
                                                << "";
        QTest::newRow("unknown Russian source") << "A"
                                                << "Новый текст"
                                                << ""
                                                << "Новый текст";
        QTest::newRow("run-time row added") << "Generic"
                                            << "GeneratorAmplitude"
                                            << "Amplitude"
                                            << "Амплитуда";
        QTest::newRow("line break") << "A"
                                    << "One\nTwo"
                                    << "One\nTwo"
                                    << "Раз\nДва";
    }
    void scriptFillsFromGlossary()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, english);
        QFETCH(QString, russian);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // One template serves both languages: %1 becomes the language attribute, and the One/Two
        // source holds a real line break.
        const QString ts = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" "
            "language=\"%1\">\n"
            "<context><name>A</name>\n"
            "<message><source>Record</source><translation type=\"unfinished\"></translation></message>\n"
            "<message><source>Brand new</source><translation type=\"unfinished\"></translation></message>\n"
            "<message><source>Новый текст</source><translation type=\"unfinished\"></translation></message>\n"
            "<message><source>One\nTwo</source><translation type=\"unfinished\"></translation></message>\n"
            "</context>\n<context><name>B</name>\n"
            "<message><source>Record</source><translation type=\"unfinished\"></translation></message>\n"
            "<message><source>Внимание!</source><translation type=\"unfinished\"></translation></message>\n"
            "</context>\n</TS>\n");
        for (const char* lang : {"en_US", "ru_RU"}) {
            QFile f(dir.filePath(QStringLiteral("t_%1.ts").arg(lang)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ts.arg(lang).toUtf8());
        }
        QFile g(dir.filePath("glossary.tsv"));
        QVERIFY(g.open(QIODevice::WriteOnly));
        // A comment line, plain entries, an escaped line break, and a fourth column naming the
        // Generic context for a key that is in neither file.
        g.write("# comment\n"
                "Record\tRecord\tЗаписать\n"
                "Внимание!\tAttention!\tВнимание!\n"
                "One\\nTwo\tOne\\nTwo\tРаз\\nДва\n"
                "GeneratorAmplitude\tAmplitude\tАмплитуда\tGeneric\n");
        g.close();

        QProcess script;
        // --no-lupdate runs only the fill step, on the given files and with the temporary glossary
        // instead of the committed one.
        script.start(QStringLiteral("bash"),
                     {SourceDir + "/scripts/update-translations.sh", "--no-lupdate", "--glossary",
                      dir.filePath("glossary.tsv"), dir.filePath("t_en_US.ts"), dir.filePath("t_ru_RU.ts")});
        // Sixty-second limit; if the exit code is not zero, the script's standard error is added
        // to its output in the failure message.
        QVERIFY(script.waitForFinished(60000));
        const QString out = QString::fromUtf8(script.readAllStandardOutput());
        QVERIFY2(script.exitCode() == 0, qPrintable(out + script.readAllStandardError()));

        for (const auto& [lang, expected] :
             {std::pair<QString, QString>{"en_US", english}, {"ru_RU", russian}}) {
            // Reread after the script has rewritten the file in place.
            const QVector<Entry> entries = readTs(dir.filePath(QStringLiteral("t_%1.ts").arg(lang)));
            const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
                return e.context == context && e.source == source;
            });
            QVERIFY2(it != entries.end(), qPrintable(lang));
            // An empty expectation means the entry must stay unfinished and be reported in the
            // script's output in the line built below.
            QCOMPARE(it->finished, !expected.isEmpty());
            if (!expected.isEmpty())
                QCOMPARE(it->translation, expected);
            const QString line = QStringLiteral("missing in t_%1.ts: [%2] %3").arg(lang, context, source);
            QCOMPARE(out.contains(line), expected.isEmpty());
        }
        // Each file misses exactly one text: the English file misses the Russian source Новый
        // текст, and the Russian file misses the English Brand new.
        QVERIFY(out.contains("t_en_US.ts: 1 text(s) missing"));
        QVERIFY(out.contains("t_ru_RU.ts: 1 text(s) missing"));

        // --strict fails while texts are missing.
        QProcess strict;
        // Only the English file, which still misses one text, so --strict must exit with status 1.
        strict.start(QStringLiteral("bash"),
                     {SourceDir + "/scripts/update-translations.sh", "--no-lupdate", "--strict", "--glossary",
                      dir.filePath("glossary.tsv"), dir.filePath("t_en_US.ts")});
        QVERIFY(strict.waitForFinished(60000));
        QCOMPARE(strict.exitCode(), 1);
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
