#pragma once

#include <QString>

// Where a command request came from; handlers answer a download differently over HTTP.
enum Referrer {
    ReferrerHttp = 0,      // the HTTP path named the command
    ReferrerWebSocket = 1, // a WebSocket text message, or HTWSServer::processManualMessage
};

// One line of a command's argument or return table in Help and the API reference.
struct ArgumentInfo
{
    QString name;
    QString description;
};
