// The application as a user starts it, in a home folder of its own: a headless demo run that
// records, stopped by a signal, leaves a complete record (MNE reads it), its folders where the
// XDG variables say, and ends with exit code 0 once every engine thread has ended.
#include "files/edfreader.h"
#include "tests/files/peerjson.h"
#include "tests/files/recordprobe.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

const QString Program = QStringLiteral(TALVIMARK_BIN_DIR "/talvimarkpro");

QProcessEnvironment isolatedEnvironment(const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("xdata")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("xconfig")));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), dir.filePath(QStringLiteral("xdocs")));
    const QString runtime = dir.filePath(QStringLiteral("xrun"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

} // namespace

class TestAppProcess : public QObject
{
    Q_OBJECT

private slots:
    void stopBySignalDuringRecord_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("port");
        QTest::newRow("SIGTERM") << int(SIGTERM) << 23361;
        QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT) << 23362;
    }

    void stopBySignalDuringRecord()
    {
        QFETCH(int, signalNumber);
        QFETCH(int, port);
        QTemporaryDir dir;
        const QString records = dir.filePath(QStringLiteral("records"));
        QProcess app;
        app.setProcessEnvironment(isolatedEnvironment(dir));
        app.setProcessChannelMode(QProcess::SeparateChannels);
        app.start(Program, {QStringLiteral("--headless"), QStringLiteral("--demo"),
                            QStringLiteral("--record"), records, QStringLiteral("--http-port"),
                            QString::number(port), QStringLiteral("--ws-port"), QString::number(port + 100)});
        QVERIFY(app.waitForStarted());

        // Wait for two complete seconds of signal in the record.
        QString edf;
        QTRY_VERIFY_WITH_TIMEOUT(!(edf = recordedEdf(records, 2.0)).isEmpty(), 30000);
        QVERIFY(::kill(pid_t(app.processId()), signalNumber) == 0);
        QVERIFY(app.waitForFinished(30000));
        const QString out = QString::fromUtf8(app.readAllStandardOutput());
        const QString err = QString::fromUtf8(app.readAllStandardError());
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY2(app.exitCode() == 0, qPrintable(out + err));
        QVERIFY2(out.contains(QStringLiteral("Press Ctrl+C to stop")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Stopping (signal %1)").arg(signalNumber)), qPrintable(out));
        // The record was stopped by finish(), which returns once the engines and their threads
        // have ended; "Stopped" comes after it.
        const int stoppedRecord = out.indexOf(QStringLiteral("Record stopped after"));
        QVERIFY2(stoppedRecord >= 0, qPrintable(out));
        QVERIFY(out.indexOf(QStringLiteral("Stopped\n")) > stoppedRecord);

        // The file is complete: the header's record count matches the data (MNE refuses or
        // truncates otherwise) and holds at least the two seconds seen before the signal.
        QString failure;
        const QJsonObject mne = runPeerJson(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TALVIMARK_FILES_TESTS "/mne_read.py"), edf, QStringLiteral("10")}, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        EDFReader ours(edf);
        QVERIFY(ours.open());
        const double rate = mne.value(QStringLiteral("rate")).toDouble();
        QVERIFY(rate > 0);
        QVERIFY(mne.value(QStringLiteral("samples")).toInt() >= int(2 * rate));
        QCOMPARE(mne.value(QStringLiteral("channels")).toArray().size(), ours.channelAmount());
        QCOMPARE(double(mne.value(QStringLiteral("samples")).toInt()), ours.getSeconds() * rate);

        // The record's log carries the model's items.
        QString base = edf;
        base.chop(4);
        QFile log(base + QStringLiteral(".log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY2(text.contains("\tVersion\t1.9.16\r\n"), text.constData());
        QVERIFY(text.contains("\tGUID\t"));

        // Settings and the web interface in the XDG data folder, records' default root in the
        // XDG documents folder; nothing in the real home.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("xdata/TalvimarkPro/Settings.xml"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("xdata/TalvimarkPro/http/index.html"))));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("xdocs/TalvimarkPro"))).isDir());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Documents"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral(".local"))));
    }

    // A recording replayed through the EDF player and recorded again, stopped by -s through the
    // orderly shutdown: the new record has the replayed file's channels and rate.
    void replayRecordedAgain()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.edf"));
        QProcess writer;
        writer.start(QStringLiteral(TALVIMARK_BIN_DIR "/talvimark-file"),
                     {QStringLiteral("write"), source, QStringLiteral("--channels"), QStringLiteral("4"),
                      QStringLiteral("--rate"), QStringLiteral("250"), QStringLiteral("--seconds"),
                      QStringLiteral("60"), QStringLiteral("--signal"), QStringLiteral("sine")});
        QVERIFY(writer.waitForFinished(30000));
        QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
        EDFReader input(source);
        QVERIFY(input.open());

        const QString records = dir.filePath(QStringLiteral("records"));
        QProcess app;
        app.setProcessEnvironment(isolatedEnvironment(dir));
        app.start(Program,
                  {QStringLiteral("--headless"), QStringLiteral("--edf"), source, QStringLiteral("--record"),
                   records, QStringLiteral("-s"), QStringLiteral("4"), QStringLiteral("--http-port"),
                   QStringLiteral("23371"), QStringLiteral("--ws-port"), QStringLiteral("23471")});
        QVERIFY(app.waitForFinished(60000));
        const QString out = QString::fromUtf8(app.readAllStandardOutput());
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY2(app.exitCode() == 0, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Device started: EDFVirtualDevice")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Record stopped after")), qPrintable(out));

        const QStringList files = QDir(records).entryList({QStringLiteral("*.edf")});
        QCOMPARE(files.size(), 1);
        QString failure;
        const QJsonObject mne = runPeerJson(QStringLiteral("/usr/bin/python3"),
                                            {QStringLiteral(TALVIMARK_FILES_TESTS "/mne_read.py"),
                                             QDir(records).filePath(files.first()), QStringLiteral("10")},
                                            &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(mne.value(QStringLiteral("rate")).toDouble(), 250.0);
        QCOMPARE(mne.value(QStringLiteral("channels")).toArray().size(), input.channelAmount());
        QVERIFY(mne.value(QStringLiteral("samples")).toInt() >= 250);
    }

    // Options beyond the usual ones are documented, and a bad value is refused with a message.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--headless";
        QTest::newRow("help lists ports") << QStringList{"--help"} << 0 << "--ws-port";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "1.9.16";
        QTest::newRow("bad port") << QStringList{"--headless", "--http-port", "70000"} << 2 << "port number";
        QTest::newRow("bad seconds") << QStringList{"--headless", "-s", "x"} << 2 << "whole number";
        QTest::newRow("missing EDF") << QStringList{"--headless", "--edf", "/no/such.edf"} << 2
                                     << "no such file";
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QProcess app;
        app.setProcessEnvironment(isolatedEnvironment(dir));
        app.start(Program, arguments);
        QVERIFY(app.waitForFinished(30000));
        const QString all = QString::fromUtf8(app.readAllStandardOutput() + app.readAllStandardError());
        QCOMPARE(app.exitCode(), exitCode);
        QVERIFY2(all.contains(expected), qPrintable(all));
    }
};

QTEST_GUILESS_MAIN(TestAppProcess)
#include "tst_appprocess.moc"
