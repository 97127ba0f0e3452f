/*
 * Changes one setting from text after three checks. The key and a value must both be given, with a
 * non-empty key. The chosen store must hold the key and the key must not be private. setTextValue
 * must accept the text. Each failed check writes an error and returns false.
 */
#include "setsettings.h"

#include "settingsaccess.h"

#include "infra/settings/ntsettings.h"

SetSettings::SetSettings(TalvimarkModelAccess* model, QObject* parent) : ControlCommand(model, parent) {}

bool SetSettings::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>& args)
{
    const auto key = args.constFind(QStringLiteral("key"));
    const auto value = args.constFind(QStringLiteral("value"));
    // The value may be empty; only the key must be non-empty.
    if (key == args.constEnd() || value == args.constEnd() || key.value().isEmpty()) {
        result[QStringLiteral("error")] = QStringLiteral("Provide 'key' and 'value'");
        return false;
    }
    NTSettings* settings = SettingsAccess::target(model(), args.value(QStringLiteral("type")));
    // A private key gets the same message as an unknown one, so the answer does not show that it
    // exists.
    if (!settings || !settings->containsProperty(key.value()) || SettingsAccess::isPrivate(key.value())) {
        result[QStringLiteral("error")] = QStringLiteral("Unknown setting '%1'").arg(key.value());
        return false;
    }
    if (!settings->setTextValue(key.value(), value.value())) {
        result[QStringLiteral("error")] =
            QStringLiteral("Value '%1' does not fit setting '%2'").arg(value.value(), key.value());
        return false;
    }
    return true;
}

QString SetSettings::getDescription() const
{
    return tr("Sets the setting value by key");
}

QMap<QString, QString> SetSettings::getArgumentDescriptions() const
{
    return createArgs(
        {{QStringLiteral("key"), tr("Key for the value")}, {QStringLiteral("value"), tr("New value")}});
}
