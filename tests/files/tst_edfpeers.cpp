// Files written by our writer, read by independent readers: MNE-Python (through Debian's
// /usr/bin/python3) and EDFlib, the strictest reader (a small C program, edflibcheck). Also a
// recording whose writer process is killed with SIGKILL in the middle, and one whose writes
// start failing at a file-size limit: every reader must open them with all complete records.
#include "dsp/montage.h"
#include "files/edf/edffilewriter.h"
#include "files/edfreader.h"
#include "files/edfwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Physical range -32767..32767 over the EDF (16-bit) and BDF (24-bit) digital ranges.
const double kStep = 65534.0 / 65535.0;
// Both steps are the physical range of 65534 uV over the digital range: about 0.99998 uV for
// 16-bit EDF and about 0.0039 uV for 24-bit BDF; comparisons allow half a step of rounding.
const double kBdfStep = 65534.0 / 16777215.0;

// Deterministic and distinct per channel: 45 ± 15 uV plus 0.25 uV per channel, so 30 to 60.5 uV
// for three channels.
float failureSample(int channel, int i)
{
    return float(45.0 + 15.0 * std::sin(0.07 * i + channel) + 0.25 * channel);
}

// What the writer reported in the child process that hit the file-size limit.
struct FailureReport
{
    int writeFailed = 0;
    int recordStopped = 0;
    int lastDurationSignal = 0;
    // -1 means no block was refused.
    int firstRefusedBlock = -1;
    // Starts true and is cleared as soon as a block is taken after the first refused one.
    bool laterBlocksRefused = true;
    // This field and the three below default to the opposite of what the test expects after the
    // failure.
    bool openAfter = true;
    float durationAfter = -1;
    bool closeAfter = true;
    bool annotationAfter = true;
    // The text of the last writeFailed signal, expected to name the failing record.
    QString reason;
};

// Runs the writer in a forked child whose files may not grow beyond limit bytes (SIGXFSZ
// ignored, so that writes fail with EFBIG as on a full disk), and returns what it reported.
FailureReport writeUntilLimit(const QString& path, int channels, int rate, qint64 limit, QString* failure)
{
    // Returned with its defaults whenever *failure is set.
    FailureReport report;
    int fds[2];
    if (::pipe(fds) != 0) {
        *failure = QStringLiteral("pipe failed");
        return report;
    }
    // The limit is set only in the forked child, so the test process can go on writing files.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl;
        rl.rlim_cur = rlim_t(limit);
        // Soft and hard limits alike, so the child cannot raise the limit again.
        rl.rlim_max = rlim_t(limit);
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
            ::_exit(3);
        FailureReport r;
        {
            // The writer lives in its own scope so it is destroyed before the report goes out.
            EDFWriter w(path, channels, rate, {});
            QObject::connect(&w, &EDFWriter::writeFailed, [&r](const QString& reason) {
                ++r.writeFailed;
                r.reason = reason;
            });
            QObject::connect(&w, &EDFWriter::recordStopped, [&r](const QString&) { ++r.recordStopped; });
            QObject::connect(&w, &EDFWriter::recordDurationChanged,
                             [&r](int s) { r.lastDurationSignal = s; });
            // Onset in ms: "half" at 0.5 s, as MNE later reads it.
            w.addAnnotation(QStringLiteral("half"), 500, 0);
            const int block = 25;
            // 10 s of data in blocks of 25 samples: 40 blocks at 100 Hz, well past the limit.
            for (int b = 0; b < 10 * rate / block; ++b) {
                // At 100 Hz this is block 8, samples 200..224, inside record 3 (2 s to 3 s).
                if (b == 22 * rate / 10 / block) // at 2.2 s: queued for record 3, which fails
                    w.addAnnotation(QStringLiteral("queued"), 2200, 0);
                QVector<QVector<float>> data(channels, QVector<float>(block));
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < block; ++i)
                        data[c][i] = failureSample(c, b * block + i);
                // writeData's result says whether the block was taken; the first refusal is
                // remembered and any later acceptance clears laterBlocksRefused.
                const bool taken = w.writeData(data);
                if (!taken && r.firstRefusedBlock < 0)
                    r.firstRefusedBlock = b;
                else if (taken && r.firstRefusedBlock >= 0)
                    r.laterBlocksRefused = false;
            }
            // Probes after the failure: still open or not, the duration held, and whether an
            // annotation or close is accepted.
            r.openAfter = w.isFileOpen();
            r.durationAfter = w.getDurationSeconds();
            r.annotationAfter = w.addAnnotation(QStringLiteral("after"), -1, 0) >= 0;
            r.closeAfter = w.close();
        }
        // One line of fields split by '|'; the reason goes last so a '|' inside it survives, as
        // the parent joins all fields from the tenth on.
        const QByteArray line = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
                                    .arg(r.writeFailed)
                                    .arg(r.recordStopped)
                                    .arg(r.lastDurationSignal)
                                    .arg(r.firstRefusedBlock)
                                    .arg(int(r.laterBlocksRefused))
                                    .arg(int(r.openAfter))
                                    .arg(double(r.durationAfter))
                                    .arg(int(r.closeAfter))
                                    .arg(int(r.annotationAfter))
                                    .arg(r.reason)
                                    .toUtf8();
        // A short pipe write becomes exit code 4.
        const bool ok = ::write(fds[1], line.constData(), size_t(line.size())) == line.size();
        ::_exit(ok ? 0 : 4);
    }
    ::close(fds[1]);
    QByteArray text;
    char buf[512];
    ssize_t n;
    // The parent closed its write end first, so read returns 0 once the child's end closes at exit
    // and the loop ends.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, int(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const QList<QByteArray> f = text.split('|');
    // A child killed by a signal, exiting non-zero or sending fewer than ten fields gives a
    // failure with its raw status and text.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || f.size() < 10) {
        *failure =
            QStringLiteral("writer child: status %1, report \"%2\"").arg(status).arg(QString::fromUtf8(text));
        return report;
    }
    report.writeFailed = f[0].toInt();
    report.recordStopped = f[1].toInt();
    report.lastDurationSignal = f[2].toInt();
    report.firstRefusedBlock = f[3].toInt();
    report.laterBlocksRefused = f[4].toInt() != 0;
    report.openAfter = f[5].toInt() != 0;
    report.durationAfter = f[6].toFloat();
    report.closeAfter = f[7].toInt() != 0;
    report.annotationAfter = f[8].toInt() != 0;
    // Rejoins the reason if it contained '|'.
    report.reason = QString::fromUtf8(f.mid(9).join('|'));
    return report;
}

// Runs a peer reader, waits up to 120 s and expects one JSON object on stdout; otherwise sets
// *failure with the exit code, the first 300 bytes of stdout and the last 600 of stderr, and
// returns an empty object.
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
    // The script path comes from TALVIMARK_TEST_SOURCE at build time; the file path and 100000 are
    // its arguments.
    return runJson(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(TALVIMARK_TEST_SOURCE "/mne_read.py"), path, QStringLiteral("100000")},
                   failure);
}

QJsonObject edflib(const QString& path, QString* failure)
{
    // edflibcheck comes from the build's binary directory and takes the same two arguments.
    return runJson(QStringLiteral(TALVIMARK_BIN_DIR "/edflibcheck"), {path, QStringLiteral("100000")},
                   failure);
}

} // namespace

// Each test writes with our writer into a temporary directory, then compares what our reader and
// the peer readers report.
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
        // Labels that a 16-character ASCII field must change; the expected names after writing
        // show how.
        const QStringList labels{"Fp1", "Fp2-with-long-name", QString::fromUtf8("Cz µ")};
        QVector<QVector<float>> written(3);
        // A clock in ms, advanced by hand so annotation onsets and the pause are exact.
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
            // At 250 and 100 Hz the 25-sample blocks fill 4 s exactly; at 128 Hz 21 blocks write
            // 525 samples, yet 512 are expected, so the 13 samples short of a fifth record are not
            // stored.
            for (int s = 0; s < 4 * rate; s += 25) {
                QVector<QVector<float>> block(3, QVector<float>(25));
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < 25; ++i)
                        block[c][i] = float(300.0 * std::sin(2 * M_PI * (3 + c) * (s + i) / rate) + 11.0 * c);
                for (int c = 0; c < 3; ++c)
                    written[c] += block[c];
                w.writeData(block);
            }
            // 1500 ms after the start clock of 1000: "Eyes closed" at 1.5 s, lasting 2000 ms.
            clock += 1500;
            w.addAnnotation("Eyes closed", -1, 2000);
            // The 60 s pause is not recording time: the next annotation, 250 ms after continuing,
            // lands at 1.5 + 0.25 = 1.75 s, not 61.75 s.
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
        // The long label is cut to 15 characters and the non-ASCII µ becomes '_'.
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
        // The tolerance is half a digital step of the file's format.
        const double step = name.endsWith(".edf") ? kStep : kBdfStep;
        for (int c = 0; c < 3; ++c) {
            const QVector<double> mine = ours.getChannelData(c, 0, n);
            const QJsonArray theirs = data[c].toArray();
            QCOMPARE(theirs.size(), n);
            for (int i = 0; i < n; ++i) {
                // MNE returns the stored physical value: our sign convention stores -x.
                const double v = theirs[i].toDouble();
                // MNE must match ours to 1e-6 and the written value within half a step, both with
                // opposite sign.
                if (std::fabs(v + mine[i]) > 1e-6 || std::fabs(v + written[c][i]) > step / 2 + 1e-4)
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
        // 4 records of one second each.
        QCOMPARE(e.value("records").toInt(), 4);
        const QJsonArray sigs = e.value("signals").toArray();
        QCOMPARE(sigs.size(), 3);
        for (int c = 0; c < 3; ++c) {
            const QJsonObject s = sigs[c].toObject();
            QCOMPARE(s.value("label").toString().trimmed(), names[c]);
            QCOMPARE(s.value("prefilter").toString().trimmed(), QStringLiteral("0"));
            const QJsonArray v = s.value("samples").toArray();
            QCOMPARE(v.size(), n);
            // Every seventh sample, each compared with ours read one sample at a time.
            for (int i = 0; i < n; i += 7)
                QVERIFY(std::fabs(v[i].toDouble() + ours.getChannelData(c, i, 1).value(0)) < 1e-6);
        }
        const QJsonArray ea = e.value("annotations").toArray();
        QCOMPARE(ea.size(), 2);
        // EDFlib reports onsets in 100 ns units: 1.5 s is 15,000,000.
        QCOMPARE(ea[0].toObject().value("onset").toDouble(), 15000000.0);
        QCOMPARE(ea[1].toObject().value("text").toString(), QString::fromUtf8("Müdigkeit"));
    }

    // Regression: a failed write was logged and then counted as a recorded second, the file
    // stayed "open", and after a short write the next records were misaligned (12,800 uV read
    // where 40-60 uV had been written). Now the file is cut back to its complete records, the
    // header stays true, the recording stops and says so.
    void writeFailureKeepsCompleteRecords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("extraBytes"); // of the failing record that fit under the limit
        // The limit lets 700 bytes of the third record onto disk before the write fails; the
        // writer must cut them back.
        QTest::newRow("EDF, short write") << "limited.edf" << 700;
        // The limit falls exactly after two records, so the third write fails at its first byte.
        QTest::newRow("BDF, limit at a record boundary") << "limited.bdf" << 0;
    }

    void writeFailureKeepsCompleteRecords()
    {
        QFETCH(QString, name);
        QFETCH(int, extraBytes);
        const QString path = m_dir.filePath(name);
        const int channels = 3;
        const int rate = 100;
        // Bytes per sample: 3 in BDF, 2 in EDF.
        const int bps = name.endsWith(".bdf") ? 3 : 2;
        // The main header and one 256-byte header per signal, 3 data signals plus the annotation
        // signal: (3 + 2) × 256 = 1280.
        const qint64 header = 256 * (channels + 2);
        const qint64 recordBytes =
            qint64(channels) * rate * bps + ((EDFWriter::AnnotationBytesPerRecord + bps - 1) / bps) * bps;
        QString failure;
        const FailureReport r =
            writeUntilLimit(path, channels, rate, header + 2 * recordBytes + extraBytes, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // Reported once, at the block that completed the third record; nothing taken after it.
        QCOMPARE(r.writeFailed, 1);
        QVERIFY2(r.reason.contains(QStringLiteral("record 3")), qPrintable(r.reason));
        QCOMPARE(r.recordStopped, 1);
        // 3 × 100 / 25 - 1 = 11: block 11, samples 275..299, completes the third record and is the
        // first one refused.
        QCOMPARE(r.firstRefusedBlock, 3 * rate / 25 - 1);
        QVERIFY(r.laterBlocksRefused);
        // The last duration reported is 2 s, the records kept, not the 3 s handed over.
        QCOMPARE(r.lastDurationSignal, 2);
        QCOMPARE(r.durationAfter, 2.0f);
        QVERIFY(!r.openAfter);
        QVERIFY(!r.annotationAfter);
        QVERIFY(!r.closeAfter); // nothing left to close

        // The file: exactly two complete records, and a header that says so.
        QCOMPARE(QFileInfo(path).size(), header + 2 * recordBytes);
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // Bytes 236..243 hold the record count.
        QCOMPARE(raw.read(244).mid(236).trimmed(), QByteArray("2"));

        EDFReader ours(path);
        QVERIFY2(ours.open(), qPrintable(ours.errorString()));
        // No warnings: header count and file size agree.
        QVERIFY2(ours.warnings().isEmpty(), qPrintable(ours.warnings().join('|')));
        QCOMPARE(ours.lengthSamples(), qint64(2 * rate));
        const double step = bps == 3 ? kBdfStep : kStep;
        for (int c = 0; c < channels; ++c) {
            const QVector<double> got = ours.getChannelData(c, 0, 2 * rate);
            for (int i = 0; i < 2 * rate; ++i)
                QVERIFY(std::fabs(got[i] - failureSample(c, i)) <= step / 2 + 1e-6);
        }
        // The annotation queued for the failed record is kept in the records written.
        QCOMPARE(ours.getAnnotations().values(), (QStringList{"half", "queued"}));

        const QJsonObject e = edflib(path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(!e.contains("error"), qPrintable(QJsonDocument(e).toJson()));
        QCOMPARE(e.value("records").toInt(), 2);
        const QJsonArray esig = e.value("signals").toArray();
        for (int c = 0; c < channels; ++c) {
            const QJsonArray v = esig[c].toObject().value("samples").toArray();
            QCOMPARE(v.size(), 2 * rate);
            for (int i = 0; i < 2 * rate; ++i)
                QVERIFY(std::fabs(v[i].toDouble() + failureSample(c, i)) <= step / 2 + 1e-6);
        }
        const QJsonArray ea = e.value("annotations").toArray();
        QCOMPARE(ea.size(), 2);
        QCOMPARE(ea[1].toObject().value("text").toString(), QStringLiteral("queued"));

        const QJsonObject m = mne(path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(m.value("samples").toInt(), 2 * rate);
        // In MNE only the last channel is checked sample by sample.
        const QJsonArray last = m.value("data").toArray()[channels - 1].toArray();
        for (int i = 0; i < 2 * rate; ++i)
            QVERIFY(std::fabs(last[i].toDouble() + failureSample(channels - 1, i)) <= step / 2 + 1e-6);
        const QJsonArray ma = m.value("annotations").toArray();
        QVERIFY(!ma.isEmpty());
        QCOMPARE(ma[0].toObject().value("text").toString(), QStringLiteral("half"));
        QCOMPARE(ma[0].toObject().value("onset").toDouble(), 0.5);
    }

    // BDF files are written with the full 24-bit digital range; BDF files of the 16-bit range
    // (as written before) still read alike in ours, MNE and EDFlib. A ramp of 0.01 uV steps
    // survives the new format and is lost to 1 uV steps in the old one.
    void bdfResolution_data()
    {
        QTest::addColumn<bool>("fullRange");
        QTest::newRow("24-bit range (written now)") << true;
        QTest::newRow("16-bit range (earlier files)") << false;
    }

    void bdfResolution()
    {
        QFETCH(bool, fullRange);
        const QString path = m_dir.filePath(fullRange ? "res24.bdf" : "res16.bdf");
        const int rate = 200;
        const int seconds = 2;
        // 0.01 uV per sample, below the 16-bit step of about 1 uV but above the 24-bit one of
        // about 0.004 uV.
        auto ramp = [](int i) { return 10.0 + 0.01 * i; }; // microvolts
        if (fullRange) {
            // Our writer, producing BDF with the 24-bit digital range.
            EDFWriter w(path, QStringList{"Ramp"}, rate, {});
            QVector<float> block(rate);
            for (int s = 0; s < seconds; ++s) {
                for (int i = 0; i < rate; ++i)
                    block[i] = float(ramp(s * rate + i));
                QVERIFY(w.writeData(block));
            }
            QVERIFY(w.close());
        } else {
            // The layout of earlier recordings: same header, digital range -32768..32767.
            EdfSignalHeader sig;
            sig.label = QStringLiteral("Ramp");
            sig.dimension = QStringLiteral("uV");
            // Physical ±32767 over a 16-bit digital range: one step is about 1 uV, as in kStep.
            sig.physicalMin = -32767;
            sig.physicalMax = 32767;
            sig.digitalMin = -32768;
            sig.digitalMax = 32767;
            sig.prefilter = QStringLiteral("0");
            sig.samplesPerRecord = rate;
            EdfFileWriter file;
            QString error;
            // Records one TicksPerSecond long, holding rate samples each.
            QVERIFY2(file.open(path, true, {sig}, EdfTime::TicksPerSecond,
                               EDFWriter::AnnotationBytesPerRecord, QDateTime::currentDateTime(), &error),
                     qPrintable(error));
            QVector<double> record(rate);
            for (int s = 0; s < seconds; ++s) {
                for (int i = 0; i < rate; ++i)
                    record[i] = -double(float(ramp(s * rate + i))); // stored negated, as we record
                QVERIFY(file.writeRecord(record.constData()));
            }
            QVERIFY(file.close());
        }
        const int n = rate * seconds;
        const double step = fullRange ? kBdfStep : kStep;
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray head = raw.read(512);
        // With 2 signals, Ramp and annotations, each 8-byte field takes 16 bytes: signal 1's
        // digital minimum is at 256 + 32 + 160 + 48 = 496.
        QCOMPARE(head.mid(256 + 16 * 2 + 80 * 2 + 8 * 2 * 3, 8).trimmed(),
                 QByteArray(fullRange ? "-8388608" : "-32768"));
        // Physical minimum at 256 + 32 + 160 + 16 = 464, -32767 in both layouts.
        QCOMPARE(head.mid(256 + 16 * 2 + 80 * 2 + 8 * 2, 8).trimmed(), QByteArray("-32767"));

        EDFReader ours(path);
        QVERIFY2(ours.open(), qPrintable(ours.errorString()));
        const QVector<double> mine = ours.getChannelData(0, 0, n);
        QCOMPARE(mine.size(), n);
        QString failure;
        const QJsonObject m = mne(path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QJsonArray mv = m.value("data").toArray()[0].toArray();
        const QJsonObject e = edflib(path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(!e.contains("error"), qPrintable(QJsonDocument(e).toJson()));
        const QJsonArray ev = e.value("signals").toArray()[0].toObject().value("samples").toArray();
        QCOMPARE(mv.size(), n);
        QCOMPARE(ev.size(), n);
        double worst = 0;
        for (int i = 0; i < n; ++i) {
            // The same float rounding the input went through.
            const double expected = double(float(ramp(i)));
            worst = std::max(worst, std::fabs(mine[i] - expected));
            // The three readers agree on the stored (negated) value.
            QVERIFY(std::fabs(mv[i].toDouble() + mine[i]) < 1e-6);
            QVERIFY(std::fabs(ev[i].toDouble() + mine[i]) < 1e-6);
        }
        // Our reader errs by at most half a step of the file's format.
        QVERIFY2(worst <= step / 2 + 1e-6, qPrintable(QString::number(worst)));
        // The 0.01 uV steps: kept in every step of the 24-bit file, gone in the 16-bit one.
        int kept = 0;
        for (int i = 1; i < n; ++i)
            if (std::fabs((mine[i] - mine[i - 1]) - 0.01) <= 2 * kBdfStep)
                ++kept;
        // Every step is kept exactly when the file is 24-bit.
        QCOMPARE(kept == n - 1, fullRange);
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
        // The file tool writes 4 channels at 200 Hz at 20 times real speed, with "start" at 0.5 s,
        // and would run for an hour of signal if not killed.
        writer.start(QStringLiteral(TALVIMARK_BIN_DIR "/talvimark-file"),
                     {"write", path, "--channels", QString::number(channels), "--rate", QString::number(rate),
                      "--seconds", "3600", "--speed", "20", "--signal", "random", "--annotation",
                      "0.5:start"});
        QVERIFY(writer.waitForStarted());
        const int bps = name.endsWith(".bdf") ? 3 : 2;
        const qint64 header = 256 * (channels + 2);
        // The same record layout as above, with 1024 annotation bytes per record.
        const qint64 recordBytes = qint64(channels) * rate * bps + ((1024 + bps - 1) / bps) * bps;
        // Wait until a few records are on disk (the writer makes 20 per second), then kill it.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() >= header + 5 * recordBytes, 60000);
        writer.kill(); // SIGKILL: no chance to close the file
        QVERIFY(writer.waitForFinished());
        // kill sends SIGKILL, so the exit counts as a crash.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const qint64 size = QFileInfo(path).size();
        // Integer division drops a partly written record: a size of header + 5.5 records gives 5.
        const qint64 complete = (size - header) / recordBytes;
        QVERIFY(complete >= 5);
        EDFReader ours(path);
        QVERIFY2(ours.open(), qPrintable(ours.errorString()));
        QVERIFY(ours.fileReader().recordCount() >= complete - 1); // the header may trail by one write
        // Our reader takes exactly the count the header declares.
        QCOMPARE(ours.fileReader().recordCount(), ours.fileReader().header().declaredRecords);
        // "start" at 0.5 s, 5,000,000 ticks.
        QCOMPARE(ours.getAnnotations().value(5000000), QStringLiteral("start"));
        const qint64 records = ours.fileReader().recordCount();

        QString failure;
        const QJsonObject e = edflib(path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(!e.contains("error"), qPrintable(QJsonDocument(e).toJson()));
        QCOMPARE(qint64(e.value("records").toDouble()), records);
        const QJsonObject m = mne(path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // MNE reads the same records, rate samples each.
        QCOMPARE(qint64(m.value("samples").toInt()), records * rate);
        // The last complete record reads the same in MNE and in ours.
        const QJsonArray last = m.value("data").toArray()[channels - 1].toArray();
        const QVector<double> mine = ours.getChannelData(channels - 1, 0, records * rate);
        // Only the last complete record, samples (records - 1) × rate up to records × rate.
        for (qint64 i = (records - 1) * rate; i < records * rate; ++i)
            QVERIFY(std::fabs(last[int(i)].toDouble() + mine[int(i)]) < 1e-6);
    }
};

QTEST_GUILESS_MAIN(TestEdfPeers)
#include "tst_edfpeers.moc"
