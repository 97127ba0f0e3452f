#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class QSettings;

// The limits and time-outs of the HTTP stack, read once from the QSettings given to the listener
// so that the connection threads work on a plain copy and never touch the QSettings object.
// Times are milliseconds, sizes bytes.
struct HttpServerConfig
{
    QString host; // empty: loopback only (a network-wide bind is asked for with "any")
    quint16 port = 0;
    int minThreads = 1;
    int maxThreads = 100;
    int cleanupInterval = 1000;

    // A connection with no request in progress is closed after this long (keep-alive idle); a
    // request's head (request line and headers) must be complete this long after its first byte.
    int readTimeout = 10000;
    // A body must be complete within bodyTimeout plus one second for every bodyMinRate bytes
    // received; a slow drip of bytes therefore cannot hold a connection for ever.
    int bodyTimeout = 10000;
    int bodyMinRate = 16384;
    // An answer must leave within writeTimeout plus one second for every writeMinRate bytes.
    int writeTimeout = 10000;
    int writeMinRate = 16384;

    qint64 maxRequestSize = 50000000;
    qint64 maxMultiPartSize = 50000000;
    int maxRequestLine = 8192;
    int maxHeaderLines = 100;
    int maxHeaderSize = 65536;

    // Reads the keys named like the fields; absent or unreadable values keep the defaults above.
    static HttpServerConfig fromSettings(const QSettings& settings);
};
