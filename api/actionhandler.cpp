/*
 * Default handler: action declines every request by returning false, leaving the result untouched.
 */
#include "actionhandler.h"

ActionHandler::ActionHandler(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

bool ActionHandler::action(QMap<QString, QString>&, QByteArray&, QJsonObject&)
{
    return false;
}
