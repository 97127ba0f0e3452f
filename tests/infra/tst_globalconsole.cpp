/*
 * Qt Test cases for GlobalConsole, a process-wide singleton whose static methods keep running
 * averages, named statuses and timestamped lines per type, emit a signal for each change, cap the
 * lines kept per type and can append lines to a log file. Assertions go through signals caught by
 * QSignalSpy or a direct connection, the text from currentText and, for logging, the file itself.
 * The last case drives the console from several std::threads at once.
 */
#include "infra/console/globalconsole.h"
#include "infra/console/globalconsolewriter.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// The console is one per process, so every case uses names and types of its own.
class TestGlobalConsole : public QObject
{
    Q_OBJECT
private slots:
    void runningAverage_data();
    void runningAverage();
    void averageAnnouncesNewNamesOnce();
    void itemFormat();
    void ntDebugStreamsOneLinePerValue();
    void disabledTypeDropsLinesUntilEnabled();
    void statusLifecycle();
    void oldestLinesDroppedBeyondCap();
    void logFileKeepsFirstPath();
    void defaultLogPathInDocuments();
    void concurrentWritersLoseNothing();
};

// The rows fit a mean over min(count, window) values. With window 2, after 30 the stored 15 gets
// weight 1/2: 15 + (30 - 15) / 2 = 22.5. With window 5 and three values each new value weighs 1/n,
// giving 10, 15, 20.
void TestGlobalConsole::runningAverage_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QVector<double>>("expected");
    // Regression: the running mean used to discard the first value (10, 20, 30 gave 25).
    QTest::newRow("window 5 is a plain mean")
        << 5 << QVector<double>{10, 20, 30} << QVector<double>{10, 15, 20};
    QTest::newRow("window 2 weights the newest by half")
        << 2 << QVector<double>{10, 20, 30} << QVector<double>{10, 15, 22.5};
    QTest::newRow("window 1 follows the value")
        << 1 << QVector<double>{10, 20, 30} << QVector<double>{10, 20, 30};
    QTest::newRow("window 0 behaves as 1") << 0 << QVector<double>{4, -8} << QVector<double>{4, -8};
}

void TestGlobalConsole::runningAverage()
{
    QFETCH(int, window);
    QFETCH(QVector<double>, values);
    QFETCH(QVector<double>, expected);
    // The data tag makes the name unique per row, so each row starts a fresh average.
    const QString name = QStringLiteral("avg-") + QTest::currentDataTag();
    QSignalSpy updated(GlobalConsole::Instance(), &GlobalConsole::updatedAverage);
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(GlobalConsole::countAverage(name, values[i], window), expected[i]);
    // One updatedAverage signal per value, carrying the new mean as its second argument.
    QCOMPARE(updated.size(), values.size());
    QCOMPARE(updated.last().at(1).toDouble(), expected.last());
    const GlobalConsole::Average stored = GlobalConsole::getAverage(name);
    QCOMPARE(stored.average, expected.last());
    // A window of 0 is stored as 1, and count stops growing at the window.
    QCOMPARE(stored.window, std::max(window, 1));
    QVERIFY(stored.count <= stored.window);
}

void TestGlobalConsole::averageAnnouncesNewNamesOnce()
{
    // newAverageName fires only on the first use of a name; a later value for the same name does
    // not fire it again.
    QSignalSpy names(GlobalConsole::Instance(), &GlobalConsole::newAverageName);
    GlobalConsole::countAverage(QStringLiteral("once"), 1, 3);
    GlobalConsole::countAverage(QStringLiteral("once"), 2, 3);
    QCOMPARE(names.size(), 1);
    QVERIFY(GlobalConsole::getAverageNames().contains(QStringLiteral("once")));
}

// A fixed timestamp makes the text exact: hh:mm:ss.zzz, then the type and the message for
// writeItem, or the message alone for writeLine. currentText ends each line with CRLF.
void TestGlobalConsole::itemFormat()
{
    QSignalSpy entries(GlobalConsole::Instance(), &GlobalConsole::newEntry);
    const QDateTime when(QDate(2024, 3, 5), QTime(12, 34, 56, 789));
    GlobalConsole::writeItem(QStringLiteral("connected"), QStringLiteral("FMT"), when);
    GlobalConsole::writeLine(QStringLiteral("plain"), when);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).at(0).toString(), QStringLiteral("12:34:56.789 FMT connected"));
    QCOMPARE(entries.at(1).at(0).toString(), QStringLiteral("12:34:56.789 plain"));
    QVERIFY(GlobalConsole::currentText().contains(QStringLiteral("12:34:56.789 FMT connected\r\n")));
}

// Each value streamed into ntDebug becomes its own entry, so the six values of the second
// statement give six lines and seven in all. The regex strips the timestamp before comparing.
void TestGlobalConsole::ntDebugStreamsOneLinePerValue()
{
    QSignalSpy entries(GlobalConsole::Instance(), &GlobalConsole::newEntry);
    ntDebug() << 42;
    // short, double, C string, QString, char and float each print in plain form, for example 0.25f
    // as 0.25.
    ntDebug() << short(-7) << 2.5 << "text" << QStringLiteral("qs") << 'x' << 0.25f;
    QCOMPARE(entries.size(), 7);
    const QRegularExpression line(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d (.*)$"));
    const QStringList expected{"42", "-7", "2.5", "text", "qs", "x", "0.25"};
    for (int i = 0; i < expected.size(); ++i) {
        const QRegularExpressionMatch m = line.match(entries.at(i).at(0).toString());
        QVERIFY2(m.hasMatch(), qPrintable(entries.at(i).at(0).toString()));
        QCOMPARE(m.captured(1), expected.at(i));
    }
}

void TestGlobalConsole::disabledTypeDropsLinesUntilEnabled()
{
    const QString type = QStringLiteral("DIS");
    QSignalSpy entries(GlobalConsole::Instance(), &GlobalConsole::newEntry);
    // Lines of a disabled type are dropped entirely, with no newEntry signal and no text. That
    // leaves three entries: one, the DIS2 line and three.
    GlobalConsole::writeItem(QStringLiteral("one"), type);
    GlobalConsole::disableType(type);
    GlobalConsole::disableType(type); // twice must still be undone by one enable
    GlobalConsole::writeItem(QStringLiteral("two"), type);
    GlobalConsole::writeItem(QStringLiteral("other type still flows"), QStringLiteral("DIS2"));
    // The false argument switches the type back on.
    GlobalConsole::disableType(type, false);
    GlobalConsole::writeItem(QStringLiteral("three"), type);
    QCOMPARE(entries.size(), 3);
    const QString text = GlobalConsole::currentText();
    QVERIFY(text.contains(QStringLiteral("DIS one")));
    QVERIFY(!text.contains(QStringLiteral("DIS two")));
    QVERIFY(text.contains(QStringLiteral("DIS three")));

    // The default type cannot be switched off.
    GlobalConsole::disableType(QString());
    GlobalConsole::writeLine(QStringLiteral("default-type-line"));
    GlobalConsole::disableType(QString(), false);
    QVERIFY(GlobalConsole::currentText().contains(QStringLiteral("default-type-line")));
}

// newStatusName fires for a name not yet present, and updatedStatus fires on every set. After
// clearStatus the name counts as new again, so setting it announces it a second time.
void TestGlobalConsole::statusLifecycle()
{
    GlobalConsole* console = GlobalConsole::Instance();
    QSignalSpy added(console, &GlobalConsole::newStatusName);
    QSignalSpy updated(console, &GlobalConsole::updatedStatus);
    QSignalSpy cleared(console, &GlobalConsole::statusCleared);
    GlobalConsole::setStatus(QStringLiteral("ST"), QStringLiteral("a"));
    GlobalConsole::setStatus(QStringLiteral("ST"), QStringLiteral("b"));
    QCOMPARE(added.size(), 1);
    QCOMPARE(updated.size(), 2);
    QCOMPARE(GlobalConsole::getStatus(QStringLiteral("ST")), QStringLiteral("b"));
    QVERIFY(GlobalConsole::getStatusNames().contains(QStringLiteral("ST")));
    GlobalConsole::clearStatus(QStringLiteral("ST"));
    QCOMPARE(cleared.size(), 1);
    QVERIFY(!GlobalConsole::getStatusNames().contains(QStringLiteral("ST")));
    GlobalConsole::setStatus(QStringLiteral("ST"), QStringLiteral("c"));
    QCOMPARE(added.size(), 2);
}

void TestGlobalConsole::oldestLinesDroppedBeyondCap()
{
    // Regression: an unbounded line list grew for as long as a device kept logging.
    const QString type = QStringLiteral("CAP");
    const int extra = 5;
    // A no-op message handler silences any Qt log output while the loop writes many lines; the
    // previous handler is restored afterwards.
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    for (int i = 0; i < GlobalConsole::MaxLinesPerType + extra; ++i)
        GlobalConsole::writeItem(QStringLiteral("n%1;").arg(i), type);
    qInstallMessageHandler(previous);
    const QString text = GlobalConsole::currentText();
    // After MaxLinesPerType + 5 writes, exactly MaxLinesPerType lines remain: n0 to n4 are gone,
    // and n5 through the last survive. The trailing semicolon keeps "n1;" from matching inside
    // "n10;".
    QCOMPARE(text.count(QStringLiteral(" CAP n")), GlobalConsole::MaxLinesPerType);
    QVERIFY(!text.contains(QStringLiteral("CAP n%1;").arg(extra - 1)));
    QVERIFY(text.contains(QStringLiteral("CAP n%1;").arg(extra)));
    QVERIFY(text.contains(QStringLiteral("CAP n%1;").arg(GlobalConsole::MaxLinesPerType + extra - 1)));
}

// Only the first path given while logging is on is used: the second is ignored, and switching off
// stops writing without creating it. File lines are UTF-8, separate time, type and message with
// tabs unlike the console text, and end in CRLF.
void TestGlobalConsole::logFileKeepsFirstPath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first.log"));
    const QString second = dir.filePath(QStringLiteral("second.log"));
    GlobalConsole::enableLogging(true, first);
    QCOMPARE(GlobalConsole::logFilePath(), first);
    GlobalConsole::writeItem(QStringLiteral("файл ok"), QStringLiteral("LOG"));
    GlobalConsole::enableLogging(true, second);
    GlobalConsole::writeLine(QStringLiteral("still first"));
    GlobalConsole::enableLogging(false, second);
    GlobalConsole::writeLine(QStringLiteral("not logged"));

    QFile file(first);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpression lines(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\tLOG\\tфайл "
                       "ok\\r\\n\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\tstill first\\r\\n$"));
    QVERIFY2(lines.match(text).hasMatch(), qPrintable(text));
    QVERIFY(!QFile::exists(second));
    QCOMPARE(GlobalConsole::logFileFailures(), 0);
}

// HOME and XDG_CONFIG_HOME are redirected so the Documents location resolves under the temporary
// directory. The default file name is the program name plus a yyyy.MM.dd-hh.mm.ss.zzz stamp.
void TestGlobalConsole::defaultLogPathInDocuments()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    GlobalConsole::enableLogging(false, QString());
    const QString path = GlobalConsole::logFilePath();
    // The environment is restored before the assertion, so a failure cannot leave it changed for
    // later cases.
    qputenv("HOME", oldHome);
    qunsetenv("XDG_CONFIG_HOME");
    const QRegularExpression expected(
        QRegularExpression::escape(home.path()) +
        QStringLiteral("/Documents/tst_globalconsole_"
                       "\\d{4}\\.\\d\\d\\.\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d{3}\\.log$"));
    QVERIFY2(expected.match(path).hasMatch(), qPrintable(path));
}

void TestGlobalConsole::concurrentWritersLoseNothing()
{
    // Engine threads write lines, statuses and averages at once; run under ThreadSanitizer this
    // also proves the state is guarded.
    const int threads = 4;
    const int perThread = 500;
    std::atomic<int> entries{0};
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // DirectConnection runs the counter on each writing thread, so every emission is counted
    // without an event loop, which this thread does not run during the joins.
    const QMetaObject::Connection c = connect(
        GlobalConsole::Instance(), &GlobalConsole::newEntry, this, [&entries](const QString&) { ++entries; },
        Qt::DirectConnection);
    // std::thread, whose join ThreadSanitizer understands (QThread::wait is invisible to it).
    std::vector<std::thread> workers;
    // One timestamp for all: reading the local time goes through the C library's time-zone lock,
    // which the race checker cannot see; the console's own state is what is under test here.
    const QDateTime when = QDateTime::currentDateTime();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, perThread, when] {
            const QString type = QStringLiteral("THR%1").arg(t);
            for (int i = 0; i < perThread; ++i) {
                GlobalConsole::writeItem(QString::number(i), type, when);
                GlobalConsole::setStatus(QStringLiteral("thread status"), QString::number(i));
                GlobalConsole::countAverage(QStringLiteral("thread average"), 1.0, 10);
                // Reading the whole text while other threads write exercises reads overlapping
                // writes.
                GlobalConsole::currentText().size();
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    disconnect(c);
    qInstallMessageHandler(previous);
    // All 4 × 500 = 2000 entries arrive, and each thread's 500 lines are all in the text.
    QCOMPARE(entries.load(), threads * perThread);
    const QString text = GlobalConsole::currentText();
    for (int t = 0; t < threads; ++t)
        QCOMPARE(text.count(QStringLiteral(" THR%1 ").arg(t)), perThread);
    // Every value is 1.0, so any interleaving must leave the mean at exactly 1.
    QCOMPARE(GlobalConsole::getAverage(QStringLiteral("thread average")).average, 1.0);
}

QTEST_GUILESS_MAIN(TestGlobalConsole)
#include "tst_globalconsole.moc"
