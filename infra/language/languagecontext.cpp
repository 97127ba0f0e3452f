/*
 * Keeps the process's interface language in one lazily built State, guarded by its mutex, and
 * loads the matching translators. startupLanguage picks a code from the system locale or from a
 * settings file by plain text search. setLanguage then stores that code and, once an application
 * object exists, swaps the program's and Qt's translators. Every code passes through isKnown, so
 * only a listed code or "en_US" is ever stored.
 */
#include "infra/language/languagecontext.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <mutex>

namespace {

// Shared by every static member; the mutex covers the current code and both translator pointers.
struct State
{
    std::mutex mutex;
    QString current = QStringLiteral("en_US");
    // Owned here; removed from the application before they are replaced.
    std::unique_ptr<QTranslator> app;
    std::unique_ptr<QTranslator> qt;
};

State& state()
{
    // A function-local static, so it is built on first use whatever the order of static
    // initialisation.
    static State s;
    return s;
}

} // namespace

QStringList LanguageContext::knownLanguages()
{
    return {QStringLiteral("en_US"), QStringLiteral("ru_RU")};
}

bool LanguageContext::isKnown(const QString& code)
{
    return knownLanguages().contains(code);
}

QString LanguageContext::currentLanguage()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().current;
}

QString LanguageContext::translationResource(const QString& code)
{
    return QStringLiteral(":/translations/talvimark_%1.qm").arg(code);
}

bool LanguageContext::setLanguage(const QString& code)
{
    const QString chosen = isKnown(code) ? code : QStringLiteral("en_US");
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.current = chosen;
    // Without an application there is nothing to install into; the code is still stored, and the
    // result only tells whether the resource file exists.
    if (!QCoreApplication::instance())
        return QFile::exists(translationResource(chosen));

    // Old translators are removed before the reassignments below destroy them, so the application
    // never keeps a pointer to a deleted translator.
    if (s.app)
        QCoreApplication::removeTranslator(s.app.get());
    if (s.qt)
        QCoreApplication::removeTranslator(s.qt.get());
    s.app = std::make_unique<QTranslator>();
    s.qt = std::make_unique<QTranslator>();
    // Only the program's own translation decides the result; a Qt translation that fails to load
    // is just not installed. Qt's file is found by language alone, e.g. ru_RU looks for qtbase_ru.
    const bool loaded = s.app->load(translationResource(chosen));
    if (loaded)
        QCoreApplication::installTranslator(s.app.get());
    // Qt's own texts (standard buttons and dialogs) from the system's Qt translations.
    if (s.qt->load(QStringLiteral("qtbase_") + chosen.left(2),
                   QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(s.qt.get());
    return loaded;
}

QString LanguageContext::startupLanguage(const QString& settingsFilePath)
{
    return startupLanguage(settingsFilePath, QLocale::system().name());
}

QString LanguageContext::startupLanguage(const QString& settingsFilePath, const QString& systemLanguage)
{
    // The fallback is set first, so every early return below still yields a known code.
    QString language = isKnown(systemLanguage) ? systemLanguage : QStringLiteral("en_US");
    QFile file(settingsFilePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return language;
    // Read as text, not parsed: a settings file the store would refuse still names the language.
    const QString text = QString::fromUtf8(file.read(4 * 1024 * 1024));
    const QString open = QStringLiteral("<Language>");
    const int start = text.indexOf(open);
    if (start < 0)
        return language;
    // Any closing tag ends the value, not only "</Language>". For "<Language>ru_RU</Language>" the
    // value is the five characters after the opening tag, ru_RU.
    const int end = text.indexOf(QStringLiteral("</"), start + open.size());
    if (end < 0)
        return language;
    const QString named = text.mid(start + open.size(), end - start - open.size());
    // The length and underscore checks come before the list lookup; " ru_RU" with a leading space
    // has six characters and is rejected.
    if (named.size() == 5 && named.contains(QLatin1Char('_')) && isKnown(named))
        language = named;
    return language;
}
