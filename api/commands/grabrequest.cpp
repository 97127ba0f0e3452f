/*
 * Accepts every set of arguments: nothing is parsed and success is always returned.
 */
#include "grabrequest.h"

bool GrabRequest::read(const QMap<QString, QString>& args, QJsonObject& result, GrabRequest& request)
{
    Q_UNUSED(args)
    Q_UNUSED(result)
    Q_UNUSED(request)
    return true;
}
