// talvimark-file: info, dump and write as a user runs them, and its errors. Values and times are
// checked against MNE-Python and EDFlib (edflibcheck) where a peer reads the same file, and
// against hand-made fixtures (edffixture.*) where the expected sample is known by construction.
#include "edffixture.h"
#include "files/edfreader.h"
#include "files/textdatafile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Runs the talvimark-file binary as a child process and checks its exit code, standard output and
// standard error. run starts any program and gathers a Run. tool points run at the built binary.
// peer runs a second reader the same way and parses its standard output as JSON. Each slot then
// compares the tool's CSV (split by parseCsv) or JSON with that peer's values, or with values
// known from how a fixture was built. Fixtures are written by writeFile into one temporary
// directory that lives as long as the test object and is checked in initTestCase, and rows of a
// data-driven slot reuse the same file names there.
struct Run
{
    // Stays -1 when the process does not finish in time or does not exit normally, so a test
    // expecting 0 or 2 fails instead of reading a stale code.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks up to 120000 ms. On timeout it returns at once with exitCode -1 and both outputs empty,
// without reading anything the process wrote.
Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    // A crash yields -1 rather than the undefined exit code QProcess reports for an abnormal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

Run tool(const QStringList& args)
{
    // The path is joined at compile time by adjacent string literals, so the tests run the binary
    // from the build directory, not one found on PATH.
    return run(QStringLiteral(TALVIMARK_BIN_DIR "/talvimark-file"), args);
}

// A peer reader's JSON; an empty object (and a QVERIFY2 message in *failure) when it failed.
QJsonObject peer(const QString& program, const QStringList& args, QString* failure)
{
    // Any peer output that is not a JSON object counts as failure, whatever the exit code. A peer
    // that exits nonzero but prints an object is returned as is, which is why callers also reject
    // an "error" key.
    const Run r = run(program, args);
    const QJsonDocument doc = QJsonDocument::fromJson(r.out);
    if (!doc.isObject()) {
        *failure =
            QStringLiteral("%1: exit %2, %3").arg(program).arg(r.exitCode).arg(QString::fromUtf8(r.err));
        return {};
    }
    return doc.object();
}

QJsonObject mne(const QString& path, QString* failure)
{
    // The script comes from the test source directory and gets the file path and the same fixed
    // second argument that edflib passes to its program.
    return peer(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(TALVIMARK_TEST_SOURCE "/mne_read.py"), path, QStringLiteral("100000")},
                failure);
}

QJsonObject edflib(const QString& path, QString* failure)
{
    // The checker is a binary built next to the tool, run with the path and the same fixed second
    // argument as mne.
    return peer(QStringLiteral(TALVIMARK_BIN_DIR "/edflibcheck"), {path, QStringLiteral("100000")}, failure);
}

// CSV output of dump: the header's names and the rows as numbers.
struct Table
{
    QList<QByteArray> names;
    QVector<QVector<double>> rows;
};

// trimmed() drops the final newline, so there is no empty last row. For example "time,A\n0.5,-3\n"
// gives names {"time","A"} and one row {0.5,-3}. Output with only a header gives no rows. A field
// that is not a number reads as 0.
Table parseCsv(const QByteArray& text)
{
    Table t;
    const QList<QByteArray> lines = text.trimmed().split('\n');
    t.names = lines.value(0).split(',');
    for (int i = 1; i < lines.size(); ++i) {
        QVector<double> row;
        for (const QByteArray& field : lines[i].split(','))
            row << field.toDouble();
        t.rows << row;
    }
    return t;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Succeeds only when the open works and every byte is written. WriteOnly truncates, so a fixed
    // name reused by another row holds only the new bytes.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An EDF+ fixture of one data signal X (samplesPerRecord samples per record of `duration`
// seconds) whose records start at the given onsets; sample i of record r holds the digital
// value 10 × r + i, so a row of the dump names the sample it came from.
EdfFixture timedFixture(const QByteArray& reserved, const QVector<double>& onsets, int samplesPerRecord,
                        const QByteArray& duration = "1")
{
    EdfFixture f;
    f.reserved = reserved;
    f.duration = duration;
    FixtureSignal s("X");
    s.samplesPerRecord = samplesPerRecord;
    // The annotation signal gets the full 16-bit digital range and 16 samples per record, and it
    // carries the record-onset TALs.
    FixtureSignal a("EDF Annotations");
    a.annotation = true;
    a.digitalMin = "-32768";
    a.digitalMax = "32767";
    a.samplesPerRecord = 16;
    f.signalList = {s, a};
    // An empty reserved field means plain EDF, so the fixture has only X and no annotation signal
    // to give record onsets.
    if (reserved.isEmpty())
        f.signalList = {s};
    // With onsets {0, 1, 10} and 2 samples per record, the records hold digital {0,1}, {10,11} and
    // {20,21}.
    for (int r = 0; r < onsets.size(); ++r) {
        QVector<int> values;
        for (int i = 0; i < samplesPerRecord; ++i)
            values << 10 * r + i;
        // The second entry is the annotation signal's slot, left empty because its content comes
        // from tals.
        f.digital.append({values, {}});
        // Each record's TAL puts its onset in the annotation signal's slot.
        f.tals.append({{}, EdfFixture::tal(onsets[r])});
    }
    return f;
}

} // namespace

// QtTest runs the private slots in declaration order, each *_data slot just before its slot, and
// all of them share m_dir.
class TestFileTool : public QObject
{
    Q_OBJECT

private:
    // QTemporaryDir removes itself and its contents by default when the test object is destroyed.
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Writes a BDF file with the tool and checks the header fields, signals and annotations that
    // info reports. It then checks dump's CSV and JSON against what EDFReader reads from the same
    // file.
    void writeInfoDump()
    {
        const QString path = m_dir.filePath("tool.bdf");
        // The second annotation's text contains a space and is passed as one argument, so info
        // must return it whole.
        Run r = tool({"write", path, "--channels", "3", "--rate", "128", "--seconds", "2", "--signal", "sine",
                      "--annotation", "0.25:first", "--annotation", "1.5:second one"});
        QVERIFY2(r.exitCode == 0, r.err.constData());

        r = tool({"info", path});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject info = QJsonDocument::fromJson(r.out).object();
        // Annotations make the file BDF+ with an annotation signal after the three data channels.
        QCOMPARE(info.value("format").toString(), QStringLiteral("BDF+C"));
        QCOMPARE(info.value("records").toInt(), 2);
        QCOMPARE(info.value("duration").toDouble(), 2.0);
        QCOMPARE(info.value("dataSeconds").toDouble(), 2.0);
        QCOMPARE(info.value("firstSample").toDouble(), 0.0);
        QCOMPARE(info.value("recordDuration").toDouble(), 1.0);
        QVERIFY(QDateTime::fromString(info.value("start").toString(), Qt::ISODate).isValid());
        const QJsonArray sigs = info.value("signals").toArray();
        // Three data channels plus the annotation signal at index 3, which dump leaves out of its
        // columns.
        QCOMPARE(sigs.size(), 4);
        QCOMPARE(sigs[1].toObject().value("label").toString(), QStringLiteral("Ch2"));
        QCOMPARE(sigs[1].toObject().value("dimension").toString(), QStringLiteral("uV"));
        QCOMPARE(sigs[1].toObject().value("physicalMin").toDouble(), -32767.0);
        QCOMPARE(sigs[1].toObject().value("rate").toDouble(), 128.0);
        QCOMPARE(sigs[1].toObject().value("prefilter").toString(), QStringLiteral("0"));
        QVERIFY(sigs[3].toObject().value("annotation").toBool());
        const QJsonArray anns = info.value("annotations").toArray();
        QCOMPARE(anns.size(), 2);
        QCOMPARE(anns[1].toObject().value("onset").toDouble(), 1.5);
        QCOMPARE(anns[1].toObject().value("text").toString(), QStringLiteral("second one"));
        QVERIFY(info.value("warnings").toArray().isEmpty());
        QVERIFY(info.value("patient").toString().startsWith("X X X X"));

        // Our recordings store each microvolt value negated, and dump shows what is stored.
        EDFReader reader(path);
        QVERIFY(reader.open());
        // At 128 Hz, 0.5 s to 1.5 s with the end excluded is 128 rows, and the first row is sample
        // 0.5 × 128 = 64.
        r = tool({"dump", path, "--start", "0.5", "--end", "1.5"});
        QCOMPARE(r.exitCode, 0);
        const Table t = parseCsv(r.out);
        QCOMPARE(t.rows.size(), 128);
        QCOMPARE(t.names, (QList<QByteArray>{"time", "Ch1", "Ch2", "Ch3"}));
        QCOMPARE(t.rows[0][0], 0.5);
        for (int c = 0; c < 3; ++c)
            QVERIFY(qAbs(t.rows[0][c + 1] + reader.getChannelData(c, 64, 1).value(0)) < 1e-6);

        // With --end 0.1 at 128 Hz, the samples before 0.1 s are 0 to 12, since 0.1 × 128 = 12.8.
        // That gives 13 times, the last being 12/128.
        r = tool({"dump", path, "--format", "json", "--end", "0.1"});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject j = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(j.value("rate").toDouble(), 128.0);
        QCOMPARE(j.value("channels").toArray().size(), 3);
        QCOMPARE(j.value("time").toArray().size(), 13);
        QCOMPARE(j.value("time").toArray()[12].toDouble(), 12.0 / 128);
        // data is indexed by channel, then by sample. Channel 2 holds 13 values, and its sample 5
        // is checked against the reader.
        QCOMPARE(j.value("data").toArray()[2].toArray().size(), 13);
        QVERIFY(qAbs(j.value("data").toArray()[2].toArray()[5].toDouble() +
                     reader.getChannelData(2, 5, 1).value(0)) < 1e-6);
    }

    // Regression: --seconds 2.5 wrote two records and dropped the last half second, and an
    // annotation at 2.5 s then lay past the data, where MNE drops it. The partial second is now
    // kept, padded with zeros; MNE reads every sample and the annotation, and dump shows the
    // values MNE shows (the file's physical values, not negated).
    void writePartialSecond_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<double>("annotationAt");
        // 200 Hz for 2.5 s writes 500 samples into 3 one-second records, so 600 samples per
        // channel with 100 of padding.
        QTest::newRow("EDF 200 Hz, 2.5 s") << "partial.edf" << 200 << "2.5" << 2.5;
        // 128 Hz for 1.25 s writes 160 samples into 2 records of 128, and the annotation lies
        // inside the data.
        QTest::newRow("BDF 128 Hz, 1.25 s") << "partial.bdf" << 128 << "1.25" << 1.0;
        // A recording shorter than one record: 30 samples padded to 100, with the annotation just
        // before the data end at 0.3 s.
        QTest::newRow("EDF 100 Hz, 0.3 s") << "short.edf" << 100 << "0.3" << 0.29;
    }

    void writePartialSecond()
    {
        QFETCH(QString, name);
        QFETCH(int, rate);
        QFETCH(QString, seconds);
        QFETCH(double, annotationAt);
        const QString path = m_dir.filePath(name);
        const int channels = 2;
        Run r = tool({"write", path, "--channels", QString::number(channels), "--rate", QString::number(rate),
                      "--seconds", seconds, "--signal", "random", "--annotation",
                      QStringLiteral("%1:late").arg(annotationAt)});
        QVERIFY2(r.exitCode == 0, r.err.constData());

        // written is the count of real samples, e.g. lround(2.5 × 200) = 500. records counts
        // one-second records, e.g. ceil(2.5) = 3. The padding is records × rate − written.
        const int written = int(std::lround(seconds.toDouble() * rate));
        const int records = int(std::ceil(seconds.toDouble()));
        QString failure;
        const QJsonObject m = mne(path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // MNE must see every record, padding included, so the partial second is not dropped.
        QCOMPARE(m.value("samples").toInt(), records * rate);
        const QJsonArray anns = m.value("annotations").toArray();
        QCOMPARE(anns.size(), 1);
        QCOMPARE(anns[0].toObject().value("text").toString(), QStringLiteral("late"));
        QVERIFY(qAbs(anns[0].toObject().value("onset").toDouble() - annotationAt) < 1e-6);

        r = tool({"dump", path});
        QCOMPARE(r.exitCode, 0);
        const Table t = parseCsv(r.out);
        // Dump must show the same count of rows as MNE's samples, padding included.
        QCOMPARE(t.rows.size(), records * rate);
        const QJsonArray data = m.value("data").toArray();
        for (int c = 0; c < channels; ++c) {
            const QJsonArray peerValues = data[c].toArray();
            // Counts samples in the last record, before the padding, whose magnitude exceeds 1.0.
            // A nonzero count shows the partial second's random data was kept rather than zeroed.
            // For the 0.3 s row the last record is also the first, starting at sample 0.
            int dataInLastSecond = 0;
            for (int i = 0; i < records * rate; ++i) {
                const double v = peerValues[i].toDouble();
                // Every sample, padding included, must match MNE to 1e-6, so dump reports the
                // file's physical values with the same sign MNE reports.
                QVERIFY2(qAbs(t.rows[i][c + 1] - v) < 1e-6,
                         qPrintable(QStringLiteral("channel %1 sample %2: %3, MNE %4")
                                        .arg(c)
                                        .arg(i)
                                        .arg(t.rows[i][c + 1])
                                        .arg(v)));
                // Zero is stored to the nearest digital step (half a microvolt off in EDF).
                if (i >= written)
                    QVERIFY2(qAbs(v) <= 0.5, qPrintable(QString::number(v)));
                else if (i >= (records - 1) * rate && qAbs(v) > 1.0)
                    ++dataInLastSecond;
            }
            // Checked per channel, so each channel must keep data in its partial second.
            QVERIFY(dataInLastSecond > 0);
        }
    }

    // Regression: --start/--end counted samples from the first one and skipped gaps while the
    // time column is file time, so --start 5 on an EDF+D file returned t = 7.0.
    void dumpRangeInFileTime_data()
    {
        // reserved selects EDF+D, EDF+C or, when empty, plain EDF without an annotation signal.
        QTest::addColumn<QByteArray>("reserved");
        QTest::addColumn<QVector<double>>("onsets");
        QTest::addColumn<QByteArray>("duration");
        // Extra arguments for dump. Empty means the whole file.
        QTest::addColumn<QStringList>("range");
        // Expected time column, in file time as given by the record onsets.
        QTest::addColumn<QVector<double>>("times");
        // Expected digital values, which by construction name the record and sample each row came
        // from.
        QTest::addColumn<QVector<int>>("digital");
        // Records of two samples at 0, 1 and 10 s: times 0, 0.5, 1, 1.5, 10, 10.5.
        const QVector<double> gap{0, 1, 10};
        QTest::newRow("EDF+D whole") << QByteArray("EDF+D") << gap << QByteArray("1") << QStringList()
                                     << QVector<double>{0, 0.5, 1, 1.5, 10, 10.5}
                                     << QVector<int>{0, 1, 10, 11, 20, 21};
        // No sample lies in [5, 10), so the output starts at the record with onset 10.
        QTest::newRow("EDF+D start in the gap")
            << QByteArray("EDF+D") << gap << QByteArray("1") << QStringList{"--start", "5"}
            << QVector<double>{10, 10.5} << QVector<int>{20, 21};
        QTest::newRow("EDF+D across the gap")
            << QByteArray("EDF+D") << gap << QByteArray("1") << QStringList{"--start", "1", "--end", "10.5"}
            << QVector<double>{1, 1.5, 10} << QVector<int>{10, 11, 20};
        QTest::newRow("EDF+D end is exclusive")
            << QByteArray("EDF+D") << gap << QByteArray("1") << QStringList{"--start", "0.5", "--end", "1"}
            << QVector<double>{0.5} << QVector<int>{1};
        // An empty range still exits 0, with just the header line.
        QTest::newRow("EDF+D range inside the gap")
            << QByteArray("EDF+D") << gap << QByteArray("1") << QStringList{"--start", "1.6", "--end", "9"}
            << QVector<double>{} << QVector<int>{};
        // A start between two samples selects the first sample at or after it, here 10.5.
        QTest::newRow("EDF+D start between samples")
            << QByteArray("EDF+D") << gap << QByteArray("1") << QStringList{"--start", "10.25"}
            << QVector<double>{10.5} << QVector<int>{21};
        // Starting after the last sample (10.5) gives no rows and no error.
        QTest::newRow("EDF+D start past the end")
            << QByteArray("EDF+D") << gap << QByteArray("1") << QStringList{"--start", "11"}
            << QVector<double>{} << QVector<int>{};
        // Records out of order (a damaged file, warned about): every sample in range, in file order.
        QTest::newRow("EDF+D records out of order")
            << QByteArray("EDF+D") << QVector<double>{10, 0.5} << QByteArray("1")
            << QStringList{"--start", "1", "--end", "11"} << QVector<double>{10, 10.5, 1}
            << QVector<int>{0, 1, 11};
        // A recording that starts a quarter second after its header's start.
        QTest::newRow("EDF+C sub-second start")
            << QByteArray("EDF+C") << QVector<double>{0.25, 1.25} << QByteArray("1")
            << QStringList{"--start", "0.2", "--end", "1.3"} << QVector<double>{0.25, 0.75, 1.25}
            << QVector<int>{0, 1, 10};
        // Two-second records of two samples space samples 1 s apart: times 0 to 5. The range [1,
        // 4) gives times 1, 2, 3 with digital 1, 10, 11.
        QTest::newRow("EDF 2 s records") << QByteArray() << QVector<double>{0, 2, 4} << QByteArray("2")
                                         << QStringList{"--start", "1", "--end", "4"}
                                         << QVector<double>{1, 2, 3} << QVector<int>{1, 10, 11};
    }

    // Every row rewrites range.edf with two samples per record. In the out-of-order row, record 0
    // at 10 s holds digital 0 and 1, and record 1 at 0.5 s holds 10 and 11. The range [1, 11)
    // therefore keeps 10, 10.5 and then 1 s, in file order.
    void dumpRangeInFileTime()
    {
        QFETCH(QByteArray, reserved);
        QFETCH(QVector<double>, onsets);
        QFETCH(QByteArray, duration);
        QFETCH(QStringList, range);
        QFETCH(QVector<double>, times);
        QFETCH(QVector<int>, digital);
        const EdfFixture f = timedFixture(reserved, onsets, 2, duration);
        const QString path = m_dir.filePath("range.edf");
        QVERIFY(writeFile(path, f.build()));
        const Run r = tool(QStringList{"dump", path} + range);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const Table t = parseCsv(r.out);
        // Only X becomes a column. The annotation signal is never dumped, and the plain EDF row
        // has none.
        QCOMPARE(t.names, (QList<QByteArray>{"time", "X"}));
        QCOMPARE(t.rows.size(), times.size());
        for (int i = 0; i < times.size(); ++i) {
            QCOMPARE(t.rows[i][0], times[i]);
            // Expected values are the fixture's own digital-to-physical conversion of X, so any
            // digital value off by one fails the 1e-9 tolerance.
            QVERIFY(qAbs(t.rows[i][1] - EdfFixture::physical(f.signalList[0], digital[i])) < 1e-9);
        }
    }

    // Regression: info gave the data time of an EDF+D file as its duration and dropped the
    // sub-second start. EDFlib is the peer for continuous files (it refuses EDF+D).
    void infoSpanAndStart_data()
    {
        QTest::addColumn<QByteArray>("reserved");
        QTest::addColumn<QVector<double>>("onsets");
        QTest::addColumn<QByteArray>("duration");
        // Onset of the earliest record, whatever its place in the file.
        QTest::addColumn<double>("firstSample");
        // End of the latest record minus the earliest onset. For onsets {10, 0.5, 20} with 1 s
        // records this is 21 − 0.5 = 20.5.
        QTest::addColumn<double>("span");
        // Record count times record duration, gaps excluded: three 1 s records give 3.0.
        QTest::addColumn<double>("dataSeconds");
        QTest::newRow("EDF+D with a gap") << QByteArray("EDF+D") << QVector<double>{0.25, 1.25, 10.25}
                                          << QByteArray("1") << 0.25 << 11.0 << 3.0;
        // Onsets 3, 4 and 19 give a span of 19 + 1 − 3 = 17 s.
        QTest::newRow("EDF+D starting late")
            << QByteArray("EDF+D") << QVector<double>{3, 4, 19} << QByteArray("1") << 3.0 << 17.0 << 3.0;
        QTest::newRow("EDF+D records out of order")
            << QByteArray("EDF+D") << QVector<double>{10, 0.5, 20} << QByteArray("1") << 0.5 << 20.5 << 3.0;
        QTest::newRow("EDF+C sub-second start") << QByteArray("EDF+C") << QVector<double>{0.125, 1.125, 2.125}
                                                << QByteArray("1") << 0.125 << 3.0 << 3.0;
        // Two half-second records from 0.75 s end at 1.75 s, so both span and data time are 1.0.
        QTest::newRow("EDF+C half-second records")
            << QByteArray("EDF+C") << QVector<double>{0.75, 1.25} << QByteArray("0.5") << 0.75 << 1.0 << 1.0;
        // Plain EDF has no record onsets, so the first sample is at 0 and two 2 s records give 4
        // s.
        QTest::newRow("plain EDF") << QByteArray() << QVector<double>{0, 2} << QByteArray("2") << 0.0 << 4.0
                                   << 4.0;
    }

    void infoSpanAndStart()
    {
        QFETCH(QByteArray, reserved);
        QFETCH(QVector<double>, onsets);
        QFETCH(QByteArray, duration);
        QFETCH(double, firstSample);
        QFETCH(double, span);
        QFETCH(double, dataSeconds);
        const QString path = m_dir.filePath("span.edf");
        // Four samples per record here. This file is rewritten for each row.
        QVERIFY(writeFile(path, timedFixture(reserved, onsets, 4, duration).build()));
        const Run r = tool({"info", path});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QJsonObject info = QJsonDocument::fromJson(r.out).object();
        // start is the same for every row, to the whole second, while the sub-second offset
        // appears only in firstSample.
        QCOMPARE(info.value("start").toString(), QStringLiteral("2024-03-05T14:07:09"));
        QCOMPARE(info.value("firstSample").toDouble(), firstSample);
        QCOMPARE(info.value("duration").toDouble(), span);
        QCOMPARE(info.value("dataSeconds").toDouble(), dataSeconds);
        // EDF+D rows stop here, without the peer.
        if (reserved == "EDF+D")
            return;
        QString failure;
        const QJsonObject e = edflib(path, &failure);
        QVERIFY2(failure.isEmpty() && !e.contains("error"), qPrintable(failure + QJsonDocument(e).toJson()));
        // The peer reports these times in units of 1e-7 s, so they are divided to compare in
        // seconds.
        QCOMPARE(e.value("subsecond").toDouble() / 1e7, firstSample);
        QCOMPARE(e.value("duration").toDouble() / 1e7, span);
    }

    // Regression: only the signals at the first data signal's rate could be dumped, and every
    // value came out negated (a BioSemi Status channel too). EDFlib reads each signal at its own
    // rate and shows the physical values every EDF tool shows.
    void dumpSignals_data()
    {
        QTest::addColumn<QStringList>("signalArguments");
        // Labels of the columns expected after time, in output order.
        QTest::addColumn<QStringList>("columns"); // expected, by label
        // Expected rate of the rows, giving 3 × rate rows and times i / rate.
        QTest::addColumn<double>("rate");         // 0: expect an error
        QTest::addColumn<QByteArray>("message");  // in the error, or in a warning
        // With no --signals, dump takes the first data signal's rate, 4 Hz. ECG, at 2 Hz, is left
        // out and named in a warning on stderr.
        QTest::newRow("default: the first rate")
            << QStringList() << QStringList{"Fp1", "Fp2", "Status"} << 4.0 << QByteArray("ECG (2 Hz)");
        QTest::newRow("the other rate by label")
            << QStringList{"ECG"} << QStringList{"ECG"} << 2.0 << QByteArray();
        // Numbers count from 1 in file order, so 4 is Status and 1 is Fp1, and the columns follow
        // the order asked.
        QTest::newRow("by number, in the order asked")
            << QStringList{"4,1"} << QStringList{"Status", "Fp1"} << 4.0 << QByteArray();
        // Repeated --signals options add up, and labels and numbers can be mixed.
        QTest::newRow("repeated option, label and number")
            << QStringList{"Fp2", "4"} << QStringList{"Fp2", "Status"} << 4.0 << QByteArray();
        QTest::newRow("rates mixed") << QStringList{"Fp1,ECG"} << QStringList() << 0.0
                                     << QByteArray("different rates");
        QTest::newRow("annotation signal")
            << QStringList{"BDF Annotations"} << QStringList() << 0.0 << QByteArray("annotations");
        // There are five signals, so 6 is rejected and the error quotes the argument.
        QTest::newRow("number past the end")
            << QStringList{"6"} << QStringList() << 0.0 << QByteArray("\"6\"");
        QTest::newRow("unknown label") << QStringList{"Cz"} << QStringList() << 0.0 << QByteArray("\"Cz\"");
        // A trailing comma leaves an empty item, which is an error rather than being skipped.
        QTest::newRow("empty item") << QStringList{"Fp1,"} << QStringList() << 0.0 << QByteArray("empty");
    }

    // Builds one three-record BDF+ fixture with signals at two rates, runs dump with the row's
    // --signals items, and checks either the single-line error or each column against EDFlib's
    // samples.
    void dumpSignals()
    {
        QFETCH(QStringList, signalArguments);
        QFETCH(QStringList, columns);
        QFETCH(double, rate);
        QFETCH(QByteArray, message);

        // A BDF+ file as BioSemi-style software writes it: EEG at 4 Hz, ECG at 2 Hz and a 24-bit
        // trigger channel whose physical range equals its digital range.
        EdfFixture f;
        f.bdf = true;
        f.reserved = "BDF+C";
        const QStringList labels{"Fp1", "ECG", "Fp2", "Status", "BDF Annotations"};
        for (const QString& label : labels) {
            // Every signal starts with the full 24-bit digital range and a physical range of the
            // same size. ECG gets 2 samples per record and the others 4; Status and the annotation
            // signal are overridden below.
            FixtureSignal s(label.toLatin1());
            s.digitalMin = "-8388608";
            s.digitalMax = "8388607";
            s.physicalMin = "-262144";
            s.physicalMax = "262143";
            s.samplesPerRecord = label == "ECG" ? 2 : 4;
            f.signalList << s;
        }
        f.signalList[3].dimension = "Boolean";
        f.signalList[3].physicalMin = "-8388608";
        // With equal physical and digital ranges, Status's physical value equals its digital
        // value.
        f.signalList[3].physicalMax = "8388607";
        f.signalList[4].annotation = true;
        // The annotation signal needs its own sample count for the TAL bytes, not the data rate.
        f.signalList[4].samplesPerRecord = 12;
        for (int r = 0; r < 3; ++r) {
            const int status = 0x680000 + r; // trigger bits in the top byte
            // Entries follow labels: Fp1 holds values near both ends of the 24-bit range, so a
            // sign or scale error shows up.
            f.digital.append({{-5000 * r, 17, 8000000, -8000000},
                              {100 + r, -100 - r},
                              {r, -r, 3 * r, 4},
                              {status, status, status + 1, status},
                              {}});
            // Each record gets a TAL with onset r, making records contiguous from 0.
            f.tals.append({{}, {}, {}, {}, EdfFixture::tal(r)});
        }
        const QString path = m_dir.filePath("mixed.bdf");
        QVERIFY(writeFile(path, f.build()));

        QStringList args{"dump", path};
        // Each item is passed as its own --signals option, so rows with two items test repeated
        // options.
        for (const QString& s : signalArguments)
            args << "--signals" << s;
        const Run r = tool(args);
        if (rate == 0) {
            // Every rejected selection must exit 2 with nothing on stdout and exactly one line on
            // stderr.
            QCOMPARE(r.exitCode, 2);
            QVERIFY(r.out.isEmpty());
            QCOMPARE(r.err.count('\n'), 1);
            QVERIFY2(r.err.contains(message), r.err.constData());
            return;
        }
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // A successful run may still warn. The default row expects the skipped signal named.
        if (!message.isEmpty())
            QVERIFY2(r.err.contains(message), r.err.constData());
        const Table t = parseCsv(r.out);
        QCOMPARE(t.names.size(), columns.size() + 1);
        // Three records give 3 × rate rows: 12 at 4 Hz, or 6 for ECG alone.
        QCOMPARE(t.rows.size(), int(3 * rate));

        QString failure;
        const QJsonObject e = edflib(path, &failure);
        QVERIFY2(failure.isEmpty() && !e.contains("error"), qPrintable(failure + QJsonDocument(e).toJson()));
        const QJsonArray peerSignals = e.value("signals").toArray();
        for (int c = 0; c < columns.size(); ++c) {
            QCOMPARE(QString::fromLatin1(t.names[c + 1]), columns[c]);
            const QJsonArray samples =
                peerSignals[labels.indexOf(columns[c])].toObject().value("samples").toArray();
            QCOMPARE(samples.size(), t.rows.size());
            for (int i = 0; i < t.rows.size(); ++i) {
                QCOMPARE(t.rows[i][0], i / rate);
                // The tolerance is relative because values reach the millions, where 1e-6 alone
                // would be below the precision of the printed number.
                QVERIFY2(qAbs(t.rows[i][c + 1] - samples[i].toDouble()) <
                             1e-6 * (1 + qAbs(samples[i].toDouble())),
                         qPrintable(QStringLiteral("%1[%2]: %3, EDFlib %4")
                                        .arg(columns[c])
                                        .arg(i)
                                        .arg(t.rows[i][c + 1])
                                        .arg(samples[i].toDouble())));
            }
        }
        if (columns.contains("Status"))
            QCOMPARE(t.rows[0][1 + columns.indexOf("Status")], double(0x680000));
    }

    void dumpTextDataFile_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("expected");
        // The file stores each value negated, as EDF does; dump shows what is stored.
        QTest::newRow("from 0.5 s") << QStringList{"--start", "0.5"}
                                    << QByteArray("time,A,B\n0.5,-3,3\n0.75,-4,4\n1,-5,5\n");
        // At 4 Hz the times are 0, 0.25, 0.5, 0.75 and 1. [0.25, 0.75) keeps two samples, and B's
        // stored −2 and −3 show as 2 and 3.
        QTest::newRow("one signal, a range")
            << QStringList{"--signals", "B", "--start", "0.25", "--end", "0.75"}
            << QByteArray("time,B\n0.25,2\n0.5,3\n");
        // "2,1" orders the columns B then A, and --end 0.5 keeps times 0 and 0.25. The JSON is one
        // line, with integers printed without decimals.
        QTest::newRow("json") << QStringList{"--signals", "2,1", "--end", "0.5", "--format", "json"}
                              << QByteArray("{\"rate\":4,\"channels\":[\"B\",\"A\"],\"time\":[0,0.25],"
                                            "\"data\":[[1,2],[-1,-2]]}\n");
    }

    void dumpTextDataFile()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, expected);
        const QString path = m_dir.filePath("t.tdf");
        {
            // The inner scope destroys the writer after close, so the file is complete before the
            // tool reads it.
            TextDataFile f(path);
            QVERIFY(f.openForWrite({"A", "B"}, 4));
            // One list per channel: A gets 1 to 5 and B gets −1 to −5, five samples each at 4 Hz.
            QVERIFY(f.writeMultiSamples({{1, 2, 3, 4, 5}, {-1, -2, -3, -4, -5}}));
            f.close();
        }
        const Run r = tool(QStringList{"dump", path} + options);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // Compares the exact bytes, so number formatting, column order and the final newline are
        // all fixed.
        QCOMPARE(r.out, expected);
    }

    // Every command and option the tool accepts is in --help, which succeeds wherever it is.
    void help_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("-h") << QStringList{"-h"};
        // --help after a command wins, even though x.edf does not exist.
        QTest::newRow("after a command") << QStringList{"dump", "x.edf", "--help"};
    }

    void help()
    {
        QFETCH(QStringList, args);
        const Run r = tool(args);
        QCOMPARE(r.exitCode, 0);
        // Help goes to stdout only.
        QVERIFY(r.err.isEmpty());
        // "--signal " with its trailing space tells the write option apart from dump's --signals.
        for (const char* word : {"info FILE", "dump FILE", "write FILE", "--signals", "--start", "--end",
                                 "--format", "--channels", "--rate", "--seconds", "--signal ", "--annotation",
                                 "--speed", "physical values", "negated", "sine", "random"})
            QVERIFY2(r.out.contains(word), word);
    }

    void errors_data()
    {
        // A leading '@' marks a name that errors() resolves inside m_dir.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList();
        QTest::newRow("unknown command") << QStringList{"frobnicate", "x"};
        QTest::newRow("missing file") << QStringList{"info", "/nonexistent/x.edf"};
        // The garbage file is 300 bytes of 'z', long enough to read yet no EDF header.
        QTest::newRow("not an EDF file") << QStringList{"info", "@garbage"};
        QTest::newRow("dump not an EDF file") << QStringList{"dump", "@garbage"};
        // These rows use a valid file, so only the option fails.
        QTest::newRow("dump bad format") << QStringList{"dump", "@valid.edf", "--format", "xml"};
        QTest::newRow("dump bad start") << QStringList{"dump", "@valid.edf", "--start", "soon"};
        QTest::newRow("dump negative start") << QStringList{"dump", "@valid.edf", "--start", "-1"};
        QTest::newRow("dump end before start")
            << QStringList{"dump", "@valid.edf", "--start", "2", "--end", "1"};
        QTest::newRow("dump unknown option") << QStringList{"dump", "@valid.edf", "--fast", "1"};
        QTest::newRow("dump option without value") << QStringList{"dump", "@valid.edf", "--signals"};
        QTest::newRow("write no channels")
            << QStringList{"write", "@out.edf", "--rate", "100", "--seconds", "1"};
        QTest::newRow("write bad rate")
            << QStringList{"write", "@out.edf", "--channels", "2", "--rate", "0", "--seconds", "1"};
        // 0.2 s at 1 Hz is less than one sample.
        QTest::newRow("write no sample")
            << QStringList{"write", "@out.edf", "--channels", "2", "--rate", "1", "--seconds", "0.2"};
        QTest::newRow("write bad suffix")
            << QStringList{"write", "@out.txt", "--channels", "2", "--rate", "100", "--seconds", "1"};
        QTest::newRow("write bad signal") << QStringList{
            "write", "@out.edf", "--channels", "2", "--rate", "100", "--seconds", "1", "--signal", "chirp"};
        // The onset "later" is not a number.
        QTest::newRow("write bad annotation")
            << QStringList{"write",     "@out.edf", "--channels",   "2",      "--rate", "100",
                           "--seconds", "1",        "--annotation", "later:x"};
        // The data end at 2 s: an annotation there would lie outside the recording.
        QTest::newRow("write annotation at the end") << QStringList{
            "write", "@out.edf", "--channels", "2", "--rate", "100", "--seconds", "2", "--annotation", "2:x"};
        // Even though 1.5 s is padded to a 2 s record, the limit is the data end at 1.5 s, not the
        // record end.
        QTest::newRow("write annotation after the end")
            << QStringList{"write",     "@out.edf", "--channels",   "2",    "--rate", "100",
                           "--seconds", "1.5",      "--annotation", "1.6:x"};
    }

    void errors()
    {
        QFETCH(QStringList, args);
        // Both inputs are rewritten for each row. valid.edf is a contiguous EDF+ file of three
        // one-second records, so a row fails only through its arguments.
        QVERIFY(writeFile(m_dir.filePath("garbage"), QByteArray(300, 'z')));
        QVERIFY(writeFile(m_dir.filePath("valid.edf"), timedFixture("EDF+C", {0, 1, 2}, 4).build()));
        // Only arguments starting with '@' are rewritten. Absolute paths such as
        // /nonexistent/x.edf pass unchanged.
        for (QString& a : args)
            if (a.startsWith('@'))
                a = m_dir.filePath(a.mid(1));
        const Run r = tool(args);
        // Every error must exit 2, print nothing on stdout and write one stderr line prefixed with
        // the program name.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.err.startsWith("talvimark-file: "));
    }
};

// Runs the tests under a QCoreApplication. The moc include is required because Q_OBJECT is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFileTool)
#include "tst_filetool.moc"
