// kill -9 of the application while it records through the engine: the EDF opens in our reader,
// MNE-Python and EDFlib with every complete record, and the log and TMD files stay readable.
#include "files/edfreader.h"
#include "tests/files/peerjson.h"
#include "tests/files/recordprobe.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestEngineCrash : public QObject
{
    Q_OBJECT

private slots:
    void killDuringRecord()
    {
        QTemporaryDir dir;
        const QString records = dir.filePath(QStringLiteral("records"));
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path()); // settings of its own
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(TALVIMARK_BIN_DIR "/talvimarkpro"),
                  {QStringLiteral("--generator"), QStringLiteral("--record"), records});
        QVERIFY(app.waitForStarted());
        // Wait for three complete seconds in the file, then kill without any chance to close it.
        QString edf;
        QTRY_VERIFY_WITH_TIMEOUT(!(edf = recordedEdf(records, 3.0)).isEmpty(), 20000);
        app.kill();
        QVERIFY(app.waitForFinished());
        QCOMPARE(app.exitStatus(), QProcess::CrashExit);

        EDFReader ours(edf);
        QVERIFY2(ours.open(), qPrintable(ours.errorString()));
        QVERIFY(ours.getSeconds() >= 3.0);
        QCOMPARE(ours.channelAmount(), 6);
        QString failure;
        const QJsonObject mne = runPeerJson(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TALVIMARK_FILES_TESTS "/mne_read.py"), edf, QStringLiteral("10")}, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(mne.value(QStringLiteral("samples")).toInt() >= 3 * 125);
        const QJsonObject edflib = runPeerJson(QStringLiteral(TALVIMARK_BIN_DIR "/edflibcheck"),
                                               {edf, QStringLiteral("10")}, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        QString base = edf;
        base.chop(4);
        QFile log(base + QStringLiteral(".log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("\tChannels\t"));
        QVERIFY(text.endsWith("\r\n"));
        QVERIFY(QFile(base + QStringLiteral(".tmd")).size() > 0);
    }
};

QTEST_GUILESS_MAIN(TestEngineCrash)
#include "tst_enginecrash.moc"
