/*
 * Parses an HTTP request incrementally with http-parser: feed() hands received bytes to
 * http_parser_execute, whose callbacks collect the target, headers and body while enforcing the
 * size limits from the config, and a refusal stops the parser by returning nonzero. When the head
 * is complete, the framing is checked, the target and query are decoded, and the body is routed to
 * memory or, for multipart/form-data, to a temporary file. When the message completes, form and
 * cookie values are decoded, a multipart file is split into parameters and uploaded files, and the
 * parser is paused so that bytes of a following request stay with the caller. m_status tells the
 * caller whether the request is still waiting, complete or aborted.
 */
#include "httprequest.h"

#include <QTemporaryFile>

namespace {

HttpRequest* requestOf(http_parser* parser)
{
    return static_cast<HttpRequest*>(parser->data);
}

// The bytes a header line costs besides its name and value: ": " and CRLF.
constexpr int headerLineOverhead = 4;

} // namespace

HttpRequest::HttpRequest(const HttpServerConfig& config) : m_config(config)
{
    http_parser_init(&m_parser, HTTP_REQUEST);
    // The static callbacks get back to this request through parser->data.
    m_parser.data = this;
}

HttpRequest::~HttpRequest()
{
    // Uploaded files belong to the request and are deleted with it.
    qDeleteAll(m_uploadedFiles);
}

const http_parser_settings& HttpRequest::parserSettings()
{
    // Built once, on first use, and shared by every request; the callbacks carry no state of their
    // own.
    static const http_parser_settings settings = [] {
        http_parser_settings s;
        http_parser_settings_init(&s);
        s.on_message_begin = &HttpRequest::onMessageBegin;
        s.on_url = &HttpRequest::onUrl;
        s.on_header_field = &HttpRequest::onHeaderField;
        s.on_header_value = &HttpRequest::onHeaderValue;
        s.on_headers_complete = &HttpRequest::onHeadersComplete;
        s.on_body = &HttpRequest::onBody;
        s.on_message_complete = &HttpRequest::onMessageComplete;
        return s;
    }();
    return settings;
}

qint64 HttpRequest::feed(const char* data, qint64 size)
{
    // A finished or aborted request consumes nothing more, so the caller keeps any further bytes.
    if (m_status == complete || m_status == abort_size || m_status == abort_broken || size <= 0)
        return 0;
    // Returns fewer bytes than given when a callback stops the parser or the message ends.
    const size_t parsed = http_parser_execute(&m_parser, &parserSettings(), data, size_t(size));
    const http_errno error = HTTP_PARSER_ERRNO(&m_parser);
    // Checked before the error, because pausing at the end of the message also sets the parser's
    // errno.
    if (m_status == complete) {
        // Paused at the end of the message so that the next request's bytes stay unread.
        return qint64(parsed);
    }
    // A callback has refused the request; the parser's callback error is not logged again, and the
    // kind of refusal already recorded stays.
    if (m_refusal != Refusal::None)
        return qint64(parsed);
    if (error != HPE_OK) {
        qWarning("HttpRequest: received broken HTTP request (%s)", http_errno_name(error));
        refuse(Refusal::Broken);
        return qint64(parsed);
    }
    if (m_upgrade || m_parser.upgrade) {
        // http-parser stops at the end of an upgrade head without completing it as a message
        // when the method was CONNECT; we do not tunnel.
        refuse(Refusal::Broken);
    }
    return qint64(parsed);
}

int HttpRequest::refuse(Refusal refusal)
{
    // The first refusal decides the status; later ones only stop the parser.
    if (m_refusal == Refusal::None) {
        m_refusal = refusal;
        m_status = refusal == Refusal::Broken ? abort_broken : abort_size;
    }
    return 1; // stops http-parser
}

int HttpRequest::onMessageBegin(http_parser* parser)
{
    HttpRequest* self = requestOf(parser);
    self->m_started = true;
    return 0;
}

int HttpRequest::onUrl(http_parser* parser, const char* at, size_t length)
{
    HttpRequest* self = requestOf(parser);
    self->m_started = true;
    // The URL may arrive in several pieces, so the running total is checked: with maxRequestLine
    // 8, pieces of 5 and then 4 bytes are refused at the second.
    if (qint64(self->m_rawPath.size()) + qint64(length) > self->m_config.maxRequestLine) {
        qWarning("HttpRequest: request line is too long");
        return self->refuse(Refusal::RequestLineTooLong);
    }
    self->m_rawPath.append(at, int(length));
    return 0;
}

void HttpRequest::storeHeader()
{
    // Nothing is stored before the first field or right after a header has been stored.
    if (m_field.isEmpty() && m_value.isEmpty())
        return;
    // Names are lowercased and values trimmed; repeated headers are all kept, which lets
    // checkHead() count them.
    m_headers.insert(m_field.toLower(), m_value.trimmed());
    m_field.clear();
    m_value.clear();
}

int HttpRequest::onHeaderField(http_parser* parser, const char* at, size_t length)
{
    HttpRequest* self = requestOf(parser);
    self->m_status = waitForHeader;
    // A field that arrives in several pieces counts as one line; a new line starts only after a
    // value or at the first field. "Host: a" costs 4 + 1 + 4 = 9 bytes.
    if (self->m_lastWasValue || self->m_headerLines == 0) {
        self->storeHeader();
        self->m_lastWasValue = false;
        // Counted before comparing, so with maxHeaderLines 2 the third line is refused.
        if (++self->m_headerLines > self->m_config.maxHeaderLines) {
            qWarning("HttpRequest: too many header lines");
            return self->refuse(Refusal::HeadersTooLarge);
        }
        self->m_headerBytes += headerLineOverhead;
    }
    self->m_headerBytes += qint64(length);
    if (self->m_headerBytes > self->m_config.maxHeaderSize) {
        qWarning("HttpRequest: headers are too large");
        return self->refuse(Refusal::HeadersTooLarge);
    }
    self->m_field.append(at, int(length));
    return 0;
}

int HttpRequest::onHeaderValue(http_parser* parser, const char* at, size_t length)
{
    HttpRequest* self = requestOf(parser);
    self->m_lastWasValue = true;
    self->m_headerBytes += qint64(length);
    if (self->m_headerBytes > self->m_config.maxHeaderSize) {
        qWarning("HttpRequest: headers are too large");
        return self->refuse(Refusal::HeadersTooLarge);
    }
    self->m_value.append(at, int(length));
    return 0;
}

bool HttpRequest::checkHead()
{
    // http-parser already refuses most of these; they are checked again because each one lets a
    // proxy and this server frame the same bytes differently.
    const int lengths = m_headers.count("content-length");
    const bool hasTransferEncoding = m_headers.contains("transfer-encoding");
    if (lengths > 1 || (lengths == 1 && hasTransferEncoding)) {
        qWarning("HttpRequest: received broken HTTP request, ambiguous body length");
        return false;
    }
    if (m_headers.count("host") > 1) {
        qWarning("HttpRequest: received broken HTTP request, two Host headers");
        return false;
    }
    // Only HTTP/1.x is accepted.
    if (m_parser.http_major != 1) {
        qWarning("HttpRequest: received broken HTTP request, unsupported version");
        return false;
    }
    // Only origin-form targets are accepted, so "*" and absolute URLs are refused.
    if (!m_rawPath.startsWith('/')) {
        qWarning("HttpRequest: received broken HTTP request, invalid first line");
        return false;
    }
    return true;
}

int HttpRequest::onHeadersComplete(http_parser* parser)
{
    HttpRequest* self = requestOf(parser);
    // The last header has no following field to store it, so it is stored here.
    self->storeHeader();
    self->m_method = http_method_str(http_method(parser->method));
    self->m_version =
        "HTTP/" + QByteArray::number(parser->http_major) + '.' + QByteArray::number(parser->http_minor);
    self->m_keepAlive = http_should_keep_alive(parser) != 0;
    self->m_upgrade = parser->upgrade != 0;
    // CONNECT is refused outright.
    if (parser->method == HTTP_CONNECT || !self->checkHead())
        return self->refuse(Refusal::Broken);
    self->decodeTarget(); // so that the head can be judged before the body is read

    const QByteArray contentType = self->getHeader("content-type");
    const bool multipart = contentType.toLower().startsWith("multipart/form-data");
    if (multipart) {
        // The search runs on a lowercased copy of the same length, so the offset also fits the
        // original; 9 is the length of "boundary=". For `boundary="ab"; x=y` the boundary becomes
        // ab.
        const int at = contentType.toLower().indexOf("boundary=");
        self->m_boundary = at < 0 ? QByteArray() : contentType.mid(at + 9).split(';').value(0).trimmed();
        if (self->m_boundary.size() > 1 && self->m_boundary.startsWith('"') && self->m_boundary.endsWith('"'))
            self->m_boundary = self->m_boundary.mid(1, self->m_boundary.size() - 2);
        if (self->m_boundary.isEmpty() || self->m_boundary.size() > 70) {
            qWarning("HttpRequest: received broken HTTP request, multipart without a valid boundary");
            return self->refuse(Refusal::Broken);
        }
    }
    const qint64 limit = multipart ? self->m_config.maxMultiPartSize : self->m_config.maxRequestSize;
    // A chunked body has no announced size (-1); only onBody's running total limits it.
    if (parser->flags & F_CHUNKED) {
        self->m_expectedBodySize = -1;
    } else if (parser->flags & F_CONTENTLENGTH) {
        // http-parser keeps an announced length it could not represent as ULLONG_MAX.
        self->m_expectedBodySize =
            parser->content_length > uint64_t(limit) ? limit + 1 : qint64(parser->content_length);
    } else {
        // Neither chunked nor with a length: the request has no body.
        self->m_expectedBodySize = 0;
    }
    if (self->m_expectedBodySize > limit) {
        qWarning(multipart ? "HttpRequest: expected multipart body is too large"
                           : "HttpRequest: expected body is too large");
        return self->refuse(Refusal::BodyTooLarge);
    }
    if (multipart) {
        self->m_multipartFile.reset(new QTemporaryFile);
        if (!self->m_multipartFile->open()) {
            qWarning("HttpRequest: Error writing temp file for multipart body");
            return self->refuse(Refusal::Broken);
        }
    } else if (self->m_expectedBodySize > 0) {
        // Only what a client announces, not what it sends: a bounded reservation, so that many
        // connections announcing large bodies and sending nothing cost little memory.
        self->m_body.reserve(int(qMin<qint64>(self->m_expectedBodySize, 1 << 20)));
    }
    // Marks the head as accepted; onMessageComplete refuses a message that did not get here.
    self->m_status = waitForBody;
    return 0;
}

int HttpRequest::onBody(http_parser* parser, const char* at, size_t length)
{
    HttpRequest* self = requestOf(parser);
    const bool multipart = self->m_multipartFile != nullptr;
    const qint64 limit = multipart ? self->m_config.maxMultiPartSize : self->m_config.maxRequestSize;
    // The limit applies to the running total: with a limit of 100 and 90 bytes received, a 20-byte
    // piece is refused.
    if (self->m_receivedBodySize + qint64(length) > limit) {
        qWarning(multipart ? "HttpRequest: received too many multipart bytes"
                           : "HttpRequest: received too many bytes");
        return self->refuse(Refusal::BodyTooLarge);
    }
    self->m_receivedBodySize += qint64(length);
    if (!multipart) {
        self->m_body.append(at, int(length));
    } else if (self->m_multipartFile->write(at, qint64(length)) != qint64(length)) {
        qWarning("HttpRequest: Error writing temp file for multipart body");
        return self->refuse(Refusal::Broken);
    }
    return 0;
}

int HttpRequest::onMessageComplete(http_parser* parser)
{
    HttpRequest* self = requestOf(parser);
    // A message that ends without an accepted head is refused.
    if (self->m_status != waitForBody)
        return self->refuse(Refusal::Broken);
    if (!self->decodeAfterCompletion())
        return self->refuse(Refusal::Broken);
    self->m_status = complete;
    // Pausing makes http_parser_execute return right after this message, leaving the next
    // request's bytes unread.
    http_parser_pause(parser, 1);
    return 0;
}

void HttpRequest::decodeTarget()
{
    // The target splits at the first '?'; the path is percent-decoded without turning '+' into a
    // space.
    const int question = m_rawPath.indexOf('?');
    const QByteArray rawPath = question < 0 ? m_rawPath : m_rawPath.left(question);
    m_path = QByteArray::fromPercentEncoding(rawPath);
    if (question >= 0)
        decodeParameters(m_rawPath.mid(question + 1), m_parameters);
}

bool HttpRequest::decodeAfterCompletion()
{
    // Form fields from the body go into the same map as the query parameters; a name found in both
    // keeps both values.
    if (getHeader("content-type").toLower().startsWith("application/x-www-form-urlencoded"))
        decodeParameters(m_body, m_parameters);
    // Each Cookie header is split at ';'; a part without '=' gives its name with an empty value,
    // and a part without a name is skipped.
    for (const QByteArray& header : m_headers.values("cookie")) {
        for (const QByteArray& part : header.split(';')) {
            const int equals = part.indexOf('=');
            const QByteArray name = part.left(equals < 0 ? part.size() : equals).trimmed();
            if (!name.isEmpty())
                m_cookies.insert(name, equals < 0 ? QByteArray() : part.mid(equals + 1).trimmed());
        }
    }
    return m_multipartFile ? parseMultipart() : true;
}

bool HttpRequest::parseMultipart()
{
    qDebug("HttpRequest: parsing multipart temp file");
    const qint64 size = m_multipartFile->size();
    // Flushing first makes written bytes reach the file before it is mapped; an empty file or a
    // failed map fails the request.
    uchar* mapped = size > 0 && m_multipartFile->flush() ? m_multipartFile->map(0, size) : nullptr;
    if (!mapped) {
        qWarning("HttpRequest: format error, unexpected end of file data");
        return false;
    }
    // A view of the file: the parts are copied out one at a time, the body never is.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), int(size));
    const QByteArray delimiter = "--" + m_boundary;
    const QByteArray nextDelimiter = "\r\n" + delimiter;
    // The body starts with the delimiter or has a preamble; when the delimiter is found after a
    // preamble, its CRLF is skipped, so "x\r\n--b" gives 3, the position of "--b".
    int at = data.startsWith(delimiter) ? 0 : data.indexOf(nextDelimiter);
    if (at > 0)
        at += 2;
    // No delimiter at all means the body is malformed.
    bool ok = at >= 0;
    while (ok) {
        at += delimiter.size();
        // "--" right after a delimiter closes the body; anything after it is ignored.
        if (data.mid(at, 2) == "--")
            break; // the closing delimiter
        // Spaces and tabs are allowed between a delimiter and its CRLF.
        while (at < data.size() && (data[at] == ' ' || data[at] == '\t'))
            ++at;
        if (data.mid(at, 2) != "\r\n") {
            ok = false;
            break;
        }
        at += 2;
        // A part's head ends at the first blank line, and its content ends before the CRLF that
        // precedes the next delimiter.
        const int headEnd = data.indexOf("\r\n\r\n", at);
        const int next = headEnd < 0 ? -1 : data.indexOf(nextDelimiter, headEnd + 4);
        if (next < 0) {
            ok = false;
            break;
        }
        if (!addFormPart(data.mid(at, headEnd - at), data.mid(headEnd + 4, next - headEnd - 4))) {
            ok = false;
            break;
        }
        // Skipping the CRLF leaves `at` on "--boundary", which the loop steps over next.
        at = next + 2;
    }
    m_multipartFile->unmap(mapped);
    // The temporary body file is dropped after parsing, whether it succeeded or not.
    m_multipartFile.reset();
    if (!ok)
        qWarning("HttpRequest: format error, unexpected end of file data");
    return ok;
}

bool HttpRequest::addFormPart(const QByteArray& partHead, const QByteArray& content)
{
    QByteArray disposition;
    // Lines are split at LF and trimmed, so CRLF heads work; when Content-Disposition appears
    // twice, the last one wins.
    for (const QByteArray& line : partHead.split('\n')) {
        if (line.trimmed().toLower().startsWith("content-disposition:"))
            disposition = line.mid(line.indexOf(':') + 1).trimmed();
    }
    // form-data; name="field"; filename="file.txt"
    QByteArray name;
    QByteArray fileName;
    bool hasFileName = false;
    const QList<QByteArray> attributes = disposition.split(';');
    // Index 0 is the disposition type itself, checked below.
    for (int i = 1; i < attributes.size(); ++i) {
        const QByteArray attribute = attributes[i].trimmed();
        const int equals = attribute.indexOf('=');
        const QByteArray key = attribute.left(equals).trimmed().toLower();
        QByteArray value = equals < 0 ? QByteArray() : attribute.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        if (key == "name") {
            name = value;
        } else if (key == "filename") {
            fileName = value;
            hasFileName = true;
        }
    }
    // Parts that are not form-data or have no name are skipped without failing the request.
    if (attributes.value(0).trimmed().toLower() != "form-data" || name.isEmpty()) {
        qDebug("HttpRequest: ignoring unsupported content part %s", partHead.left(200).constData());
        return true;
    }
    // Every named part counts toward maxFormFields, files included; parts past either limit are
    // skipped, not refused.
    if (++m_formFields > maxFormFields || (hasFileName && m_uploadedFiles.size() >= maxUploadedFiles)) {
        qWarning("HttpRequest: ignoring content part %s beyond the limit", name.left(200).constData());
        return true;
    }
    if (!hasFileName) {
        qDebug("HttpRequest: set parameter %s=%s", name.left(200).constData(), content.left(200).constData());
        m_parameters.insert(name, content);
        return true;
    }
    auto file = std::make_unique<QTemporaryFile>();
    // Rewinding lets the request handler read the upload from its start.
    if (!file->open() || file->write(content) != content.size() || !file->flush() || !file->seek(0)) {
        qWarning("HttpRequest: Error writing temp file for multipart body");
        return false; // the request fails rather than arriving without its file
    }
    qDebug("HttpRequest: uploaded file size is %lli", static_cast<long long>(content.size()));
    // The parameter holds the client's file name, and the file is stored under the field name.
    m_parameters.insert(name, fileName);
    // A second file with the same field name replaces the first and deletes it.
    delete m_uploadedFiles.take(name);
    m_uploadedFiles.insert(name, file.release());
    return true;
}

void HttpRequest::decodeParameters(const QByteArray& text, QMultiMap<QByteArray, QByteArray>& into)
{
    // Empty parts ("a=1&&b=2") are skipped. '+' becomes a space before percent-decoding, so
    // "a+b=1%2B2" gives the name "a b" and the value "1+2".
    for (const QByteArray& part : text.split('&')) {
        if (part.isEmpty())
            continue;
        const int equals = part.indexOf('=');
        QByteArray name = equals < 0 ? part : part.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : part.mid(equals + 1);
        name = QByteArray::fromPercentEncoding(name.replace('+', ' ')).trimmed();
        value = QByteArray::fromPercentEncoding(value.replace('+', ' '));
        if (!name.isEmpty())
            into.insert(name, value);
    }
}

QByteArray HttpRequest::getHeader(const QByteArray& name) const
{
    // Names are stored lowercased, so the lookup is case-insensitive; a missing header and an
    // empty value both give an empty array.
    const auto it = m_headers.constFind(name.toLower());
    return it == m_headers.constEnd() ? QByteArray() : it.value();
}

QList<QByteArray> HttpRequest::getHeaders(const QByteArray& name) const
{
    return m_headers.values(name.toLower());
}

QByteArray HttpRequest::getParameter(const QByteArray& name) const
{
    // Unlike headers, parameter names are matched case-sensitively.
    const auto it = m_parameters.constFind(name);
    return it == m_parameters.constEnd() ? QByteArray() : it.value();
}
