#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>

class HttpRequest;

// Who may use the server. By default it admits only requests that came over loopback and name a
// loopback Host (localhost, 127.0.0.1 or [::1] with our port), so that a web page cannot reach
// it through a DNS name rebound to 127.0.0.1. Network mode also admits the machine's own names
// and addresses as Host, and clients on other machines when they present the install's token in
// the "X-Talvimark-Token" header or a "token" argument.
//
// Browsers: a request whose Origin is not this server, or that a browser marks cross-site (or
// same-site, which includes other ports of localhost) is refused; requests without an Origin
// (scripts, curl, a typed address) pass. isOriginAllowed() is the same test for the WebSocket
// handshake.
//
// A policy is an immutable value once handed to the listener; the server replaces it whole.
class HttpAccessPolicy
{
public:
    enum class Verdict {
        Allowed,
        MissingHost,
        ForeignHost,
        ForeignOrigin,
        CrossSite,
        RemoteRefused,
        BadToken
    };

    HttpAccessPolicy() = default;

    // Network mode with the install's token; an empty token admits no remote client.
    void setNetworkMode(bool enabled, const QByteArray& token);
    bool networkMode() const { return m_networkMode; }
    // The names and addresses that count as this machine in network mode (lower case, addresses
    // without brackets). By default they come from the host name and the network interfaces.
    void setOwnNames(const QStringList& names) { m_ownNames = names; }
    const QStringList& ownNames() const { return m_ownNames; }

    Verdict check(const HttpRequest& request, quint16 localPort) const;
    Verdict check(const QByteArray& host, const QByteArray& origin, const QByteArray& secFetchSite,
                  const QByteArray& token, const QHostAddress& peer, quint16 localPort) const;

    // Host header value (name or address, optional port) names this server on port ownPort.
    bool isHostAllowed(const QByteArray& host, quint16 ownPort) const;
    // An Origin header value is empty (no browser page) or is this server's own http origin on
    // ownPort (for the WebSocket side: the HTTP port whose pages may connect).
    bool isOriginAllowed(const QByteArray& origin, quint16 ownPort) const;

    static bool isLoopback(const QHostAddress& address);
    // A fresh per-install token: 32 bytes from the system's secure random source, in hex.
    static QByteArray generateToken();
    // The machine's host name and every interface address.
    static QStringList machineNames();
    // Status code and text of the answer to a refused request.
    static int statusCode(Verdict verdict);
    static QByteArray reason(Verdict verdict);

private:
    bool isNameAllowed(const QByteArray& name) const;

    bool m_networkMode = false;
    QByteArray m_token;
    QStringList m_ownNames;
};
