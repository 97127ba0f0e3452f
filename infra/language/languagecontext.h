#pragma once

#include <QString>
#include <QStringList>

// The interface language of the process: which one is current and the translators that serve it.
// The language is chosen once at start-up (a change takes effect at the next start) but may be read
// from any thread (the command server reports it), so the current code is kept under a lock.
class LanguageContext
{
public:
    // The languages this build carries translations for, as "ll_CC" codes.
    static QStringList knownLanguages();
    static bool isKnown(const QString& code);

    // "en_US" until setLanguage() has run.
    static QString currentLanguage();
    // Makes code current (an unknown code falls back to "en_US") and, when an application object
    // exists, installs the translations of code for this program and Qt itself (replacing any
    // installed before). Returns false when no translation file for code was found.
    static bool setLanguage(const QString& code);

    // The language to start with: the system's (QLocale::system().name(), or "en_US" when it is not
    // known), unless the settings file at path names one between "<Language>" and the next "</"
    // that is five characters long, contains "_" and is known.
    static QString startupLanguage(const QString& settingsFilePath);
    static QString startupLanguage(const QString& settingsFilePath, const QString& systemLanguage);

    // Where the translation of code is looked for (a Qt resource).
    static QString translationResource(const QString& code);
};
