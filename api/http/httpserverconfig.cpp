/*
 * Loads HttpServerConfig from QSettings. Each numeric key goes through readNumber(), which keeps
 * the field's default when the key is absent and warns and keeps it when the value is not an
 * integer or is below that field's minimum. The port is read through an int so that out-of-range
 * values can be detected.
 */
#include "httpserverconfig.h"

#include <QSettings>

namespace {

template <typename T> void readNumber(const QSettings& settings, const char* key, T& field, T minimum)
{
    const QVariant value = settings.value(QLatin1String(key));
    if (!value.isValid())
        return;
    bool ok = false;
    // The value is read as text, so a string such as " 8080 " from an INI file still parses.
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (ok && number >= qlonglong(minimum))
        field = T(number);
    else
        qWarning("HttpServerConfig: ignoring invalid value of \"%s\"", key);
}

} // namespace

HttpServerConfig HttpServerConfig::fromSettings(const QSettings& settings)
{
    HttpServerConfig c;
    // An absent host key gives an empty string.
    c.host = settings.value(QStringLiteral("host")).toString();
    int port = c.port;
    // For example, "70000" passes readNumber() because it is at least 0. The check below then
    // warns and the port becomes 0.
    readNumber(settings, "port", port, 0);
    if (port > 65535)
        qWarning("HttpServerConfig: ignoring invalid value of \"port\"");
    c.port = port <= 65535 ? quint16(port) : 0;
    readNumber(settings, "minThreads", c.minThreads, 0);
    readNumber(settings, "maxThreads", c.maxThreads, 1);
    readNumber(settings, "cleanupInterval", c.cleanupInterval, 10);
    readNumber(settings, "readTimeout", c.readTimeout, 1);
    readNumber(settings, "bodyTimeout", c.bodyTimeout, 1);
    readNumber(settings, "bodyMinRate", c.bodyMinRate, 1);
    readNumber(settings, "writeTimeout", c.writeTimeout, 1);
    readNumber(settings, "writeMinRate", c.writeMinRate, 1);
    readNumber(settings, "maxRequestSize", c.maxRequestSize, qint64(0));
    readNumber(settings, "maxMultiPartSize", c.maxMultiPartSize, qint64(0));
    readNumber(settings, "maxRequestLine", c.maxRequestLine, 16);
    readNumber(settings, "maxHeaderLines", c.maxHeaderLines, 1);
    readNumber(settings, "maxHeaderSize", c.maxHeaderSize, 64);
    return c;
}
