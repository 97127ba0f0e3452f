/*
 * Returns one setting's value by "key" from the settings object that SettingsAccess::target picks
 * using "type". The value is converted to JSON, and the setting's text form is used when the
 * conversion gives nothing.
 */
#include "getsettings.h"

#include "settingsaccess.h"

#include "infra/settings/ntsettings.h"

#include <QJsonValue>

GetSettings::GetSettings(TalvimarkModelAccess* model, QObject* parent) : ControlCommand(model, parent) {}

bool GetSettings::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>& args)
{
    const QString key = args.value(QStringLiteral("key"));
    if (key.isEmpty()) {
        result[QStringLiteral("error")] = QStringLiteral("Provide 'key'");
        return false;
    }
    NTSettings* settings = SettingsAccess::target(model(), args.value(QStringLiteral("type")));
    // A missing target, an absent key and a private key all give the same "Unknown setting"
    // answer, so a private key cannot be told apart from a missing one.
    if (!settings || !settings->containsProperty(key) || SettingsAccess::isPrivate(key)) {
        result[QStringLiteral("error")] = QStringLiteral("Unknown setting '%1'").arg(key);
        return false;
    }
    const QVariant value = settings->getValue(key);
    QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isNull() || json.isUndefined()) // enumerations and other types JSON does not know
        json = settings->getTextValue(key);
    result[QStringLiteral("value")] = json;
    return true;
}

QString GetSettings::getDescription() const
{
    return tr("Returns settings for a key");
}

QMap<QString, QString> GetSettings::getArgumentDescriptions() const
{
    return createArgs({{QStringLiteral("key"), tr("Key for the value")}});
}

QMap<QString, QString> GetSettings::getReturnsDescriptions() const
{
    return createArgs({{QStringLiteral("value"), tr("Requested value")}});
}
