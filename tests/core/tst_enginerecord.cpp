// Generator -> engine -> record -> files, read back by MNE-Python and EDFlib: the montage names,
// the rate, the filtered samples (compared with the same filters run here) and the annotations,
// and the TMD and log files.
#include "enginefixture.h"

#include "dsp/filters/filterchain.h"
#include "tests/files/peerjson.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include <csignal>
#include <sys/resource.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file fails the later
// contains() checks instead of aborting the test.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Collects the "text" field of each entry in the reader's "annotations" array; a reader object
// without that key yields an empty list.
QStringList annotationTexts(const QJsonObject& reader)
{
    QStringList texts;
    for (const QJsonValue& a : reader.value(QStringLiteral("annotations")).toArray())
        texts << a.toObject().value(QStringLiteral("text")).toString();
    return texts;
}

} // namespace

class TestEngineRecord : public QObject
{
    Q_OBJECT

private slots:
    // Drives the engine with three sine channels for five seconds while recording, then checks the
    // files with two outside EDF readers and the engine's own TMD and log output.
    void generatorToFiles()
    {
        EngineFixture f(QStringLiteral("O1,O2,T3"), 250);
        QVERIFY(f.startQuiet());
        // The reference chains built below use low pass 40 Hz, high pass 1 Hz and notch 50 Hz at
        // 250 Hz, so these settings and that chain must change together.
        f.engine->setFilters(40.0f, 1.0f, 50.0f, 0.0f);
        f.engine->startSpectrumCalculation(1.0f, 0.5f, 50.0f);
        f.engine->startMetaIndexMetering(DeredoCore::Meditation, QStringLiteral("O1, O2"), 0, 100, 0, 45, 5,
                                         80, 20, 10, 10, 2, true);
        f.engine->setDataFolder(f.dir.path() + QStringLiteral("/records/"));
        QSignalSpy started(f.engine.get(), &DeredoCore::recordStarted);
        QSignalSpy stopped(f.engine.get(), &DeredoCore::recordStopped);
        const QString base = f.dir.filePath(QStringLiteral("rec/one"));
        f.engine->startRecord(base, true);
        QVERIFY(f.engine->isRecording());
        QCOMPARE(started.count(), 1);

        // One chain per channel, because each chain carries its filter state from block to block,
        // just as the engine's per-channel filtering does.
        FilterChain::Settings s;
        s.sampleRate = 250.0;
        s.highPassHz = 1.0f;
        s.lowPassHz = 40.0f;
        s.notchHz = 50.0f;
        std::vector<FilterChain> chains;
        for (int c = 0; c < 3; ++c)
            chains.emplace_back(s);
        QVector<QVector<float>> expected(3);
        // 5 s at 250 Hz in blocks of 25 samples: 1250 / 25 = 50 blocks.
        const int blocks = 5 * 250 / 25;
        for (int b = 0; b < blocks; ++b) {
            QVector<QVector<float>> in{sine(25, 10.0, 30.0, 250.0, b * 25),
                                       sine(25, 7.0, 20.0, 250.0, b * 25, 100.0),
                                       sine(25, 22.0, 10.0, 250.0, b * 25)};
            // Reported before block 30 is fed, so the gap lands at sample 30 * 25 = 750, which is
            // 750 / 250 = 3.0 s, the onset checked below; 63 * 4 = 252 packets.
            if (b == 30) // a gap the device reported: 63 frames of 4 packets
                f.engine->onPacketsLost(63 * 4);
            f.engine->addDataChannelWise(in);
            for (int c = 0; c < 3; ++c) {
                // process() filters in place. The engine already got the raw block on the line
                // above, so only the reference copy is filtered, and expected collects filtered
                // samples.
                chains[size_t(c)].process(in[c].data(), in[c].size());
                expected[c] += in[c];
            }
        }
        QVERIFY(f.engine->addAnnotation(QStringLiteral("eyes closed"), -1, 0) >= 0);
        const QStringList files = f.engine->stopRecord();
        QCOMPARE(stopped.count(), 1);
        QVERIFY(!f.engine->isRecording());
        QCOMPARE(files.value(0), base + QStringLiteral(".edf"));
        QVERIFY(files.contains(base + QStringLiteral(".log")));
        QVERIFY(files.contains(base + QStringLiteral(".tmd")));
        // The single onPacketsLost call counts as one run of 252 packets.
        QCOMPARE(f.engine->linkStatistics().packetsLost, qint64(252));
        QCOMPARE(f.engine->linkStatistics().lostRuns, 1);

        QString failure;
        // The same failure string is reused for the edflib call below, and each call is checked
        // right after it, so a failure is never carried into the next check.
        const QJsonObject mne = runPeerJson(QStringLiteral("/usr/bin/python3"),
                                            {QStringLiteral(TALVIMARK_FILES_TESTS "/mne_read.py"),
                                             base + QStringLiteral(".edf"), QStringLiteral("100000")},
                                            &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(mne.value(QStringLiteral("channels")).toArray().toVariantList(),
                 (QVariantList{QStringLiteral("O1"), QStringLiteral("O2"), QStringLiteral("T3")}));
        QCOMPARE(mne.value(QStringLiteral("rate")).toDouble(), 250.0);
        QCOMPARE(mne.value(QStringLiteral("samples")).toInt(), 5 * 250);
        const QJsonArray data = mne.value(QStringLiteral("data")).toArray();
        for (int c = 0; c < 3; ++c) {
            const QJsonArray v = data[c].toArray();
            QCOMPARE(v.size(), 1250);
            for (int i = 0; i < v.size(); ++i) // stored negated, at the file's resolution
                QVERIFY2(std::fabs(-v[i].toDouble() - expected[c][i]) < 0.51,
                         qPrintable(QStringLiteral("channel %1 sample %2").arg(c).arg(i)));
        }
        const QStringList mneAnnotations = annotationTexts(mne);
        QVERIFY2(mneAnnotations.contains(QStringLiteral("Lost 252 packets")),
                 qPrintable(mneAnnotations.join('|')));
        QVERIFY(mneAnnotations.contains(QStringLiteral("eyes closed")));
        // The gap annotation stands where the gap is: after 30 blocks of 25 samples at 250 Hz.
        for (const QJsonValue& a : mne.value(QStringLiteral("annotations")).toArray())
            if (a.toObject().value(QStringLiteral("text")).toString().startsWith(QLatin1String("Lost")))
                QCOMPARE(a.toObject().value(QStringLiteral("onset")).toDouble(), 3.0);

        // A second, independent reader of the same EDF, here checking only that the gap annotation
        // survives.
        const QJsonObject edflib =
            runPeerJson(QStringLiteral(TALVIMARK_BIN_DIR "/edflibcheck"),
                        {base + QStringLiteral(".edf"), QStringLiteral("100000")}, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(annotationTexts(edflib).contains(QStringLiteral("Lost 252 packets")));

        // TMD: one frame per block with the per-channel keys; the log has the start events.
        const QByteArray tmd = readAll(base + QStringLiteral(".tmd"));
        // Per-channel keys such as alpha_O1 and Q_T3 come from the spectrum and meta-index
        // metering started at the top of the test.
        QVERIFY(tmd.contains("alpha_O1") && tmd.contains("Q_T3") && tmd.contains("meditation"));
        const QByteArray log = readAll(base + QStringLiteral(".log"));
        QVERIFY(log.contains("\tChannels\tO1,O2,T3\r\n"));
        QVERIFY(log.contains("\tLOST_PACKETS\t252\r\n"));
        QVERIFY(log.contains("\tStopRecord\t"));
    }

    // A write that fails (here the file-size limit) ends the record cleanly, and the engine
    // goes on streaming: later blocks still reach the buffers and the results.
    void failedWriteStopsRecordNotEngine()
    {
        EngineFixture f(QStringLiteral("O1,O2,T3"), 250);
        QVERIFY(f.startQuiet());
        QSignalSpy stopped(f.engine.get(), &DeredoCore::recordStopped);
        QSignalSpy results(f.engine.get(), &DeredoCore::newDeredoDataResult);
        const QString base = f.dir.filePath(QStringLiteral("full/rec"));
        f.engine->startRecord(base, false);
        QVERIFY(f.engine->isRecording());

        // Without ignoring SIGXFSZ, a write past the file-size limit would kill the test process;
        // ignored, the write fails with an error that the record writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lowered = old;
        // An 8000-byte cap on any file this process writes, small enough that the EDF hits it
        // within the 100 blocks fed below.
        lowered.rlim_cur = rlim_t(8000);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
        for (int b = 0; b < 100; ++b)
            f.engine->addDataChannelWise({sine(25, 10.0, 30.0, 250.0, b * 25),
                                          sine(25, 7.0, 20.0, 250.0, b * 25),
                                          sine(25, 22.0, 10.0, 250.0, b * 25)});
        // The limit is restored before any check runs, so a failing check and later tests are not
        // left with the lowered cap.
        setrlimit(RLIMIT_FSIZE, &old);

        // One result per block: all 100 blocks were processed, including those fed after the
        // record stopped.
        QCOMPARE(results.count(), 100);
        // 100 blocks * 25 samples = 2500 filtered samples on channel 0, so no block was dropped
        // when the write failed.
        QCOMPARE(f.engine->getFilteredData()[0].size(), 2500);
        QVERIFY(QFileInfo(base + QStringLiteral(".edf")).size() <= 8000);
        // The writer's failure report stops the record; the engine keeps streaming.
        QVERIFY(!f.engine->isRecording());
        QCOMPARE(stopped.count(), 1);
        QVERIFY(!f.engine->lastRecordError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEngineRecord)
#include "tst_enginerecord.moc"
