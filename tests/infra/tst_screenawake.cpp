/*
 * Checks ScreenAwakeInhibitor against a dbus-daemon of its own, started once for the test case,
 * with objects for the screen saver and logind interfaces exported on a separate service
 * connection. The inhibitor uses one client connection as both its session and system bus. The
 * cases are no bus at all, both services present through inhibit, repeat and release, and a bus on
 * which neither name is owned.
 */
#include "infra/platform/screenawakeinhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Stand-ins for the desktop's screen saver and for logind, served from a thread of their own on a
// private bus so that the inhibitor's blocking calls are answered.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Counts successful Inhibit calls; atomic because the slot runs on the service thread while
    // the test thread reads it.
    std::atomic<int> inhibits{0};
    // Last cookie passed to UnInhibit, 0 until then.
    std::atomic<uint> released{0};
public slots:
    // Empty arguments get cookie 0; otherwise the fixed cookie 7, which the test expects back in
    // UnInhibit.
    uint Inhibit(const QString& application, const QString& reason)
    {
        if (application.isEmpty() || reason.isEmpty())
            return 0;
        ++inhibits;
        return 7;
    }
    void UnInhibit(uint cookie) { released = cookie; }
};

class FakeLogin : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Read end of the most recent pipe, -1 until Inhibit runs; the test closes it.
    int readEnd = -1;
    std::atomic<bool> idleBlock{false};
public slots:
    // Records whether an idle block was asked for and returns the write end of a new pipe as the
    // lock. The read end is non-blocking, so a read fails with EAGAIN while any write end is open
    // and returns 0 once all are closed.
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString&, const QString&, const QString& mode)
    {
        idleBlock = what == QLatin1String("idle") && mode == QLatin1String("block");
        int fds[2];
        if (::pipe(fds) != 0)
            return QDBusUnixFileDescriptor();
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        readEnd = fds[0];
        QDBusUnixFileDescriptor lock(fds[1]); // duplicates
        ::close(fds[1]);
        return lock;
    }
};

class TestScreenAwake : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void noSessionBusIsOneDebugLine();
    void inhibitsAndReleasesBoth();
    void missingServicesInhibitNothing();

private:
    // The private bus, running for the whole test case.
    QProcess m_daemon;
    // Taken from the daemon's first output line.
    QString m_address;
    // Runs only an event loop; each test moves its exported objects onto it.
    QThread m_serviceThread;
};

void TestScreenAwake::initTestCase()
{
    // --print-address=1 makes the daemon print its address on stdout; QTRY waits up to 5 seconds
    // for the whole line.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")});
    QVERIFY2(m_daemon.waitForStarted(5000), "dbus-daemon is needed (package dbus)");
    QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 5000);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
    m_serviceThread.start();
}

// Stops the event thread, then asks the daemon to exit and waits up to 5 seconds.
void TestScreenAwake::cleanupTestCase()
{
    m_serviceThread.quit();
    m_serviceThread.wait();
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

void TestScreenAwake::noSessionBusIsOneDebugLine()
{
    // A named connection that was never opened stays disconnected, so the inhibitor sees no
    // session bus.
    const QDBusConnection none(QStringLiteral("no-such-connection"));
    QVERIFY(!none.isConnected());
    ScreenAwakeInhibitor inhibitor(none, none);
    // The test fails unless exactly this debug line appears, and the line is kept out of the
    // output.
    QTest::ignoreMessage(QtDebugMsg, "Keep-awake: no D-Bus session bus; the screen saver is left alone");
    QVERIFY(!inhibitor.inhibit(QStringLiteral("TalvimarkPro"), QStringLiteral("Recording EEG")));
    QVERIFY(!inhibitor.screenSaverInhibited());
    QVERIFY(!inhibitor.idleInhibited());
    inhibitor.release(); // harmless
}

void TestScreenAwake::inhibitsAndReleasesBoth()
{
    QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("service"));
    QVERIFY(service.isConnected());
    FakeScreenSaver saver;
    FakeLogin login;
    // Moved before registration, so calls to them are delivered on the service thread.
    saver.moveToThread(&m_serviceThread);
    login.moveToThread(&m_serviceThread);
    QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                   QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/login1"), &login,
                                   QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    QVERIFY(service.registerService(QStringLiteral("org.freedesktop.login1")));

    QDBusConnection client = QDBusConnection::connectToBus(m_address, QStringLiteral("client"));
    {
        // The private bus stands in for both the session and the system bus.
        ScreenAwakeInhibitor inhibitor(client, client);
        QVERIFY(inhibitor.inhibit(QStringLiteral("TalvimarkPro"), QStringLiteral("Recording EEG")));
        QVERIFY(inhibitor.screenSaverInhibited());
        QVERIFY(inhibitor.idleInhibited());
        QCOMPARE(saver.inhibits.load(), 1);
        QVERIFY(login.idleBlock.load());
        // A second inhibit while held must succeed without another screen saver call.
        QVERIFY(inhibitor.inhibit(QStringLiteral("TalvimarkPro"), QStringLiteral("again")));
        QCOMPARE(saver.inhibits.load(), 1); // no second inhibition to leak

        char byte = 0;
        QCOMPARE(::read(login.readEnd, &byte, 1), ssize_t(-1)); // lock still held
        QCOMPARE(errno, EAGAIN);
    } // the destructor releases
    // Leaving the scope must send UnInhibit with cookie 7 and close the logind lock.
    QCOMPARE(saver.released.load(), 7u);
    char byte = 0;
    QTRY_COMPARE(::read(login.readEnd, &byte, 1), ssize_t(0)); // every copy of the lock closed
    ::close(login.readEnd);

    // Drops both names, so the next test finds neither service.
    service.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    service.unregisterService(QStringLiteral("org.freedesktop.login1"));
    service.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    service.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

void TestScreenAwake::missingServicesInhibitNothing()
{
    QDBusConnection client = QDBusConnection::connectToBus(m_address, QStringLiteral("client2"));
    QVERIFY(client.isConnected());
    // Connected, but nobody owns either service name, so both inhibitions fail.
    ScreenAwakeInhibitor inhibitor(client, client);
    QVERIFY(!inhibitor.inhibit(QStringLiteral("TalvimarkPro"), QStringLiteral("Recording EEG")));
    QVERIFY(!inhibitor.screenSaverInhibited());
    QVERIFY(!inhibitor.idleInhibited());
    QDBusConnection::disconnectFromBus(QStringLiteral("client2"));
}

QTEST_GUILESS_MAIN(TestScreenAwake)
#include "tst_screenawake.moc"
