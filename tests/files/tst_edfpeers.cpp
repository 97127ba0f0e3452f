// Files written by our writer, read by independent readers: MNE-Python (through Debian's
// /usr/bin/python3) and EDFlib, the strictest reader (a small C program, edflibcheck). Also a
// recording whose writer process is killed with SIGKILL in the middle: every reader must open
// it with all complete records.
#include "dsp/montage.h"
#include "files/edfreader.h"
#include "files/edfwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

const double kStep = 65534.0 / 65535.0;

QJsonObject runJson(const QString& program, const QStringList& args, QString* failure)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        *failure = QStringLiteral("%1 did not finish").arg(program);
        return {};
    }
    const QByteArray out = p.readAllStandardOutput();
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &e);
    if (!doc.isObject()) {
        *failure = QStringLiteral("%1 %2: exit %3, %4 / %5")
                       .arg(program, args.join(' '))
                       .arg(p.exitCode())
                       .arg(QString::fromUtf8(out.left(300)),
                            QString::fromUtf8(p.readAllStandardError().right(600)));
        return {};
    }
    return doc.object();
}

QJsonObject mne(const QString& path, QString* failure)
{
    return runJson(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(TALVIMARK_TEST_SOURCE "/mne_read.py"), path, QStringLiteral("100000")},
                   failure);
}

QJsonObject edflib(const QString& path, QString* failure)
{
    return runJson(QStringLiteral(TALVIMARK_BIN_DIR "/edflibcheck"), {path, QStringLiteral("100000")},
                   failure);
}

} // namespace

class TestEdfPeers : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void independentReaders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rate");
        QTest::newRow("EDF+ 250 Hz") << "peer.edf" << 250;
        QTest::newRow("BDF+ 128 Hz") << "peer.bdf" << 128;
        QTest::newRow("BDF+ upper-case name") << "PEER2.BDF" << 100;
    }

    void independentReaders()
    {
        QFETCH(QString, name);
        QFETCH(int, rate);
        const QString path = m_dir.filePath(name);
        const QStringList labels{"Fp1", "Fp2-with-long-name", QString::fromUtf8("Cz µ")};
        QVector<QVector<float>> written(3);
        qint64 clock = 1000;
        {
            EDFWriter w;
            w.setClock([&clock] { return clock; });
            auto montage = QSharedPointer<Montage>::create();
            for (int c = 0; c < 3; ++c) {
                auto* ch = new AmplifierChannel(c, 1.0f, ChannelTypes::EEG);
                ch->setName(labels[c]);
                montage->push_back(ch);
            }
            QVERIFY(w.prepareWriter(path, montage, rate));
            for (int s = 0; s < 4 * rate; s += 25) {
                QVector<QVector<float>> block(3, QVector<float>(25));
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < 25; ++i)
                        block[c][i] = float(300.0 * std::sin(2 * M_PI * (3 + c) * (s + i) / rate) + 11.0 * c);
                for (int c = 0; c < 3; ++c)
                    written[c] += block[c];
                w.writeData(block);
            }
            clock += 1500;
            w.addAnnotation("Eyes closed", -1, 2000);
            w.pauseRecord();
            clock += 60000;
            w.continueRecord();
            clock += 250;
            w.addAnnotation(QString::fromUtf8("Müdigkeit"), -1, 0);
            QVERIFY(w.close());
        }
        EDFReader ours(path);
        QVERIFY(ours.open());
        const int n = int(ours.lengthSamples());
        QCOMPARE(n, 4 * rate);
        const QStringList names = ours.getChannelNames();
        QCOMPARE(names, (QStringList{"Fp1", "Fp2-with-long-n", "Cz _"}));

        QString failure;
        const QJsonObject m = mne(path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QJsonArray ch = m.value("channels").toArray();
        QCOMPARE(ch.size(), 3);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(ch[c].toString(), names[c]);
        QCOMPARE(m.value("rate").toDouble(), double(rate));
        QCOMPARE(m.value("samples").toInt(), n);
        const QJsonArray data = m.value("data").toArray();
        for (int c = 0; c < 3; ++c) {
            const QVector<double> mine = ours.getChannelData(c, 0, n);
            const QJsonArray theirs = data[c].toArray();
            QCOMPARE(theirs.size(), n);
            for (int i = 0; i < n; ++i) {
                // MNE returns the stored physical value: our sign convention stores -x.
                const double v = theirs[i].toDouble();
                if (std::fabs(v + mine[i]) > 1e-6 || std::fabs(v + written[c][i]) > kStep / 2 + 1e-4)
                    QFAIL(qPrintable(QStringLiteral("MNE channel %1 sample %2: %3, ours %4, written %5")
                                         .arg(c)
                                         .arg(i)
                                         .arg(v)
                                         .arg(mine[i])
                                         .arg(written[c][i])));
            }
        }
        const QJsonArray anns = m.value("annotations").toArray();
        QCOMPARE(anns.size(), 2);
        QCOMPARE(anns[0].toObject().value("text").toString(), QStringLiteral("Eyes closed"));
        QCOMPARE(anns[0].toObject().value("onset").toDouble(), 1.5);
        QCOMPARE(anns[0].toObject().value("duration").toDouble(), 2.0);
        QCOMPARE(anns[1].toObject().value("text").toString(), QString::fromUtf8("Müdigkeit"));
        QCOMPARE(anns[1].toObject().value("onset").toDouble(), 1.75);

        const QJsonObject e = edflib(path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(!e.contains("error"), qPrintable(QJsonDocument(e).toJson()));
        QCOMPARE(e.value("filetype").toInt(), name.endsWith(".edf") ? 1 : 3); // EDF+ / BDF+
        QCOMPARE(e.value("records").toInt(), 4);
        const QJsonArray sigs = e.value("signals").toArray();
        QCOMPARE(sigs.size(), 3);
        for (int c = 0; c < 3; ++c) {
            const QJsonObject s = sigs[c].toObject();
            QCOMPARE(s.value("label").toString().trimmed(), names[c]);
            QCOMPARE(s.value("prefilter").toString().trimmed(), QStringLiteral("0"));
            const QJsonArray v = s.value("samples").toArray();
            QCOMPARE(v.size(), n);
            for (int i = 0; i < n; i += 7)
                QVERIFY(std::fabs(v[i].toDouble() + ours.getChannelData(c, i, 1).value(0)) < 1e-6);
        }
        const QJsonArray ea = e.value("annotations").toArray();
        QCOMPARE(ea.size(), 2);
        QCOMPARE(ea[0].toObject().value("onset").toDouble(), 15000000.0);
        QCOMPARE(ea[1].toObject().value("text").toString(), QString::fromUtf8("Müdigkeit"));
    }

    void killedWhileRecording_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("EDF") << "killed.edf";
        QTest::newRow("BDF") << "killed.bdf";
    }

    void killedWhileRecording()
    {
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        const int channels = 4;
        const int rate = 200;
        QProcess writer;
        writer.start(QStringLiteral(TALVIMARK_BIN_DIR "/talvimark-file"),
                     {"write", path, "--channels", QString::number(channels), "--rate", QString::number(rate),
                      "--seconds", "3600", "--speed", "20", "--signal", "random", "--annotation",
                      "0.5:start"});
        QVERIFY(writer.waitForStarted());
        const int bps = name.endsWith(".bdf") ? 3 : 2;
        const qint64 header = 256 * (channels + 2);
        const qint64 recordBytes = qint64(channels) * rate * bps + ((1024 + bps - 1) / bps) * bps;
        // Wait until a few records are on disk (the writer makes 20 per second), then kill it.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() >= header + 5 * recordBytes, 60000);
        writer.kill(); // SIGKILL: no chance to close the file
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const qint64 size = QFileInfo(path).size();
        const qint64 complete = (size - header) / recordBytes;
        QVERIFY(complete >= 5);
        EDFReader ours(path);
        QVERIFY2(ours.open(), qPrintable(ours.errorString()));
        QVERIFY(ours.fileReader().recordCount() >= complete - 1); // the header may trail by one write
        QCOMPARE(ours.fileReader().recordCount(), ours.fileReader().header().declaredRecords);
        QCOMPARE(ours.getAnnotations().value(5000000), QStringLiteral("start"));
        const qint64 records = ours.fileReader().recordCount();

        QString failure;
        const QJsonObject e = edflib(path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(!e.contains("error"), qPrintable(QJsonDocument(e).toJson()));
        QCOMPARE(qint64(e.value("records").toDouble()), records);
        const QJsonObject m = mne(path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(qint64(m.value("samples").toInt()), records * rate);
        // The last complete record reads the same in MNE and in ours.
        const QJsonArray last = m.value("data").toArray()[channels - 1].toArray();
        const QVector<double> mine = ours.getChannelData(channels - 1, 0, records * rate);
        for (qint64 i = (records - 1) * rate; i < records * rate; ++i)
            QVERIFY(std::fabs(last[int(i)].toDouble() + mine[int(i)]) < 1e-6);
    }
};

QTEST_GUILESS_MAIN(TestEdfPeers)
#include "tst_edfpeers.moc"
