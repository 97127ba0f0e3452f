// A record through RecordSession, read back by independent readers: MNE-Python and EDFlib for the
// EDF files, byte-level parsing for the spectrum, TMD and log files. Also the record's state
// rules, its naming, pending labels, gaps, a failed write and a writer killed with SIGKILL.
#include "core/record/recordsession.h"
#include "files/edfreader.h"
#include "files/textdatafile.h"
#include "recordtestsignal.h"
#include "tests/files/peerjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace recordtest;

namespace {

QJsonObject mne(const QString& path, QString* failure)
{
    // Runs the MNE reader script on the file and returns its JSON, from which the tests read
    // channels, rate, samples, data and annotations. On failure the text goes into failure.
    return runPeerJson(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(TALVIMARK_FILES_TESTS "/mne_read.py"), path, QStringLiteral("100000")},
                       failure);
}

QJsonObject edflib(const QString& path, QString* failure)
{
    // Runs the edflibcheck helper. Its JSON gives the records, per-signal fields such as
    // prefilter, the annotations, and an "error" key when the file is refused.
    return runPeerJson(QStringLiteral(TALVIMARK_BIN_DIR "/edflibcheck"), {path, QStringLiteral("100000")},
                       failure);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The log's lines as (key, value), checking the line format on the way.
QList<QPair<QString, QString>> logEntries(const QString& path)
{
    QList<QPair<QString, QString>> entries;
    // The piece after the last newline is empty and is skipped below.
    const QList<QByteArray> lines = readAll(path).split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        // Each line is timestamp, key and value separated by tabs, ending in a carriage return
        // before the newline.
        const QList<QByteArray> parts = line.chopped(1).split('\t'); // "\r" before "\n"
        // Any malformed line replaces the whole result with one ("BAD LINE", line) entry, so
        // logKeys then returns just that key.
        if (!line.endsWith('\r') || parts.size() != 3 || parts[0].toLongLong() <= 0)
            return {{QStringLiteral("BAD LINE"), QString::fromUtf8(line)}};
        entries << qMakePair(QString::fromUtf8(parts[1]), QString::fromUtf8(parts[2]));
    }
    return entries;
}

QStringList logKeys(const QString& path)
{
    QStringList keys;
    for (const auto& e : logEntries(path))
        keys << e.first;
    return keys;
}

// MNE's samples of channel c (stored negated) against the test signal from sample `from`.
QString compareSignal(const QJsonArray& data, int c, int rate, qint64 from, bool unfiltered)
{
    // data holds one array per channel and c indexes it directly, so a caller checking one channel
    // passes placeholders before it.
    const QJsonArray v = data[c].toArray();
    for (int i = 0; i < v.size(); ++i) {
        const float want = unfiltered ? unfilteredValue(c, from + i, rate) : filteredValue(c, from + i, rate);
        // The stored sample is negated back and may differ from the wanted value by at most 0.51.
        if (std::fabs(-v[i].toDouble() - want) > 0.51)
            return QStringLiteral("channel %1 sample %2: %3, wanted %4")
                .arg(c)
                .arg(i)
                .arg(-v[i].toDouble())
                .arg(want);
    }
    return {};
}

} // namespace

class TestRecordSession : public QObject
{
    Q_OBJECT

private:
    // A fixed prefix under the system temp directory, with the XXXXXX part made unique.
    QTemporaryDir m_dir{QDir::tempPath() + "/tst_recordsession-XXXXXX"};
    // The time in ms that every session of this test reads through setClock. Tests move it forward
    // to fake the time between events.
    qint64 m_clock = 0;

    RecordSession* newSession()
    {
        // Parented to the test object, so a session lives until the test object is destroyed, not
        // just to the end of each function.
        auto* s = new RecordSession(this);
        s->setClock([this] { return m_clock; });
        return s;
    }

    // Writes seconds*rate/n blocks, e.g. 2 s at 100 Hz with n = 25 gives 8 blocks. It advances
    // block by reference, so the next call continues the sample numbering. Block timestamps start
    // from a fixed value, not from m_clock.
    void writeSeconds(RecordSession& s, int channels, int rate, qint64& block, int seconds, int n = 25)
    {
        for (int i = 0; i < seconds * rate / n; ++i, ++block)
            s.writeBlock(recordtest::block(channels, rate, n, block, 1700000000000));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Setting KEEP in the environment leaves the record files in place for inspection.
        m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP"));
        m_clock = QDateTime::currentMSecsSinceEpoch();
    }

    void stateRules()
    {
        RecordSession& s = *newSession();
        QSignalSpy stopped(&s, &RecordSession::recordStopped);
        QSignalSpy recordingChanged(&s, &RecordSession::isRecordingChanged);
        // While idle, stop lists no files, pause and continue fail, and an annotation returns -1,
        // all without any signal.
        QVERIFY(s.stopRecord().isEmpty());
        QVERIFY(!s.pauseRecord());
        QVERIFY(!s.continueRecord(QString()));
        QCOMPARE(s.addAnnotation(QStringLiteral("idle")), -1);
        QCOMPARE(stopped.count(), 0);
        QCOMPARE(recordingChanged.count(), 0);

        // No device running: no record, no files.
        QSignalSpy started(&s, &RecordSession::recordStarted);
        // With a sampling rate of 0 in the setup nothing starts, and the folder is not even
        // created.
        s.startRecord(m_dir.filePath("nodevice/rec"), true, setup(2, 0));
        QVERIFY(!s.isRecording());
        QCOMPARE(started.count(), 0);
        QVERIFY(!QFileInfo::exists(m_dir.filePath("nodevice")));

        s.startRecord(m_dir.filePath("rules/rec"), true, setup(2, 100));
        QVERIFY(s.isRecording());
        QCOMPARE(started.count(), 1);
        // Continue is refused unless the record is paused, and pause is refused while it is
        // already paused.
        QVERIFY(!s.continueRecord(QString()));
        QVERIFY(s.pauseRecord());
        QVERIFY(!s.pauseRecord());
        QVERIFY(s.isRecordPaused());
        QVERIFY(s.continueRecord(QString()));
        QVERIFY(!s.continueRecord(QString()));
        // A second start stops the first record.
        s.startRecord(m_dir.filePath("rules/rec2"), true, setup(2, 100));
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(s.lastRecordFileName(), m_dir.filePath("rules/rec2"));
        s.stopRecord();
        // Four changes: the start, the stop caused by the second start, that start, and the final
        // stop. Pausing and continuing emit none.
        QCOMPARE(recordingChanged.count(), 4);
        QVERIFY(s.stopRecord().isEmpty());
        QCOMPARE(stopped.count(), 2);
    }

    void startFailsWithoutItsEdfFile()
    {
        RecordSession& s = *newSession();
        QSignalSpy started(&s, &RecordSession::recordStarted);
        QSignalSpy failed(&s, &RecordSession::recordWriteFailed);
        const QString base = m_dir.filePath("blocked/rec");
        // A directory occupies the EDF file's path, so the file cannot be created.
        QVERIFY(QDir().mkpath(base + ".edf")); // a folder where the file should go
        s.startRecord(base, true, setup(2, 100));
        QVERIFY(!s.isRecording());
        QCOMPARE(started.count(), 0);
        // A single failure signal and no start.
        QCOMPARE(failed.count(), 1);
        QVERIFY(s.stopRecord().isEmpty());
    }

    // Regression: destroying a recording session stopped the record with signals to an owner that
    // was itself being destroyed.
    void destroyedWhileRecording()
    {
        // No parent, because the test deletes it while it is recording.
        auto* s = new RecordSession;
        QSignalSpy stopped(s, &RecordSession::recordStopped);
        QSignalSpy recordingChanged(s, &RecordSession::isRecordingChanged);
        const QString base = m_dir.filePath("destroyed/rec");
        s->startRecord(base, true, setup(2, 100));
        qint64 b = 0;
        writeSeconds(*s, 2, 100, b, 2);
        // Returns the onset in ms.
        QCOMPARE(s->addAnnotation(QStringLiteral("mark"), 1500, 0), 1500);
        delete s;
        // The one change counted is the start: destruction emitted neither recordStopped nor a
        // change.
        QCOMPARE(stopped.count(), 0);
        QCOMPARE(recordingChanged.count(), 1);
        // The files were closed properly all the same.
        EDFReader reader(base + ".edf");
        QVERIFY(reader.open());
        // 2 s at 100 Hz.
        QCOMPARE(reader.lengthSamples(), qint64(200));
        // Onsets are keyed in units of 100 ns, so 1500 ms becomes 15000000.
        QCOMPARE(reader.getAnnotations().value(15000000), QStringLiteral("mark"));
        QCOMPARE(logKeys(base + ".log").last(), QStringLiteral("StopRecord"));
    }

    // Regression: the settings of many channels made one annotation too long for a record, which
    // the EDF writer refused, so the change went unmarked in the file.
    void longSettingsAnnotation()
    {
        RecordSession& s = *newSession();
        const QString base = m_dir.filePath("settings/rec");
        s.startRecord(base, true, setup(2, 100));
        qint64 b = 0;
        writeSeconds(s, 2, 100, b, 1);
        QStringList parts;
        // Settings for 64 channels with Cyrillic names make one text longer than the annotation
        // space of a single record.
        for (int c = 0; c < 64; ++c)
            parts << QString::fromUtf8("Канал%1 HP 0.5 LP 40 BS 50 BS2 0 x1").arg(c);
        const QString text = QStringLiteral("Settings: ") + parts.join(QStringLiteral("; "));
        s.addSettingsAnnotation(text);
        // More records follow, so that the split pieces have records to land in.
        writeSeconds(s, 2, 100, b, 3);
        s.stopRecord();

        EDFReader reader(base + ".edf");
        QVERIFY(reader.open());
        QVector<EdfAnnotation> anns;
        reader.getAnnotationList(anns);
        // The text was split over several annotations.
        QVERIFY(anns.size() > 1);
        QStringList pieces;
        for (const EdfAnnotation& a : anns) {
            QCOMPARE(a.onset, qint64(10000000)); // at the last sample written: 1 s
            pieces << a.text;
        }
        // Joined with spaces, the pieces give back the whole text, with the Cyrillic letters
        // transliterated to Latin in the EDF.
        QCOMPARE(pieces.join(' '),
                 QString(text).replace(QString::fromUtf8("Канал"), QStringLiteral("Kanal")));
        // The log keeps the text whole and untransliterated.
        QVERIFY(logEntries(base + ".log").contains(qMakePair(QStringLiteral("Annotation"), text)));
    }

    void emptyPathName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("folder with separator") << m_dir.filePath("named") + "/";
        QTest::newRow("folder without separator") << m_dir.filePath("named2");
    }

    void emptyPathName()
    {
        QFETCH(QString, folder);
        RecordSession& s = *newSession();
        // A fixed local time, so that the generated name is known in advance.
        m_clock = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42), Qt::LocalTime).toMSecsSinceEpoch();
        s.setDataFolder(folder);
        // An empty name with false makes the session name the record from the clock, as
        // yyyy.MM.dd-hh.mm.ss.zzz in the data folder.
        s.startRecord(QString(), false, setup(1, 100));
        // QDir::filePath joins the same way with or without a trailing separator, so both rows
        // expect one name.
        const QString base = QDir(folder).filePath("2024.03.05-14.07.09.042");
        QCOMPARE(s.lastRecordFileName(), base);
        QVERIFY(QFileInfo::exists(base + ".edf"));
        s.stopRecord();
    }

    void defaultFileList()
    {
        RecordSession& s = *newSession();
        QSignalSpy stopped(&s, &RecordSession::recordStopped);
        const QString base = m_dir.filePath("defaults/rec");
        s.startRecord(base, true, setup(2, 100));
        qint64 b = 0;
        writeSeconds(s, 2, 100, b, 3);
        // The extra file is named after the record, as base + ".notes.txt".
        QVERIFY(s.addFileToRecord("notes.txt", "hello"));
        const QStringList paths = s.stopRecord();
        // The default files are EDF, log and TMD, followed by the added files in order.
        const QStringList expected{base + ".edf", base + ".log", base + ".tmd", base + ".notes.txt"};
        QCOMPARE(paths, expected);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped[0][0].toStringList(), expected);
        // The second argument is the duration in seconds: 3 s of written blocks.
        QCOMPARE(stopped[0][1].toFloat(), 3.0f);
        QCOMPARE(readAll(base + ".notes.txt"), QByteArray("hello"));
        // After the stop a file still lands next to the record, but no stop lists it.
        QVERIFY(s.addFileToRecord("late.txt", "x"));
        QVERIFY(QFileInfo::exists(base + ".late.txt"));
        QVERIFY(s.stopRecord().isEmpty());
    }

    void pendingLabels_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("taken");
        // A label made 3 s before the start is taken into the record, and one made 6 s before is
        // dropped.
        QTest::newRow("3 s before the start") << 3000 << true;
        QTest::newRow("6 s before the start") << 6000 << false;
    }

    void pendingLabels()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, taken);
        RecordSession& s = *newSession();
        const QString text = QString::fromUtf8("Глаза закрыты");
        // Not recording, so the call returns -1 and the label is queued.
        QCOMPARE(s.addAnnotation(text), -1);
        QCOMPARE(s.pendingLabels().size(), 1);
        QVERIFY(s.pendingLabels()[0].writeToEdf);
        // A log item while idle returns false and is queued as a label that is not written to the
        // EDF.
        QVERIFY(!s.addLogItem(QStringLiteral("note"), QStringLiteral("Other"), QDateTime::currentDateTime()));
        QVERIFY(!s.pendingLabels()[1].writeToEdf);
        // Moves the fake clock so that the queued labels are this old when the record starts.
        m_clock += delayMs;
        const QString base = m_dir.filePath(QStringLiteral("pending%1/rec").arg(delayMs));
        s.startRecord(base, true, setup(2, 100));
        // The queue is emptied at the start whether its labels were taken or not.
        QVERIFY(s.pendingLabels().isEmpty());
        qint64 b = 0;
        writeSeconds(s, 2, 100, b, 2);
        s.stopRecord();

        const auto entries = logEntries(base + ".log");
        // Queued labels enter the log with an empty key.
        QCOMPARE(entries.contains(qMakePair(QString(), text)), taken);
        QCOMPARE(entries.contains(qMakePair(QString(), QStringLiteral("note"))), taken);
        EDFReader reader(base + ".edf");
        QVERIFY(reader.open());
        const QMap<qint64, QString> anns = reader.getAnnotations();
        // Only the annotation reaches the EDF, at onset 0 and transliterated; the log item does
        // not.
        if (taken)
            QCOMPARE(anns, (QMap<qint64, QString>{{0, QStringLiteral("Glaza zakryty")}}));
        else
            QVERIFY(anns.isEmpty());
    }

    void fullFileSet()
    {
        const int channels = 3;
        const int rate = 250;
        RecordSession& s = *newSession();
        // Switched on in addition to the default EDF, log and TMD.
        s.enableRecordRawEDF(true);
        s.enableRecordTDF(true);
        s.enableRecordSpectrum(true);
        const QString base = m_dir.filePath("full/rec");
        s.startRecord(base, true, setup(channels, rate));
        // Set up after the start, so only the annotation below is counted.
        QSignalSpy annotated(&s, &RecordSession::newAnnotation);
        qint64 b = 0;
        // 4 s at 250 Hz in 25-sample blocks is 40 blocks.
        writeSeconds(s, channels, rate, b, 4);
        // Onset 2500 ms and duration 1000 ms; the onset is returned.
        QCOMPARE(s.addAnnotation(QStringLiteral("Eyes closed"), 2500, 1000), 2500);
        QCOMPARE(annotated.count(), 1);
        writeSeconds(s, channels, rate, b, 4);
        QCOMPARE(s.currentRecordDuration(), 8.0f);
        const QStringList paths = s.stopRecord();
        // The order in which the session lists its files.
        QCOMPARE(paths, (QStringList{base + ".edf", base + ".raw.bdf", base + ".spectrum", base + ".log",
                                     base + ".tmd"}));
        // 8 s at 250 Hz gives 2000 samples per channel.
        const int n = 8 * rate;

        // Filtered EDF and unfiltered BDF, read by MNE and EDFlib.
        for (const QString& ext : {QStringLiteral(".edf"), QStringLiteral(".raw.bdf")}) {
            // The BDF holds the unfiltered signal and no annotations.
            const bool raw = ext == QLatin1String(".raw.bdf");
            QString failure;
            const QJsonObject m = mne(base + ext, &failure);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(m.value("channels").toArray().toVariantList(), (QVariantList{"Ch1", "Ch2", "Ch3"}));
            QCOMPARE(m.value("rate").toDouble(), double(rate));
            QCOMPARE(m.value("samples").toInt(), n);
            for (int c = 0; c < channels; ++c) {
                const QString diff = compareSignal(m.value("data").toArray(), c, rate, 0, raw);
                QVERIFY2(diff.isEmpty(), qPrintable(ext + ": " + diff));
            }
            const QJsonArray anns = m.value("annotations").toArray();
            QCOMPARE(anns.size(), raw ? 0 : 1);
            if (!raw) {
                QCOMPARE(anns[0].toObject().value("text").toString(), QStringLiteral("Eyes closed"));
                QCOMPARE(anns[0].toObject().value("onset").toDouble(), 2.5);
                QCOMPARE(anns[0].toObject().value("duration").toDouble(), 1.0);
            }
            const QJsonObject e = edflib(base + ext, &failure);
            QVERIFY2(failure.isEmpty() && !e.contains("error"),
                     qPrintable(failure + QJsonDocument(e).toJson()));
            // One record per second.
            QCOMPARE(e.value("records").toInt(), 8);
            // The raw file's prefilter field is "0".
            const QString prefilter =
                e.value("signals").toArray()[0].toObject().value("prefilter").toString().trimmed();
            // The engine's filters, only those switched on (BSF2 is 0 here).
            QCOMPARE(prefilter, raw ? QStringLiteral("0") : QStringLiteral("BS:50.0Hz HP:0.5Hz LP:40.0Hz"));
        }

        // Text data file: the header with the per-channel filter values, then the negated samples.
        const QList<QByteArray> tdf = readAll(base + ".tdf").split('\n');
        // Samples is n written in eight digits, and each channel's HPF is 0.5 + c, as set in
        // setup.
        QCOMPARE(tdf[0],
                 QByteArray(
                     "Frequency;250.00;Samples;00002000;Ch1_BSF;50.00;Ch1_HPF;0.50;Ch1_LPF;40.00;"
                     "Ch2_BSF;50.00;Ch2_HPF;1.50;Ch2_LPF;40.00;Ch3_BSF;50.00;Ch3_HPF;2.50;Ch3_LPF;40.00\r"));
        QCOMPARE(tdf[1], QByteArray("Ch1;Ch2;Ch3\r"));
        // Row 2 + 10 is sample 10, after the header and the names row; its values are negated and
        // written with two decimals.
        QCOMPARE(tdf[2 + 10], QString("%1;%2;%3\r")
                                  .arg(-filteredValue(0, 10, rate), 0, 'f', 2)
                                  .arg(-filteredValue(1, 10, rate), 0, 'f', 2)
                                  .arg(-filteredValue(2, 10, rate), 0, 'f', 2)
                                  .toUtf8());
        // The header, the names, 2000 samples, and the empty piece after the final newline.
        QCOMPARE(tdf.size(), 2 + n + 1);

        // TMD: one row per block in the table's columns.
        const QList<QByteArray> tmd = readAll(base + ".tmd").split('\n');
        // Six rhythm columns per channel, then the summary columns, the custom algorithms and one
        // quality column per channel, with every column ending in ';'.
        QStringList header;
        header << "timestamp";
        for (const char* c : {"Ch1", "Ch2", "Ch3"})
            for (const char* r : {"alpha", "beta", "gamma", "delta", "theta", "spectrum_power"})
                header << QLatin1String(r) + "_" + QLatin1String(c);
        header << "meditation"
               << "meditation_thr_min"
               << "meditation_thr_max"
               << "concentration"
               << "concentration_thr_min"
               << "concentration_thr_max"
               << "spectrum_power"
               << "AlphaRatio"
               << "Beta-Theta"
               << "Q_Ch1"
               << "Q_Ch2"
               << "Q_Ch3";
        QCOMPARE(QString::fromUtf8(tmd[0]), header.join(';') + ";");
        // 80 blocks (8 s of 25 samples at 250 Hz) plus the header and the trailing empty piece.
        QCOMPARE(tmd.size(), 1 + 80 + 1);
        const RecordBlock b5 = block(channels, rate, 25, 5, 1700000000000);
        // Block 5's values: alpha 10 + c, beta 20 + c and so on per channel, the amplitude 2(c+1)
        // as spectrum_power, AlphaRatio 0.5 + 5 = 5.50, and quality 50 + c.
        QCOMPARE(QString::fromUtf8(tmd[1 + 5]),
                 QStringLiteral(
                     "%1;10.00;20.00;5.00;40.00;25.00;2.00;11.00;21.00;6.00;41.00;26.00;4.00;"
                     "12.00;22.00;7.00;42.00;27.00;6.00;61.50;1.25;3.50;38.25;0.50;2.75;4.00;5.50;-1.50;"
                     "50;51;52;")
                     .arg(b5.time));

        // Spectrum file: one record per completed spectrum (every 4th block), values in nV.
        const QByteArray sp = readAll(base + ".spectrum");
        // The header holds the magic, the record count, the channels, the bins and the text
        // length, each four bytes big-endian, followed by the text.
        QCOMPARE(sp.left(4), QByteArray("KVSP"));
        // 80 blocks with one spectrum every 4th block give 20 records.
        QCOMPARE(qFromBigEndian<qint32>(sp.constData() + 4), 20);
        QCOMPARE(qFromBigEndian<qint32>(sp.constData() + 8), channels);
        QCOMPARE(qFromBigEndian<qint32>(sp.constData() + 12), 8);
        const quint32 textLength = qFromBigEndian<quint32>(sp.constData() + 16);
        const QString text = QString::fromUtf8(sp.mid(20, int(textLength)));
        QVERIFY2(text.contains("Channels:\tCh1,Ch2,Ch3\n") && text.contains("Comment:\tGenerator 1.0\n") &&
                     text.contains("SpectrumFrequencyStep[Hz]:\t0.5\n") && text.contains("Hamming[%]:\t10\n"),
                 qPrintable(text));
        // An 8-byte timestamp, then 8 bins per channel as 16-bit values: 8 + 3*8*2 = 56 bytes.
        const int recordSize = 8 + channels * 8 * 2;
        QCOMPARE(sp.size(), 20 + int(textLength) + 20 * recordSize);
        const char* first = sp.constData() + 20 + textLength;
        // The first spectrum comes with block 3, the first block where b % 4 == 3.
        QCOMPARE(qFromBigEndian<qint64>(first), block(channels, rate, 25, 3, 1700000000000).time);
        QCOMPARE(qFromBigEndian<quint16>(first + 8), quint16(250));               // ch 1, bin 0: 0.25 uV
        // Channel 2 (offset 16 bytes), bin 7: 0.25*8 + 1 = 3 uV, stored as 3000 nV.
        QCOMPARE(qFromBigEndian<quint16>(first + 8 + 16 + 2 * 7), quint16(3000)); // ch 2, bin 7: 3 uV

        // Log: the start events, the annotation, the stop.
        const auto entries = logEntries(base + ".log");
        // The start events in a fixed order, then the annotation and StopRecord.
        QCOMPARE(logKeys(base + ".log"),
                 (QStringList{"Device", "Date", "Timestamp", "Frequency", "Channels", "ChannelCount", "HPF",
                              "LPF", "BSF", "BSF2", "Annotation", "StopRecord"}));
        QCOMPARE(entries[0].second, QStringLiteral("Generator 1.0"));
        QCOMPARE(entries[3].second, QStringLiteral("250"));
        QCOMPARE(entries[4].second, QStringLiteral("Ch1,Ch2,Ch3"));
        QCOMPARE(entries[5].second, QStringLiteral("3"));
        QCOMPARE(entries[6].second, QStringLiteral("0.5"));
        QCOMPARE(entries[10].second, QStringLiteral("Eyes closed"));
    }

    void gapsAndPauses()
    {
        const int channels = 2;
        const int rate = 200;
        RecordSession& s = *newSession();
        QSignalSpy paused(&s, &RecordSession::recordPaused);
        QSignalSpy continued(&s, &RecordSession::recordContinued);
        const QString base = m_dir.filePath("gaps/rec");
        s.startRecord(base, true, setup(channels, rate));
        qint64 b = 0;
        // Blocks of 20 samples, 10 per second, for 2 s here.
        writeSeconds(s, channels, rate, b, 2, 20);
        // 63 lost frames of 4 packets, reported before the block after the gap.
        QVERIFY(s.addLostPackets(252, m_clock));
        // After this call 3 s (30 blocks) are recorded.
        writeSeconds(s, channels, rate, b, 1, 20);
        QVERIFY(s.pauseRecord(QStringLiteral("Device lost")));
        // The block count at the pause is 30, so 600 samples were written before it.
        const qint64 firstRun = b;
        // Block numbers keep rising while paused, so the samples after the pause start further on
        // in the test signal.
        writeSeconds(s, channels, rate, b, 1, 20); // while paused: not recorded
        // 40 blocks, so the record resumes at sample 800.
        const qint64 resumed = b;
        // Three seconds of fake clock between pause and continue, reported as "after 3.0s".
        m_clock += 3000;
        QVERIFY(s.continueRecord(QStringLiteral("Device reconnect")));
        writeSeconds(s, channels, rate, b, 2, 20);
        s.stopRecord();
        QCOMPARE(paused.count(), 1);
        QCOMPARE(continued.count(), 1);

        QString failure;
        const QJsonObject m = mne(base + ".edf", &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // 2 + 1 + 2 s are recorded, and the paused second is absent.
        QCOMPARE(m.value("samples").toInt(), 5 * rate);
        // Every sample before the pause and after it, nothing of the paused blocks.
        QJsonArray before, after;
        // Channel index 1.
        const QJsonArray ch1 = m.value("data").toArray()[1].toArray();
        for (int i = 0; i < ch1.size(); ++i)
            (i < firstRun * 20 ? before : after).append(ch1[i]);
        // compareSignal indexes by channel, so an empty array stands in for channel 0.
        QVERIFY(compareSignal(QJsonArray{QJsonArray(), before}, 1, rate, 0, false).isEmpty());
        // The samples after the pause match the test signal from sample 800: 200 samples of the
        // signal are skipped, while the file itself has no hole.
        const QString diff = compareSignal(QJsonArray{QJsonArray(), after}, 1, rate, resumed * 20, false);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));

        QVariantList anns;
        for (const QJsonValue& a : m.value("annotations").toArray())
            anns.append(QVariant(
                QVariantList{a.toObject().value("onset").toDouble(), a.toObject().value("text").toString()}));
        // The loss is marked at 2 s, where writing stood. Pause and continue share 3 s because no
        // samples were written between them.
        QCOMPARE(anns, (QVariantList{QVariantList{2.0, "Lost 252 packets"},
                                     QVariantList{3.0, "RECORD_PAUSE: Device lost"},
                                     QVariantList{3.0, "RECORD_CONTINUE: Device reconnect after 3.0s"}}));
        const QJsonObject e = edflib(base + ".edf", &failure);
        QVERIFY2(failure.isEmpty() && !e.contains("error"), qPrintable(failure + QJsonDocument(e).toJson()));
        QCOMPARE(e.value("annotations").toArray().size(), 3);

        const auto entries = logEntries(base + ".log");
        QVERIFY(entries.contains(qMakePair(QStringLiteral("LOST_PACKETS"), QStringLiteral("252"))));
        const int pause =
            entries.indexOf(qMakePair(QStringLiteral("RECORD_PAUSE"), QStringLiteral("Device lost")));
        QVERIFY(pause > 0);
        // The reconnect reason and its delay are logged between the pause and the continue.
        QCOMPARE(entries[pause + 1], qMakePair(QStringLiteral("Device reconnect"), QStringLiteral("3.0s")));
        QCOMPARE(entries[pause + 2], qMakePair(QStringLiteral("RECORD_CONTINUE"), QString()));
    }

    // Regression: a write that failed (here the file-size limit) went unnoticed and the record
    // ran on, reporting success while the samples were lost.
    void failedWriteStopsTheRecord()
    {
        const int channels = 2;
        const int rate = 250;
        // 2024 bytes per record as the test reckons it: 2*250*2 + 1024.
        const qint64 recordBytes = channels * rate * 2 + 1024;
        // 256*4 + 3*2024 + 1012 = 8108 bytes: the header, three records and half of a fourth.
        const qint64 limit = 256 * (channels + 2) + 3 * recordBytes + recordBytes / 2;
        RecordSession& s = *newSession();
        // TMD is off, so only the EDF and the log are written.
        s.enableRecordTMD(false);
        QSignalSpy failed(&s, &RecordSession::recordWriteFailed);
        QSignalSpy stopped(&s, &RecordSession::recordStopped);
        const QString base = m_dir.filePath("failed/rec");
        s.startRecord(base, true, setup(channels, rate));

        // Ignored so that passing the limit gives a failed write instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lowered = old;
        lowered.rlim_cur = rlim_t(limit);
        // The soft file-size limit applies to the whole test process until it is restored.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
        qint64 b = 0;
        // 6 s are attempted, and the fourth record crosses the limit.
        writeSeconds(s, channels, rate, b, 6);
        // Restored before any check, so that later writes and the readers are not limited.
        setrlimit(RLIMIT_FSIZE, &old);

        QVERIFY(!s.isRecording());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped[0][0].toStringList(), (QStringList{base + ".edf", base + ".log"}));
        QCOMPARE(stopped[0][1].toFloat(), 3.0f); // the second that could not be written is not counted
        QVERIFY(!s.lastRecordError().isEmpty());
        const QStringList keys = logKeys(base + ".log");
        // The log ends with the error and then the stop.
        QCOMPARE(keys.mid(keys.size() - 2), (QStringList{"RECORD_ERROR", "StopRecord"}));

        // Every complete record is kept, and the strict reader opens the file.
        QString failure;
        const QJsonObject e = edflib(base + ".edf", &failure);
        QVERIFY2(failure.isEmpty() && !e.contains("error"), qPrintable(failure + QJsonDocument(e).toJson()));
        // Three complete records of one second each.
        QCOMPARE(e.value("records").toInt(), 3);
        const QJsonObject m = mne(base + ".edf", &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(m.value("samples").toInt(), 3 * rate);
        QVERIFY(compareSignal(m.value("data").toArray(), 1, rate, 0, false).isEmpty());
    }

    void killedWhileRecording()
    {
        const int channels = 4;
        const int rate = 250;
        const QString base = m_dir.filePath("killed/rec");
        QProcess writer;
        // The writer records into base until it is killed, printing after each block the samples
        // per channel written so far.
        writer.start(QStringLiteral(TALVIMARK_BIN_DIR "/recordcrashwriter"), {base});
        QVERIFY(writer.waitForStarted());
        qint64 reported = 0;
        QByteArray out;
        // QTRY re-evaluates this until it is true or 60 s have passed.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                out += writer.readAllStandardOutput();
                const QList<QByteArray> lines = out.split('\n');
                // The second-to-last piece is the last complete line, because the last one may be
                // partial.
                if (lines.size() > 1)
                    reported = lines[lines.size() - 2].toLongLong();
                // Waits until at least 6 s per channel (1500 samples) are reported.
                return reported >= 6 * rate;
            }(),
            60000);
        writer.kill(); // SIGKILL
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        // EDF: every complete second up to the kill, in our reader, MNE and EDFlib.
        EDFReader ours(base + ".edf");
        QVERIFY2(ours.open(), qPrintable(ours.errorString()));
        const qint64 samples = ours.lengthSamples();
        // Less than one second of the reported samples may be missing.
        QVERIFY2(samples > reported - rate,
                 qPrintable(QString("%1 samples, %2 written").arg(samples).arg(reported)));
        QString failure;
        const QJsonObject m = mne(base + ".edf", &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(qint64(m.value("samples").toInt()), samples);
        for (int c = 0; c < channels; ++c) {
            const QString diff = compareSignal(m.value("data").toArray(), c, rate, 0, false);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
        QVariantList anns;
        for (const QJsonValue& a : m.value("annotations").toArray())
            anns.append(QVariant(
                QVariantList{a.toObject().value("onset").toDouble(), a.toObject().value("text").toString()}));
        // The writer adds "start" at 500 ms and 8 lost packets at 1200 ms after its start.
        QCOMPARE(anns, (QVariantList{QVariantList{0.5, "start"}, QVariantList{1.2, "Lost 8 packets"}}));
        for (const QString& ext : {QStringLiteral(".edf"), QStringLiteral(".raw.bdf")}) {
            const QJsonObject e = edflib(base + ext, &failure);
            QVERIFY2(failure.isEmpty() && !e.contains("error"),
                     qPrintable(ext + failure + QJsonDocument(e).toJson()));
            // EDFlib may count fewer records than reported, but less than two seconds fewer.
            QVERIFY(qint64(e.value("records").toInt()) * rate > reported - 2 * rate);
        }

        // Text data file: a never-closed file counts its rows.
        TextDataFile tdf(base + ".tdf");
        QVERIFY(tdf.openForRead());
        // The unclosed file's sample count comes from its rows and covers every reported sample.
        QVERIFY(tdf.sampleCount() >= reported);
        const QVector<QVector<float>> rows = tdf.readChannelWise(0, int(reported));
        QCOMPARE(rows.size(), channels);
        QCOMPARE(rows[3].size(), int(reported));
        // Every 97th sample of channel 3 must match within two-decimal rounding.
        for (int i = 0; i < reported; i += 97)
            QVERIFY(std::fabs(rows[3][i] - filteredValue(3, i, rate)) <= 0.005f + 1e-4f);

        // Spectrum file: count still -1, whole records up to the kill.
        const QByteArray sp = readAll(base + ".spectrum");
        // The record count stays -1 because the file was never closed.
        QCOMPARE(qFromBigEndian<qint32>(sp.constData() + 4), -1);
        // The bytes after the 20-byte header and the text.
        const int body = sp.size() - 20 - int(qFromBigEndian<quint32>(sp.constData() + 16));
        // At least one spectrum per four reported blocks: 1500 samples are 60 blocks, which give
        // 15 spectra.
        QVERIFY(body / (8 + channels * 8 * 2) >= reported / 25 / 4);

        // TMD: the header and a complete row per block written, up to the last second (of block
        // time: 10 blocks) before the kill.
        const QList<QByteArray> tmd = readAll(base + ".tmd").split('\n');
        const int columns = tmd[0].count(';');
        // One timestamp, seven columns per channel (six rhythm, one quality) and nine more: 1 + 28
        // + 9 = 38 for four channels.
        QCOMPARE(columns, 1 + channels * 7 + 7 + 2);
        int rowsComplete = 0;
        for (int i = 1; i < tmd.size(); ++i)
            rowsComplete += tmd[i].count(';') == columns ? 1 : 0;
        // Up to rate / 25 = 10 blocks, one second, may be missing.
        QVERIFY2(rowsComplete >= reported / 25 - rate / 25,
                 qPrintable(QString("%1 rows, %2 blocks").arg(rowsComplete).arg(reported / 25)));

        // Log: the start events and the labels, each line whole.
        const QStringList keys = logKeys(base + ".log");
        // No torn line in the log.
        QVERIFY(!keys.contains("BAD LINE"));
        QVERIFY(keys.contains("Annotation") && keys.contains("LOST_PACKETS"));
    }
};

// A QCoreApplication runs the tests, and its event loop serves the spies and the QProcess waits.
QTEST_GUILESS_MAIN(TestRecordSession)
#include "tst_recordsession.moc"
