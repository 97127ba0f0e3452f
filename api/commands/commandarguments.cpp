#include "commandarguments.h"

#include "api/htwscommand.h"

bool CommandArguments::required(const HTWSCommand& command, const QString& name,
                                const QMap<QString, QString>& args, QJsonObject& result, QString& value)
{
    const auto it = args.constFind(name);
    if (it == args.constEnd()) {
        result[QStringLiteral("error")] = missingText(command.name(), name);
        return false;
    }
    value = it.value();
    return true;
}

QString CommandArguments::missingText(const QString& commandName, const QString& argumentName)
{
    // The example ends with the JSON object, without closing the quote or the parenthesis it
    // opened: clients compare the whole text, so it stays as it has always been.
    return QStringLiteral("Please specify '") + argumentName + QStringLiteral("' as an argument") +
           QStringLiteral(" (e.g. '") + commandName + QLatin1Char('?') + argumentName +
           QStringLiteral("=XXX") + QStringLiteral(" or {\"command\": \"") + commandName +
           QStringLiteral("\", \"") + argumentName + QStringLiteral("\": \"XXX\"}");
}
