#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

// The arguments every grab and history command reads beside "node", parsed in one place so that
// an option added here reaches all of them alike. Today a grab takes no option of its own.
class GrabRequest
{
public:
    // False with "error" set when an argument is unusable.
    static bool read(const QMap<QString, QString>& args, QJsonObject& result, GrabRequest& request);
};
