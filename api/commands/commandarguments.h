#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

class HTWSCommand;

// Argument rules shared by the commands that need one required argument.
class CommandArguments
{
public:
    // The value of the exact argument name; when it is absent, "error" shows the caller how to
    // pass it over HTTP and WebSocket (the text clients have always matched on) and false.
    static bool required(const HTWSCommand& command, const QString& name, const QMap<QString, QString>& args,
                         QJsonObject& result, QString& value);
    static QString missingText(const QString& commandName, const QString& argumentName);
};
