/*
 * Holds two independent keep-awake inhibitions over D-Bus: a screen saver cookie from the session
 * bus and a logind idle lock descriptor from the system bus. inhibit asks for each one only when
 * it is not yet held and its service is registered, so repeated calls add nothing. release returns
 * the cookie with UnInhibit and drops the descriptor. A zero cookie and an invalid descriptor mean
 * "not held", which is what the two status getters report.
 */
#include "infra/platform/screenawakeinhibitor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDebug>

namespace {

const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString LoginService = QStringLiteral("org.freedesktop.login1");
const QString LoginPath = QStringLiteral("/org/freedesktop/login1");
const QString LoginInterface = QStringLiteral("org.freedesktop.login1.Manager");

bool serviceRegistered(const QDBusConnection& bus, const QString& service)
{
    // A connection without a bus interface counts as the service being absent.
    QDBusConnectionInterface* iface = bus.interface();
    return iface && iface->isServiceRegistered(service).value();
}

} // namespace

ScreenAwakeInhibitor::ScreenAwakeInhibitor(QObject* parent)
    : ScreenAwakeInhibitor(QDBusConnection::sessionBus(), QDBusConnection::systemBus(), parent)
{
}

ScreenAwakeInhibitor::ScreenAwakeInhibitor(const QDBusConnection& sessionBus,
                                           const QDBusConnection& systemBus, QObject* parent)
    : QObject(parent), m_session(sessionBus), m_system(systemBus)
{
}

ScreenAwakeInhibitor::~ScreenAwakeInhibitor()
{
    // Releasing here ties the inhibition to the owner's lifetime when the object is parented.
    release();
}

bool ScreenAwakeInhibitor::inhibit(const QString& application, const QString& reason)
{
    // Without a session bus neither inhibition is tried, even when the system bus is connected.
    if (!m_session.isConnected()) {
        qDebug() << "Keep-awake: no D-Bus session bus; the screen saver is left alone";
        return false;
    }
    if (m_cookie == 0 && serviceRegistered(m_session, ScreenSaverService)) {
        QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath,
                                                           ScreenSaverService, QStringLiteral("Inhibit"));
        call << application << reason;
        // A blocking call bounded by CallTimeoutMs; a timeout or error reply is only logged and
        // leaves the cookie at 0.
        const QDBusMessage reply = m_session.call(call, QDBus::Block, CallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            m_cookie = reply.arguments().first().toUInt();
        else
            qDebug() << "Keep-awake: screen saver inhibition refused:" << reply.errorMessage();
    }
    if (!m_idleLock.isValid() && m_system.isConnected() && serviceRegistered(m_system, LoginService)) {
        QDBusMessage call = QDBusMessage::createMethodCall(LoginService, LoginPath, LoginInterface,
                                                           QStringLiteral("Inhibit"));
        // The arguments are what ("idle"), who, why and mode ("block"): idle handling stays
        // blocked while the returned descriptor is open.
        call << QStringLiteral("idle") << application << reason << QStringLiteral("block");
        const QDBusMessage reply = m_system.call(call, QDBus::Block, CallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            m_idleLock = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().first());
        else
            qDebug() << "Keep-awake: idle inhibition refused:" << reply.errorMessage();
    }
    // True when either part is held, including one obtained by an earlier call.
    return screenSaverInhibited() || idleInhibited();
}

void ScreenAwakeInhibitor::release()
{
    // Without a connected session bus the UnInhibit call is skipped, but the cookie is still
    // cleared below.
    if (m_cookie != 0 && m_session.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath,
                                                           ScreenSaverService, QStringLiteral("UnInhibit"));
        call << m_cookie;
        m_session.call(call, QDBus::Block, CallTimeoutMs);
    }
    m_cookie = 0;
    // logind drops the lock when the last copy of the descriptor is closed.
    m_idleLock = QDBusUnixFileDescriptor();
}
