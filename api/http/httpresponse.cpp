/*
 * Builds an HTTP/1.1 answer and writes it to a socket. The setters collect the status, headers and
 * cookies. The first write() fixes the framing: a lone last part gets a Content-Length, a first
 * partial part switches to chunked encoding unless a length is set or the connection closes, and
 * head-only answers send headers alone. Every header text first passes through headerSafe().
 */
#include "httpresponse.h"

#include <QIODevice>

namespace {

// Strips CR, LF and NUL so the text cannot end a header line or start a new one.
QByteArray headerSafe(QByteArray text)
{
    return text.replace('\r', "").replace('\n', "").replace('\0', "");
}

} // namespace

HttpResponse::HttpResponse(QIODevice* socket) : m_socket(socket) {}

void HttpResponse::setHeader(const QByteArray& name, const QByteArray& value)
{
    // Colons are also removed from the name. Because m_headers is a QMap, setting the same name
    // twice keeps only the last value.
    m_headers.insert(headerSafe(name).replace(':', ""), headerSafe(value));
}

void HttpResponse::setHeader(const QByteArray& name, int value)
{
    setHeader(name, QByteArray::number(value));
}

void HttpResponse::setStatus(int code, const QByteArray& text)
{
    m_statusCode = code;
    m_statusText = headerSafe(text);
}

void HttpResponse::setCookie(const HttpCookie& cookie)
{
    // A cookie without a name is silently ignored.
    if (!cookie.name.isEmpty())
        m_cookies.append(cookie);
}

void HttpResponse::writeToSocket(const QByteArray& data)
{
    // Null, closed or empty writes are skipped. Only bytes the socket accepted count toward
    // bytesWritten().
    if (data.isEmpty() || !m_socket || !m_socket->isOpen())
        return;
    const qint64 written = m_socket->write(data);
    if (written > 0)
        m_bytesWritten += written;
}

QByteArray HttpResponse::head() const
{
    QByteArray head;
    head.reserve(256);
    head += "HTTP/1.1 " + QByteArray::number(m_statusCode) + ' ' + m_statusText + "\r\n";
    for (auto it = m_headers.constBegin(); it != m_headers.constEnd(); ++it)
        head += it.key() + ": " + it.value() + "\r\n";
    for (const HttpCookie& cookie : m_cookies)
        head += "Set-Cookie: " + cookie.toByteArray() + "\r\n";
    head += "\r\n";
    return head;
}

void HttpResponse::writeHeaders()
{
    writeToSocket(head());
    m_sentHeaders = true;
}

void HttpResponse::write(const QByteArray& data, bool lastPart)
{
    if (m_sentLastPart)
        return;
    if (!m_sentHeaders) {
        // For example, write("abc", true) as the first call sets Content-Length to 3 unless the
        // handler already set one.
        if (lastPart && !m_headers.contains("Content-Length"))
            m_headers.insert("Content-Length", QByteArray::number(data.size()));
        // A partial first part with no known length and a connection that stays open needs chunks.
        // With "Connection: close", the body simply ends when the socket closes.
        if (!lastPart && m_headers.value("Connection").toLower() != "close" &&
            !m_headers.contains("Content-Length")) {
            m_chunkedMode = true;
            m_headers.insert("Transfer-Encoding", "chunked");
        }
        if (lastPart && !m_chunkedMode && !m_headOnly) {
            // A whole answer goes to the socket in one piece: one system call, one segment.
            writeToSocket(head() + data);
            m_sentHeaders = true;
            m_sentLastPart = true;
            return;
        }
        writeHeaders();
    }
    if (!m_headOnly) {
        if (m_chunkedMode) {
            // An empty chunk is skipped because a zero-size chunk would end the body early. Chunk
            // sizes are hex, so 26 bytes are written as "1a\r\n".
            if (!data.isEmpty())
                writeToSocket(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
            if (lastPart)
                writeToSocket("0\r\n\r\n");
        } else {
            writeToSocket(data);
        }
    }
    // Once the last part is sent, the early return above drops any further writes.
    m_sentLastPart = lastPart;
}
