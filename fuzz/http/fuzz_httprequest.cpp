// Fuzzes the request path of the HTTP stack the way a connection uses it: the bytes arrive in
// pieces of varying size, one request after another is parsed from them, and each complete
// request goes through the access policy and the static file resolution.
//
// Invariants: a request never takes more bytes than it was given, never makes no progress on
// non-empty input while still waiting (the connection loop would spin), and a complete request
// is within every limit.
#include "api/http/httpaccesspolicy.h"
#include "api/http/httprequest.h"
#include "api/http/httpstaticfiles.h"
#include "fuzz/fuzzaccepted.h"

#include <cstdint>
#include <cstdlib>

namespace {

HttpServerConfig fuzzConfig()
{
    HttpServerConfig c;
    c.maxRequestSize = 4096;
    c.maxMultiPartSize = 8192;
    c.maxRequestLine = 512;
    c.maxHeaderLines = 20;
    c.maxHeaderSize = 2048;
    return c;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const HttpServerConfig config = fuzzConfig();
    static const HttpStaticFiles files(QStringLiteral("/nonexistent-web-folder"), QStringLiteral(":/web"));
    HttpAccessPolicy policy;
    policy.setOwnNames({QStringLiteral("mybox"), QStringLiteral("192.0.2.7")});
    policy.setNetworkMode(data[0] & 2, "token");

    // The first byte chooses the piece size and whether a valid request line comes first, so
    // that random bytes also reach the header and body states.
    const size_t piece = 1 + (data[0] >> 2);
    QByteArray input;
    if (data[0] & 1)
        input = "POST /p?token=token HTTP/1.1\r\n";
    input.append(reinterpret_cast<const char*>(data + 1), int(size - 1));

    qint64 offset = 0;
    while (offset < input.size()) {
        HttpRequest request(config);
        request.setPeerAddress(
            QHostAddress(data[0] & 4 ? QHostAddress::LocalHost : QHostAddress(QStringLiteral("192.0.2.9"))));
        while (offset < input.size()) {
            const qint64 length = qMin<qint64>(qint64(piece), input.size() - offset);
            const qint64 consumed = request.feed(input.constData() + offset, length);
            check(consumed >= 0 && consumed <= length);
            const HttpRequest::RequestStatus status = request.getStatus();
            const bool finished = status == HttpRequest::complete || status == HttpRequest::abort_size ||
                                  status == HttpRequest::abort_broken;
            check(consumed > 0 || finished);
            offset += consumed;
            if (finished)
                break;
        }
        if (request.getStatus() != HttpRequest::complete)
            return 0; // a connection closes after a refusal or at the end of its bytes
        fuzz::noteAccepted();
        check(request.getBody().size() <= config.maxMultiPartSize);
        check(request.getRawPath().size() <= config.maxRequestLine);
        check(request.getHeaderMap().size() <= config.maxHeaderLines);
        check(request.getRawPath().startsWith('/'));
        policy.check(request, 2336);
        const QString file = files.resolve(request.getPath());
        check(file.isEmpty() || file.startsWith(QLatin1String(":/web/")));
    }
    return 0;
}
