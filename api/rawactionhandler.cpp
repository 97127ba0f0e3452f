/*
 * Keeps the handler's name; the default action returns false for every request.
 */
#include "rawactionhandler.h"

RawActionHandler::RawActionHandler(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

bool RawActionHandler::action(QMap<QString, QString>&, QByteArray&, HttpResponse&)
{
    return false;
}
