// The local user: a GUID made once and kept in the settings file, the login name as the system
// reports it, and getters that command threads may call at once.
#include "infra/account/usermanager.h"
#include "infra/settings/talvimarksettings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <atomic>
#include <thread>
#include <vector>

class TestUserManager : public QObject
{
    Q_OBJECT

private slots:
    void guidKept_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("none yet") << QString() << true;
        QTest::newRow("valid kept") << QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e") << false;
        QTest::newRow("damaged replaced") << QStringLiteral("not-a-guid") << true;
        QTest::newRow("whitespace only") << QStringLiteral("   ") << true;
    }

    // The GUID survives a restart (a second store reads the same file) and is a real UUID.
    void guidKept()
    {
        QFETCH(QString, stored);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Settings.xml"));
        {
            TalvimarkSettings settings(path);
            settings.setUserGuid(stored);
            settings.save();
        }
        QString first;
        {
            TalvimarkSettings settings(path);
            settings.reload();
            UserManager user(&settings);
            first = user.guid();
            QVERIFY(!QUuid::fromString(first).isNull());
            QCOMPARE(first == stored, !replaced);
        }
        TalvimarkSettings again(path);
        again.reload();
        QCOMPARE(again.getUserGuid(), first);
        UserManager user(&again);
        QCOMPARE(user.guid(), first);
    }

    void localUser()
    {
        TalvimarkSettings settings;
        UserManager user(&settings);
        QProcess id;
        id.start(QStringLiteral("id"), {QStringLiteral("-un")});
        QVERIFY(id.waitForFinished());
        QCOMPARE(user.userName(), QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed());
        QVERIFY(!user.isOnline());
        const QJsonObject current = user.currentUser();
        QCOMPARE(current.value(QStringLiteral("guid")).toString(), user.guid());
        QCOMPARE(current.value(QStringLiteral("name")).toString(), user.userName());
        QCOMPARE(current.value(QStringLiteral("online")).toBool(true), false);
        QCOMPARE(user.users().size(), 1);
        QCOMPARE(user.users().first().toObject(), current);
    }

    // Command threads read the user while the main thread does too (run under ThreadSanitizer).
    void concurrentReaders()
    {
        TalvimarkSettings settings;
        UserManager user(&settings);
        const QString guid = user.guid();
        std::atomic<int> mismatches{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < 4; ++t)
            readers.emplace_back([&] {
                for (int i = 0; i < 2000; ++i)
                    if (user.guid() != guid ||
                        user.currentUser().value(QStringLiteral("guid")).toString() != guid)
                        ++mismatches;
            });
        for (std::thread& r : readers)
            r.join();
        QCOMPARE(mismatches.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestUserManager)
#include "tst_usermanager.moc"
