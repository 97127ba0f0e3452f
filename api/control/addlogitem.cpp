/*
 * Passes a log line to the engine. The text, the optional type and the request time are copied
 * into a lambda that ThreadCall runs on the engine's thread. The engine's own boolean is the
 * answer, and a timeout becomes an error.
 */
#include "addlogitem.h"

#include "threadcall.h"

#include "core/deredocore.h"

#include <QDateTime>

AddLogItem::AddLogItem(TalvimarkModelAccess* model, QObject* parent)
    : ControlNodeCommand(model, RequiresStartedDevice, parent)
{
}

bool AddLogItem::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                    QMap<QString, QString>& args)
{
    const auto text = args.constFind(QStringLiteral("text"));
    if (text == args.constEnd()) {
        result[QStringLiteral("error")] = QStringLiteral("Provide 'text' parameter");
        return false;
    }
    const QString value = text.value();
    // A missing "type" becomes an empty string, not an error.
    const QString type = args.value(QStringLiteral("type"));
    const QDateTime time = QDateTime::currentDateTime(); // when it was asked, not when it ran
    // An empty result means the engine did not run the call in time; that case is told apart from
    // the engine answering false.
    const auto logged = ThreadCall::run<bool>(
        core, [core, value, type, time] { return core->addLogItem(value, type, time); });
    if (!logged) {
        setEngineTimeoutError(result);
        return false;
    }
    return *logged;
}

QString AddLogItem::getDescription() const
{
    return tr("Log the text");
}

QMap<QString, QString> AddLogItem::getArgumentDescriptions() const
{
    return createArgs({{QStringLiteral("text"), tr("Message to log")},
                       {QStringLiteral("type"), tr("[Optional] Type of message")}});
}
