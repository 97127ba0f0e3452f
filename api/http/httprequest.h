#pragma once

#include "httpserverconfig.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QMultiMap>

#include <http_parser.h>

#include <memory>

class QTemporaryFile;

// One HTTP/1.x request, parsed incrementally from the bytes of a connection by Debian's
// http-parser (a long-fuzzed C parser), with our own limits on top: the request target, the
// number and total size of the header lines, the body size and the framing rules below.
//
// Framing that could make us and a proxy in front of us disagree about where a request ends is
// refused as broken (400): two Content-Length headers, Content-Length together with
// Transfer-Encoding, an invalid length, two Host headers, a request target that is not a path.
// Chunked request bodies are accepted and decoded.
//
// A multipart/form-data body goes to a temporary file as it arrives (maxMultiPartSize bounds it,
// not memory); when complete, its fields become parameters and its files uploaded files, each
// in a temporary file of its own that lives as long as the request. At most maxUploadedFiles
// files and maxFormFields fields are kept.
//
// feed() consumes at most one request; bytes after its end belong to the next request on the
// same connection and are left to the caller.
class HttpRequest
{
public:
    enum RequestStatus {
        waitForRequest = 0,
        waitForHeader = 1,
        waitForBody = 2,
        complete = 3,
        abort_size = 4,
        abort_broken = 5
    };
    // Which limit an aborted request broke; it chooses the status line of the refusal.
    enum class Refusal { None, Broken, RequestLineTooLong, HeadersTooLarge, BodyTooLarge };

    explicit HttpRequest(const HttpServerConfig& config);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Parses up to size bytes and returns how many belong to this request.
    qint64 feed(const char* data, qint64 size);

    RequestStatus getStatus() const { return m_status; }
    Refusal refusal() const { return m_refusal; }
    bool hasStarted() const { return m_started; }

    QByteArray getMethod() const { return m_method; }
    // Path and query parameters are known from the end of the head on, the body's parameters,
    // cookies and uploaded files once the request is complete.
    QByteArray getPath() const { return m_path; }       // percent-decoded, without the query
    QByteArray getRawPath() const { return m_rawPath; } // the request target as sent
    QByteArray getVersion() const { return m_version; }
    QByteArray getHeader(const QByteArray& name) const; // first value; name in any case
    QList<QByteArray> getHeaders(const QByteArray& name) const;
    const QMultiMap<QByteArray, QByteArray>& getHeaderMap() const { return m_headers; }
    QByteArray getParameter(const QByteArray& name) const;
    const QMultiMap<QByteArray, QByteArray>& getParameterMap() const { return m_parameters; }
    QByteArray getCookie(const QByteArray& name) const { return m_cookies.value(name); }
    const QMap<QByteArray, QByteArray>& getCookieMap() const { return m_cookies; }
    const QByteArray& getBody() const { return m_body; } // empty for a multipart body
    // The file uploaded in a multipart field (its parameter holds the file name), or null.
    QTemporaryFile* getUploadedFile(const QByteArray& fieldName) const
    {
        return m_uploadedFiles.value(fieldName);
    }
    const QMap<QByteArray, QTemporaryFile*>& getUploadedFiles() const { return m_uploadedFiles; }
    QHostAddress getPeerAddress() const { return m_peerAddress; }
    void setPeerAddress(const QHostAddress& address) { m_peerAddress = address; }

    // -1 while the size is not known (chunked), else the announced Content-Length.
    qint64 expectedBodySize() const { return m_expectedBodySize; }
    qint64 receivedBodySize() const { return m_receivedBodySize; }
    // False for HTTP/1.0 without keep-alive and for "Connection: close".
    bool keepAlive() const { return m_keepAlive; }
    // An Upgrade request: what follows its head is another protocol, so its connection closes
    // after the answer.
    bool isUpgrade() const { return m_upgrade; }

    // Decodes application/x-www-form-urlencoded text ("+" is a space) into the map.
    static void decodeParameters(const QByteArray& text, QMultiMap<QByteArray, QByteArray>& into);

    static constexpr int maxUploadedFiles = 100;
    static constexpr int maxFormFields = 1000;

private:
    static int onMessageBegin(http_parser* parser);
    static int onUrl(http_parser* parser, const char* at, size_t length);
    static int onHeaderField(http_parser* parser, const char* at, size_t length);
    static int onHeaderValue(http_parser* parser, const char* at, size_t length);
    static int onHeadersComplete(http_parser* parser);
    static int onBody(http_parser* parser, const char* at, size_t length);
    static int onMessageComplete(http_parser* parser);
    static const http_parser_settings& parserSettings();

    int refuse(Refusal refusal);
    void storeHeader();
    bool checkHead();
    void decodeTarget();
    bool decodeAfterCompletion();
    bool parseMultipart();
    bool addFormPart(const QByteArray& partHead, const QByteArray& content);

    HttpServerConfig m_config;
    http_parser m_parser;
    RequestStatus m_status = waitForRequest;
    Refusal m_refusal = Refusal::None;
    bool m_started = false;
    bool m_keepAlive = true;
    bool m_upgrade = false;
    bool m_lastWasValue = false;
    int m_headerLines = 0;
    qint64 m_headerBytes = 0;
    qint64 m_expectedBodySize = 0;
    QByteArray m_field;
    QByteArray m_value;
    QByteArray m_method;
    QByteArray m_path;
    QByteArray m_rawPath;
    QByteArray m_version;
    QMultiMap<QByteArray, QByteArray> m_headers;
    QMultiMap<QByteArray, QByteArray> m_parameters;
    QMap<QByteArray, QByteArray> m_cookies;
    QByteArray m_body;
    qint64 m_receivedBodySize = 0;
    QByteArray m_boundary; // set for a multipart body
    std::unique_ptr<QTemporaryFile> m_multipartFile;
    QMap<QByteArray, QTemporaryFile*> m_uploadedFiles; // owned
    int m_formFields = 0;
    QHostAddress m_peerAddress;
};
