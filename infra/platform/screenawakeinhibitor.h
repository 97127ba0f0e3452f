#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

// Keeps the screen and the machine awake while the application runs, so that a recording is not
// interrupted by the screen saver or by suspend on idle. Uses the session's
// org.freedesktop.ScreenSaver inhibition and, where logind runs, its "idle" inhibitor lock on the
// system bus. Both are released by release() or the destructor (and by the buses themselves if
// the process dies).
//
// Without a session bus (a headless machine, a service) it writes one debug line and does
// nothing else. Lives in the main thread.
class ScreenAwakeInhibitor : public QObject
{
    Q_OBJECT
public:
    explicit ScreenAwakeInhibitor(QObject* parent = nullptr);
    // For tests: buses other than the process's default ones.
    ScreenAwakeInhibitor(const QDBusConnection& sessionBus, const QDBusConnection& systemBus,
                         QObject* parent = nullptr);
    ~ScreenAwakeInhibitor() override;

    // True when at least one inhibition is in place.
    bool inhibit(const QString& application, const QString& reason);
    void release();

    bool screenSaverInhibited() const { return m_cookie != 0; }
    bool idleInhibited() const { return m_idleLock.isValid(); }

    // A D-Bus call to a missing or hung service must not stall start-up.
    static constexpr int CallTimeoutMs = 2000;

private:
    QDBusConnection m_session;
    QDBusConnection m_system;
    uint m_cookie = 0;
    QDBusUnixFileDescriptor m_idleLock;
};
