/*
 * Answers the version command with the application version, the model's API port and the current
 * interface language.
 */
#include "version.h"

#include "api/talvimarkmodelaccess.h"
#include "infra/language/languagecontext.h"

#include <QCoreApplication>

Version::Version(TalvimarkModelAccess* model, QObject* parent) : ControlCommand(model, parent) {}

// Ignores both the referrer and the arguments, and always succeeds.
bool Version::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    // Set once by the entry point before the server starts, read-only afterwards.
    result[QStringLiteral("version")] = QCoreApplication::applicationVersion();
    result[QStringLiteral("port")] = model()->apiPort();
    result[QStringLiteral("locale")] = LanguageContext::currentLanguage();
    return true;
}

QString Version::getDescription() const
{
    return tr("Returns version of TalvimarkPro software");
}

QMap<QString, QString> Version::getReturnsDescriptions() const
{
    return createArgs({{QStringLiteral("version"), tr("Application version")}});
}
