#pragma once

#include "httpcookie.h"

#include <QByteArray>
#include <QList>
#include <QMap>

class QIODevice;

// The answer to one request, written to the connection's socket as the request handler produces
// it: the status line and headers go out with the first write; a first part that is not the last
// switches to chunked transfer unless the length is known or the connection closes afterwards.
//
// Header names and values lose CR, LF and NUL when they are written: a handler that copies a
// request value (a file name, say) into a header cannot split the answer.
class HttpResponse
{
public:
    explicit HttpResponse(QIODevice* socket);
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;

    void setHeader(const QByteArray& name, const QByteArray& value);
    void setHeader(const QByteArray& name, int value);
    QMap<QByteArray, QByteArray>& getHeaders() { return m_headers; }
    QByteArray getHeader(const QByteArray& name) const { return m_headers.value(name); }
    void setStatus(int code, const QByteArray& text = QByteArray());
    int getStatusCode() const { return m_statusCode; }
    void setCookie(const HttpCookie& cookie);

    // Sends data; the answer ends with the part written with lastPart set.
    void write(const QByteArray& data, bool lastPart = false);
    bool hasSentLastPart() const { return m_sentLastPart; }
    // Bytes of this answer handed to the socket so far, headers included.
    qint64 bytesWritten() const { return m_bytesWritten; }
    // No body at all (HEAD): headers are written as they stand, data parts are dropped.
    void setHeadOnly(bool headOnly) { m_headOnly = headOnly; }

private:
    QByteArray head() const;
    void writeHeaders();
    void writeToSocket(const QByteArray& data);

    QIODevice* m_socket;
    int m_statusCode = 200;
    QByteArray m_statusText = "OK";
    QMap<QByteArray, QByteArray> m_headers;
    QList<HttpCookie> m_cookies;
    bool m_sentHeaders = false;
    bool m_sentLastPart = false;
    bool m_chunkedMode = false;
    bool m_headOnly = false;
    qint64 m_bytesWritten = 0;
};
