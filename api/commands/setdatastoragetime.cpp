/*
 * Parses "value" as whole seconds and checks that it lies in 1 to 3600. It then applies the value
 * to every engine the model holds. The answer carries no values, only success or an error.
 */
#include "setdatastoragetime.h"

#include "commandarguments.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

SetDataStorageTime::SetDataStorageTime(TalvimarkModelAccess* model, QObject* parent,
                                       HTWSCommandCategory* category)
    : DataServerCommand(parent, category, model), m_model(model)
{
}

bool SetDataStorageTime::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>& args)
{
    QString text;
    if (!CommandArguments::required(*this, QStringLiteral("value"), args, result, text))
        return false;
    bool ok = false;
    // Text such as "10.5" or "abc" leaves ok false and is rejected. "0" parses but fails the lower
    // bound, and "3600" is accepted.
    const int seconds = text.toInt(&ok);
    if (!ok || seconds < 1 || seconds > 3600) {
        result[QStringLiteral("error")] = QStringLiteral("Provide a number between 1 and 3600 seconds");
        return false;
    }
    // The engines resize their buffers under their own lock, from any thread.
    for (int i = 0; i < m_model->engineCount(); ++i) {
        // An index without an engine is skipped, so the command still succeeds when no engine
        // exists.
        if (DeredoCore* core = m_model->engine(i))
            core->setStorageTimeSeconds(seconds);
    }
    return true;
}

QString SetDataStorageTime::getDescription() const
{
    return tr("Sets storage time (seconds) for data (including the data for 'DataGrabMode')");
}

QMap<QString, QString> SetDataStorageTime::getArgumentDescriptions() const
{
    return createArgs({
        {QStringLiteral("value"), tr("1-3600 seconds")},
    });
}
