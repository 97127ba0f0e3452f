/*
 * Decides whether an HTTP request may reach the server from its Host, Origin, Sec-Fetch-Site and
 * token values and the peer address. check(request) gathers these from the request and hands them
 * to the value-based check. That check tests them in a fixed order and returns the first failing
 * verdict, and statusCode and reason turn a verdict into the refusal's answer. Host and Origin
 * values share splitHostPort. The set of own names is filled once, when network mode is first
 * enabled.
 */
#include "httpaccesspolicy.h"

#include "httprequest.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// Splits "name:port", "[v6]:port", "name" into the lower-case name (brackets removed) and the
// port (-1 when absent, -2 when not a valid port).
void splitHostPort(const QByteArray& text, QByteArray& name, int& port)
{
    const QByteArray host = text.trimmed().toLower();
    QByteArray portText;
    port = -1;
    if (host.startsWith('[')) {
        const int close = host.indexOf(']');
        if (close < 0) {
            name.clear();
            return;
        }
        name = host.mid(1, close - 1);
        const QByteArray rest = host.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(':')) {
                name.clear();
                return;
            }
            portText = rest.mid(1);
        }
    } else {
        const int colon = host.indexOf(':');
        name = colon < 0 ? host : host.left(colon);
        if (colon >= 0)
            portText = host.mid(colon + 1);
        if (name.contains(':'))
            name.clear();
    }
    // A trailing dot of a fully qualified name is dropped, so "localhost." matches "localhost".
    if (name.endsWith('.'))
        name.chop(1);
    // A null portText means no port was written, and -1 stays. An empty one, as in "localhost:",
    // gives -2, and so does "+80", because toInt accepts the sign while the digit test does not.
    // "0" and "65536" also give -2, while "8080" gives 8080.
    if (port == -1 && !portText.isNull()) {
        bool ok = false;
        const int value = portText.toInt(&ok);
        const bool digitsOnly =
            !portText.isEmpty() &&
            std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; });
        port = ok && digitsOnly && value > 0 && value <= 65535 ? value : -2;
    }
}

// Texts of different length return at once, so timing reveals only the length; tokens from
// generateToken always have 64 characters.
bool sameSecret(const QByteArray& a, const QByteArray& b)
{
    // Compares in time that does not depend on where the texts differ.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

void HttpAccessPolicy::setNetworkMode(bool enabled, const QByteArray& token)
{
    m_networkMode = enabled;
    m_token = token;
    // Names are gathered only when none are set, so names given earlier through setOwnNames are
    // kept.
    if (enabled && m_ownNames.isEmpty())
        m_ownNames = machineNames();
}

QStringList HttpAccessPolicy::machineNames()
{
    QStringList names;
    const QString hostName = QHostInfo::localHostName().toLower();
    if (!hostName.isEmpty()) {
        names << hostName;
        // A bare host name also counts with ".local", the form multicast DNS answers on the local
        // link.
        if (!hostName.contains(QLatin1Char('.')))
            names << hostName + QStringLiteral(".local");
    }
    const QString domain = QHostInfo::localDomainName().toLower();
    if (!hostName.isEmpty() && !domain.isEmpty())
        names << hostName + QLatin1Char('.') + domain;
    for (QHostAddress address : QNetworkInterface::allAddresses()) {
        // The scope id is removed, so a link-local IPv6 address is listed without its "%" suffix
        // and can match a Host name that splitHostPort took out of brackets.
        address.setScopeId(QString());
        names << address.toString().toLower();
    }
    names.removeDuplicates();
    return names;
}

QByteArray HttpAccessPolicy::generateToken()
{
    // Eight 32-bit words give 32 random bytes, which become 64 hex characters.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
}

bool HttpAccessPolicy::isLoopback(const QHostAddress& address)
{
    // An address that converts to IPv4, IPv4-mapped IPv6 included, is judged as IPv4. A mapped
    // 127.x.x.x peer therefore counts as loopback.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4).isLoopback();
    return address.isLoopback();
}

bool HttpAccessPolicy::isNameAllowed(const QByteArray& name) const
{
    // The three loopback spellings pass in either mode. The machine's own names pass only in
    // network mode, and an empty name never does.
    if (name == "localhost" || name == "127.0.0.1" || name == "::1")
        return true;
    return m_networkMode && !name.isEmpty() && m_ownNames.contains(QString::fromLatin1(name));
}

bool HttpAccessPolicy::isHostAllowed(const QByteArray& host, quint16 ownPort) const
{
    QByteArray name;
    int port = -1;
    splitHostPort(host, name, port);
    // With no port, "localhost" matches only a server on port 80. An invalid port (-2) never
    // equals ownPort.
    if (port == -1)
        port = 80; // what a browser leaves out
    return port == int(ownPort) && isNameAllowed(name);
}

bool HttpAccessPolicy::isOriginAllowed(const QByteArray& origin, quint16 ownPort) const
{
    const QByteArray text = origin.trimmed();
    if (text.isEmpty())
        return true;
    const QByteArray scheme = "http://";
    if (!text.toLower().startsWith(scheme))
        return false; // "null", https (we serve none), other schemes
    const QByteArray authority = text.mid(scheme.size());
    if (authority.isEmpty() || authority.contains('/') || authority.contains('@'))
        return false;
    return isHostAllowed(authority, ownPort);
}

HttpAccessPolicy::Verdict HttpAccessPolicy::check(const HttpRequest& request, quint16 localPort) const
{
    QByteArray token = request.getHeader("x-talvimark-token");
    if (token.isEmpty())
        token = request.getParameter("token");
    QByteArray host = request.getHeader("host");
    // isNull tells an absent Host from an empty one. Only an absent one in HTTP/1.0 is filled in;
    // an empty Host is refused as MissingHost.
    if (host.isNull() && request.getVersion() == "HTTP/1.0")
        host = "localhost:" + QByteArray::number(localPort); // HTTP/1.0 may leave Host out; no browser does
    return check(host, request.getHeader("origin"), request.getHeader("sec-fetch-site"), token,
                 request.getPeerAddress(), localPort);
}

HttpAccessPolicy::Verdict HttpAccessPolicy::check(const QByteArray& host, const QByteArray& origin,
                                                  const QByteArray& secFetchSite, const QByteArray& token,
                                                  const QHostAddress& peer, quint16 localPort) const
{
    // The order fixes which verdict a request gets when several tests fail. A remote peer outside
    // network mode is refused before its Host is read. The token is tested last and only for
    // remote peers, so loopback clients never need one.
    const bool local = isLoopback(peer);
    if (!local && !m_networkMode)
        return Verdict::RemoteRefused;
    if (host.trimmed().isEmpty())
        return Verdict::MissingHost;
    if (!isHostAllowed(host, localPort))
        return Verdict::ForeignHost;
    if (!isOriginAllowed(origin, localPort))
        return Verdict::ForeignOrigin;
    const QByteArray site = secFetchSite.trimmed().toLower();
    // Cross-site is always refused. Same-site is refused only without an Origin, since a same-site
    // request with one has already passed isOriginAllowed. "same-origin", "none" and an absent
    // header pass.
    if (site == "cross-site" || (site == "same-site" && origin.trimmed().isEmpty()))
        return Verdict::CrossSite;
    if (!local && (m_token.isEmpty() || !sameSecret(token, m_token)))
        return Verdict::BadToken;
    return Verdict::Allowed;
}

// Only a missing Host is a plain client error (400) and only a bad token asks for credentials
// (401). Every other refusal is 403.
int HttpAccessPolicy::statusCode(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Allowed: return 200;
    case Verdict::MissingHost: return 400;
    case Verdict::BadToken: return 401;
    default: return 403;
    }
}

QByteArray HttpAccessPolicy::reason(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Allowed: return QByteArray();
    case Verdict::MissingHost: return "missing Host header";
    case Verdict::ForeignHost: return "Host does not name this server";
    case Verdict::ForeignOrigin: return "requests from other sites are not allowed";
    case Verdict::CrossSite: return "requests from other sites are not allowed";
    case Verdict::RemoteRefused: return "the API is offered to this computer only";
    case Verdict::BadToken: return "missing or wrong X-Talvimark-Token";
    }
    // Reached only for a value outside the enum.
    return QByteArray();
}
