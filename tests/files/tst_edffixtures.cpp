// The reader on files as other software writes them, built byte by byte by an independent
// fixture builder: flavours, record durations, mixed sample counts, crash leftovers, and
// malformed or hostile headers that must give a clear error.
#include "edffixture.h"
#include "files/edf/edffilereader.h"
#include "files/edfdataprovider.h"
#include "files/edfreader.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

// Qt Test fixture whose private slots run as test functions after initTestCase; pairs named X and
// X_data are data-driven, X running once per row added in X_data, and every fixture file lands in
// one shared temporary directory.
class TestEdfFixtures : public QObject
{
    Q_OBJECT

private:
    // Holds every saved fixture for the whole run; QTemporaryDir removes it, with its files, when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    // Only grows, so every save in the run, data rows included, gets its own file name and no test
    // reads a file another test wrote.
    int m_counter = 0;

    // Writes the bytes to a fresh file and returns its path; qFatal stops the whole run if the
    // file cannot be opened or the write comes up short, since no check on a partial fixture would
    // mean anything.
    QString save(const QByteArray& bytes, const QString& suffix = QStringLiteral(".edf"))
    {
        // The counter is bumped before use: the third call with the default suffix gives f3.edf
        // inside the temporary directory.
        const QString path = m_dir.filePath(QStringLiteral("f%1%2").arg(++m_counter).arg(suffix));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write fixture");
        return path;
    }

    // Two data signals of 4 samples per record and one annotation signal, n records whose
    // digital values are distinct (record*100 + signal*10 + i), time-keeping TALs every record.
    static EdfFixture basic(int records, bool plus = true)
    {
        EdfFixture f;
        // An empty reserved field makes a plain EDF file, in which no annotation signal is added
        // below; "EDF+C" marks a continuous EDF+ file.
        f.reserved = plus ? "EDF+C" : "";
        f.signalList = {FixtureSignal{"Fp1"}, FixtureSignal{"Fp2"}};
        if (plus) {
            FixtureSignal a{"EDF Annotations"};
            a.annotation = true;
            // 30 samples of 2 bytes give 60 bytes of TAL space per record; crashLeftovers counts a
            // whole record as (4 + 4 + 30) * 2 = 76 bytes.
            a.samplesPerRecord = 30;
            a.dimension = "";
            a.physicalMin = "-1";
            a.physicalMax = "1";
            // The annotation signal gets the full 16-bit digital range and no dimension.
            a.digitalMin = "-32768";
            a.digitalMax = "32767";
            f.signalList.append(a);
        }
        for (int r = 0; r < records; ++r) {
            QVector<QVector<int>> rec;
            for (int s = 0; s < 2; ++s) {
                QVector<int> v;
                for (int i = 0; i < 4; ++i)
                    v << (r * 100 + s * 10 + i) * (s == 1 ? -1 : 1);
                rec << v;
            }
            // Slot 2 is empty in the digital data and takes the record's TAL at the same index;
            // tal(r) puts record r's time keeping at r seconds. The slot is added even for plain
            // EDF, where there is no third signal.
            rec << QVector<int>();
            f.digital << rec;
            f.tals << QVector<QByteArray>{QByteArray(), QByteArray(), EdfFixture::tal(r)};
        }
        return f;
    }

    // A substring match, so each test pins only a distinctive part of a warning; an empty list
    // gives false.
    static bool hasWarning(const QStringList& warnings, const QString& part)
    {
        for (const QString& w : warnings)
            if (w.contains(part))
                return true;
        return false;
    }

private slots:
    // Runs once before any test; every save depends on the directory having been created.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A plain EDF of 3 records with 4 samples each: the expected 4 Hz and 3 s mean one-second
    // records, 12 samples in all.
    void plainEdf()
    {
        EdfFixture f = basic(3, false);
        f.recording = "legacy free text";
        const QString path = save(f.build());
        EDFReader r(path);
        QVERIFY2(r.open(), qPrintable(r.errorString()));
        // With an empty reserved field the reader reports "EDF", not "EDF+C".
        QCOMPARE(r.formatName(), QStringLiteral("EDF"));
        QCOMPARE(r.channelAmount(), 2);
        QCOMPARE(r.getChannelNames(), (QStringList{"Fp1", "Fp2"}));
        QCOMPARE(r.samplingRate(), 4.0f);
        QCOMPARE(r.lengthSamples(), qint64(12));
        QCOMPARE(r.getSeconds(), 3.0);
        QCOMPARE(r.startDate(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        // Plain EDF has no annotation signal, so nothing is read as an annotation.
        QVERIFY(r.getAnnotations().isEmpty());
        // Samples 2..9 of Fp2 cross two record boundaries; values are negated physical values.
        const QVector<double> got = r.getChannelData(1, 2, 8);
        QCOMPARE(got.size(), 8);
        for (int k = 0; k < 8; ++k) {
            const int s = 2 + k;
            // Sample s lies in record s / 4 at position s % 4; e.g. s = 5 is record 1, position 1,
            // digital -(100 + 10 + 1) = -111.
            const int digital = -((s / 4) * 100 + 10 + s % 4);
            // The sum must vanish because the reader returns the negated physical value.
            QVERIFY(qAbs(got[k] + EdfFixture::physical(f.signalList[1], digital)) < 1e-9);
        }
    }

    void discontinuousWithGap()
    {
        EdfFixture f = basic(3);
        // EDF+D lets records stand apart in time, so their TAL onsets, not their index, place
        // them.
        f.reserved = "EDF+D";
        // Record 1 keeps its time keeping at 1 s and adds "Event A" at 1.5 s lasting 0.25 s.
        f.tals[1][2] = EdfFixture::tal(1) + EdfFixture::tal(1.5, "Event A", "0.25");
        f.tals[2][2] = EdfFixture::tal(5); // 3 s gap before the third record
        const QString path = save(f.build());
        EdfFileReader file;
        QString error;
        QVERIFY2(file.open(path, &error), qPrintable(error));
        QVERIFY(file.header().discontinuous);
        QCOMPARE(file.recordOnset(0), qint64(0));
        // Onsets are in 100 ns ticks: 1 s is 10,000,000 and the third record's 5 s is 50,000,000.
        QCOMPARE(file.recordOnset(1), qint64(10000000));
        QCOMPARE(file.recordOnset(2), qint64(50000000));
        // Record 1 ends at 2 s and record 2 starts at 5 s; the jump is reported as a gap, not
        // refused.
        QVERIFY(hasWarning(file.warnings(), QStringLiteral("gap")));
        QCOMPARE(file.annotations().size(), 1);
        // 1.5 s is 15,000,000 ticks and 0.25 s is 2,500,000; the time-keeping TALs add no
        // annotations, so this is the only one.
        QCOMPARE(file.annotations()[0], (EdfAnnotation{15000000, 2500000, QStringLiteral("Event A")}));
        EDFReader r(path);
        QVERIFY(r.open());
        QCOMPARE(r.formatName(), QStringLiteral("EDF+D"));
        // The sample count covers only what is stored, 3 records of 4, not the 3 s of gap.
        QCOMPARE(r.lengthSamples(), qint64(12));
    }

    void startBetweenSeconds()
    {
        // The first sample lies 0.3 s after the header's 14:07:09; an event 1.8 s after the
        // header's start is 1.5 s into the data, i.e. at sample 6 of 4 per second.
        EdfFixture f = basic(3);
        // All three records move by 0.3 s but stay 1 s apart, so no gap warning is expected.
        f.tals[0][2] = EdfFixture::tal(0.3);
        f.tals[1][2] = EdfFixture::tal(1.3) + EdfFixture::tal(1.8, "ev", "0.5");
        f.tals[2][2] = EdfFixture::tal(2.3);
        const QString path = save(f.build());
        EDFReader r(path);
        QVERIFY2(r.open(), qPrintable(r.errorString()));
        QVERIFY2(r.warnings().isEmpty(), qPrintable(r.warnings().join('|')));
        // The start date takes the first record's 0.3 s offset as 300 ms.
        QCOMPARE(r.startDate(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 300)));
        // Record onsets count from the header's start time: 0.3 s is 3,000,000 ticks and record
        // 2's 2.3 s is 23,000,000.
        QCOMPARE(r.fileReader().recordOnset(0), qint64(3000000));
        QCOMPARE(r.fileReader().recordOnset(2), qint64(23000000));
        // Annotation keys count from the first sample: 1.8 s - 0.3 s = 1.5 s, 15,000,000 ticks.
        QCOMPARE(r.getAnnotations().value(15000000), QStringLiteral("ev"));
        QVector<EdfAnnotation> list;
        r.getAnnotationList(list);
        // The list also carries the 0.5 s duration, 5,000,000 ticks.
        QCOMPARE(list, (QVector<EdfAnnotation>{{15000000, 5000000, QStringLiteral("ev")}}));
        EDFDataProvider p(path);
        // The data provider keys its markers in seconds from the first sample.
        QCOMPARE(p.getMarkers(), (QMap<double, QString>{{1.5, QStringLiteral("ev")}}));
    }

    void bdf24Bit()
    {
        EdfFixture f;
        f.bdf = true;
        // "24BIT" in the reserved field together with bdf = true makes a BDF file with 3-byte
        // samples.
        f.reserved = "24BIT";
        FixtureSignal s{"Status"};
        s.physicalMin = "-8388608";
        // Physical and digital ranges are the same, so each physical value equals its digital one
        // before the reader's negation.
        s.physicalMax = "8388607";
        s.digitalMin = "-8388608";
        s.digitalMax = "8388607";
        s.samplesPerRecord = 5;
        f.signalList = {s};
        // One record of five samples: both ends of the 24-bit range and the values around zero,
        // where the sign of bit 23 decides the result.
        f.digital = {{{-8388608, -1, 0, 1, 8388607}}};
        const QString path = save(f.build(), QStringLiteral(".bdf"));
        EDFReader r(path);
        QVERIFY2(r.open(), qPrintable(r.errorString()));
        QCOMPARE(r.formatName(), QStringLiteral("BDF"));
        // Sign extension of bit 23; the reader negates.
        QCOMPARE(r.getChannelData(0, 0, 5), (QVector<double>{8388608, 1, 0, -1, -8388607}));
    }

    void mixedSampleCounts()
    {
        EdfFixture f = basic(2);
        // Fp2 keeps 4 digital values per record but only the first 2 are stored at this rate,
        // which the check of v[2] below relies on.
        f.signalList[1].samplesPerRecord = 2; // Fp2 at half the rate
        // Resp goes in at index 1, moving Fp2 to 2 and the annotation signal to 3; each record's
        // digital data and TALs are shifted the same way below.
        f.signalList.insert(1, FixtureSignal{"Resp"});
        f.signalList[1].samplesPerRecord = 4;
        for (auto& rec : f.digital)
            rec.insert(1, QVector<int>{7, 8, 9, 10});
        for (auto& t : f.tals)
            t.insert(1, QByteArray());
        const QString path = save(f.build());
        EDFReader r(path);
        QVERIFY(r.open());
        QCOMPARE(r.getChannelNames(), (QStringList{"Fp1", "Resp"}));
        QCOMPARE(r.samplingRate(), 4.0f);
        // The reader keeps only signals at the main rate of 4 Hz and names each one it drops.
        QVERIFY(hasWarning(r.warnings(), QStringLiteral("(\"Fp2\") at 2 Hz left out")));
        // The left-out signal is still read at its own rate by the file layer.
        const EdfFileReader& file = r.fileReader();
        // 2 records of 2 samples.
        QCOMPARE(file.samplesInSignal(2), qint64(4));
        double v[4];
        QVERIFY(const_cast<EdfFileReader&>(file).readPhysical(2, 0, 4, v));
        // v[2] is the first Fp2 sample of record 1: digital -(100 + 10 + 0) = -110.
        QCOMPARE(v[2], EdfFixture::physical(f.signalList[2], -110));
        const QVector<double> resp = r.getChannelData(1, 0, 8);
        QCOMPARE(resp.size(), 8);
        for (int i = 0; i < 8; ++i)
            QVERIFY(qAbs(resp[i] + EdfFixture::physical(f.signalList[1], 7 + i % 4)) < 1e-9);
    }

    // Each row's rate is samples per record over the duration, and seconds is 3 records times the
    // duration: 4 / 0.5 = 8 Hz over 1.5 s, 4 / 10 = 0.4 Hz over 30 s, 975 / 2 = 487.5 Hz over 6 s.
    void recordDurations_data()
    {
        QTest::addColumn<QByteArray>("duration");
        QTest::addColumn<int>("samplesPerRecord");
        QTest::addColumn<float>("rate");
        QTest::addColumn<double>("seconds");
        QTest::newRow("0.5 s") << QByteArray("0.5") << 4 << 8.0f << 1.5;
        QTest::newRow("10 s") << QByteArray("10") << 4 << 0.4f << 30.0;
        QTest::newRow("2 s, 487.5 Hz") << QByteArray("2") << 975 << 487.5f << 6.0;
    }

    void recordDurations()
    {
        QFETCH(QByteArray, duration);
        QFETCH(int, samplesPerRecord);
        QFETCH(float, rate);
        QFETCH(double, seconds);
        EdfFixture f = basic(3);
        f.duration = duration;
        // Both data signals change together so they stay at one rate and none is left out.
        f.signalList[0].samplesPerRecord = f.signalList[1].samplesPerRecord = samplesPerRecord;
        for (int r = 0; r < 3; ++r)
            f.tals[r][2] = EdfFixture::tal(r * duration.toDouble(), r == 2 ? "third" : "");
        const QString path = save(f.build());
        EDFReader r(path);
        QVERIFY(r.open());
        QCOMPARE(r.samplingRate(), rate);
        QCOMPARE(r.getSeconds(), seconds);
        QCOMPARE(r.lengthSamples(), qint64(3 * samplesPerRecord));
        // Record 2 starts at 2 × duration: with 0.5 s that is 1 s, 10,000,000 ticks, and the
        // annotation is keyed there.
        QCOMPARE(r.getAnnotations().value(qint64(2 * duration.toDouble() * 1e7)), QStringLiteral("third"));
        QCOMPARE(r.fileReader().recordOnset(2), qint64(2 * duration.toDouble() * 1e7));
    }

    // Files left by an interrupted writer: a record count of -1, a count that lags the records on
    // disk, or a record cut short; each must still open with its complete records and a warning.
    void crashLeftovers_data()
    {
        QTest::addColumn<QByteArray>("countText");
        QTest::addColumn<int>("extraBytes");
        QTest::addColumn<qint64>("records");
        QTest::addColumn<QString>("warning");
        // With -1 the record count comes from the file size: 3 complete records remain once the
        // fourth is removed.
        QTest::newRow("count -1") << QByteArray("-1") << 0 << qint64(3) << "record count -1";
        // 17 bytes of the fourth record remain; they form no record and are reported as cut short.
        QTest::newRow("count -1, partial record") << QByteArray("-1") << 17 << qint64(3) << "cut short";
        // Three complete records lie on disk, but only the declared 2 are read.
        QTest::newRow("stale count") << QByteArray("2") << 0 << qint64(2) << "beyond the 2 declared";
        // 4 are declared but the fourth is only 30 of 76 bytes, so 3 complete records are read.
        QTest::newRow("truncated last record") << QByteArray("4") << 30 << qint64(3) << "holds 3 complete";
    }

    void crashLeftovers()
    {
        QFETCH(QByteArray, countText);
        QFETCH(int, extraBytes);
        QFETCH(qint64, records);
        QFETCH(QString, warning);
        EdfFixture f = basic(4);
        f.recordCount = countText;
        QByteArray bytes = f.build();
        // Each record holds 4 + 4 data samples and 30 annotation samples at 2 bytes each: 76
        // bytes.
        const int recordBytes = (4 + 4 + 30) * 2;
        // chop(76 - extra) leaves the first extra bytes of the fourth record; with 17 that removes
        // 59 bytes, with 0 the whole record.
        bytes.chop(recordBytes - extraBytes); // the fourth record cut to extraBytes
        EDFReader r(save(bytes));
        QVERIFY2(r.open(), qPrintable(r.errorString()));
        QCOMPARE(r.fileReader().recordCount(), records);
        QCOMPARE(r.lengthSamples(), records * 4);
        QVERIFY2(hasWarning(r.warnings(), warning), qPrintable(r.warnings().join('|')));
        // The last complete record reads; one sample beyond it does not.
        QCOMPARE(r.getChannelData(0, records * 4 - 1, 1).size(), 1);
        double v;
        // Starting one sample past the last complete record gives -1.
        QCOMPARE(r.getChannelBuffData(0, records * 4, 1, &v), -1);
    }

    void annotationsOverTwoSignals()
    {
        EdfFixture f = basic(2);
        FixtureSignal second{"EDF Annotations"};
        second.annotation = true;
        // 20 samples give 40 bytes of TAL space in this signal.
        second.samplesPerRecord = 20;
        // The new annotation signal takes index 0, so Fp1 and Fp2 move to 1 and 2 and the basic
        // annotation signal to 3; digital data and TALs shift the same way.
        f.signalList.insert(0, second); // annotation signals may stand anywhere
        for (auto& rec : f.digital)
            rec.insert(0, QVector<int>());
        f.tals[0].insert(0, QByteArray());
        f.tals[1].insert(0, QByteArray());
        // The first annotation signal of each record carries the time keeping here.
        f.tals[0][0] = EdfFixture::tal(0) + QByteArray("+1.75\x14late\x14", 12) + '\0';
        // The literal is split after \x14 because a following e or a would otherwise be read as
        // more hex digits of the escape.
        f.tals[1][0] = EdfFixture::tal(1) +
                       QByteArray("+0.25\x14"
                                  "early\x14",
                                  13) +
                       '\0';
        // Record 1's second annotation signal has no time keeping, only "also early" at 0.5 s.
        f.tals[1][3] = QByteArray("+0.5\x14"
                                  "also early\x14",
                                  17) +
                       '\0';
        const QString path = save(f.build());
        EdfFileReader file;
        QString error;
        QVERIFY2(file.open(path, &error), qPrintable(error));
        // Annotation signals are not data signals, wherever they stand.
        QCOMPARE(file.dataSignals(), (QVector<int>{1, 2}));
        const QVector<EdfAnnotation> a = file.annotations();
        // Annotations are ordered by onset, not by record or signal: 0.25 s, 0.5 s, 1.75 s.
        QCOMPARE(a.size(), 3);
        QCOMPARE(a[0].text, QStringLiteral("early"));
        // 0.5 s is 5,000,000 ticks; -1 marks an annotation written without a duration.
        QCOMPARE(a[1], (EdfAnnotation{5000000, -1, QStringLiteral("also early")}));
        // 1.75 s is 17,500,000 ticks, though it was written in record 0.
        QCOMPARE(a[2], (EdfAnnotation{17500000, -1, QStringLiteral("late")}));
    }

    void malformedAnnotationsAreSkipped()
    {
        EdfFixture f = basic(2);
        // After valid time keeping, record 0 holds an onset without a sign and one written with an
        // exponent; both are expected to be dropped.
        f.tals[0][2] =
            EdfFixture::tal(0) + QByteArray("garbage\x14x\x14", 10) + '\0' + QByteArray("+1e5\x14y\x14", 8);
        // 60 bytes of 0x14 fill the whole TAL space with no onset, so record 1 has no time
        // keeping.
        f.tals[1][2] = QByteArray(60, '\x14'); // no time keeping at all
        EDFReader r(save(f.build()));
        QVERIFY(r.open());
        // With the bad entries dropped nothing remains, since time-keeping TALs add no annotation.
        QVERIFY(r.getAnnotations().isEmpty());
        QVERIFY(hasWarning(r.warnings(), QStringLiteral("malformed")));
        QVERIFY(hasWarning(r.warnings(), QStringLiteral("without a time-keeping")));
    }

    // Regression: the 100 ns clock wrapped on hostile but well-formed times (a TAL onset of
    // +999999999999 read as -844674407371.96 s; a duration of 99999999 s x 20000 records gave
    // 1.55e11 s; 1e9 s x 924 records put record onsets at -9.2e11 s). Times beyond the
    // supported range are refused (annotations) or the records are limited to it, with a
    // warning; nothing wraps, and what remains is ordered and within range.
    void outOfRangeTimes_data()
    {
        QTest::addColumn<QByteArray>("reserved");
        QTest::addColumn<QByteArray>("duration");
        QTest::addColumn<int>("records");
        QTest::addColumn<QByteArray>("record0");   // TALs after record 0's time keeping (EDF+)
        QTest::addColumn<QByteArray>("record2Tk"); // record 2's time-keeping onset (EDF+D), or empty
        QTest::addColumn<qint64>("expectedRecords");
        QTest::addColumn<QStringList>("expectedTexts");
        QTest::addColumn<QString>("warning");
        // "near" at 1.5 s is within range and must survive in each EDF+ row beside the refused
        // entry.
        const QByteArray near = EdfFixture::tal(1.5, "near");
        // Onsets past 100,000,000,000 s, the largest time timeTextLimits accepts, are refused with
        // a warning; all 3 records stay.
        QTest::newRow("TAL onset +999999999999")
            << QByteArray("EDF+C") << QByteArray("1") << 3
            << QByteArray("+999999999999\x14"
                          "far\x14") +
                   '\0' + near
            << QByteArray() << qint64(3) << QStringList{"near"} << "beyond";
        // The same bound holds below zero.
        QTest::newRow("TAL onset -999999999999")
            << QByteArray("EDF+C") << QByteArray("1") << 3
            << QByteArray("-999999999999\x14"
                          "far\x14") +
                   '\0' + near
            << QByteArray() << qint64(3) << QStringList{"near"} << "beyond";
        // 0x15 starts a TAL's duration; a too-long duration is refused like a too-long onset.
        QTest::newRow("TAL duration 999999999999")
            << QByteArray("EDF+C") << QByteArray("1") << 3
            << QByteArray("+1\x15"
                          "999999999999\x14"
                          "long\x14") +
                   '\0' + near
            << QByteArray() << qint64(3) << QStringList{"near"} << "beyond";
        // 40 nines must be refused as beyond the range rather than wrap while parsed.
        QTest::newRow("TAL onset of 40 digits")
            << QByteArray("EDF+C") << QByteArray("1") << 3
            << QByteArray("+") + QByteArray(40, '9') +
                   QByteArray("\x14"
                              "x\x14\0",
                              4) +
                   near
            << QByteArray() << qint64(3) << QStringList{"near"} << "beyond";
        // 1000 records of 99,999,999 s end at 99,999,999,000 s, within the 100,000,000,000 s
        // limit; a 1001st would end past it, so 1000 of 20000 are kept.
        QTest::newRow("duration 99999999 s, 20000 records")
            << QByteArray() << QByteArray("99999999") << 20000 << QByteArray() << QByteArray() << qint64(1000)
            << QStringList() << "supported time range";
        // With 1e9 s records, 100 of them end exactly at the limit, so 100 of 924 are kept.
        QTest::newRow("duration 1e9 s, 924 records")
            << QByteArray() << QByteArray("1e9") << 924 << QByteArray() << QByteArray() << qint64(100)
            << QStringList() << "supported time range";
        // The same with time-keeping TALs at r × 1e9 s, which also pass the limit after record
        // 100.
        QTest::newRow("EDF+ duration 1e9 s, 924 records")
            << QByteArray("EDF+C") << QByteArray("1e9") << 924 << near << QByteArray() << qint64(100)
            << QStringList{"near"} << "supported time range";
        // EDF+D: record 2's time keeping puts its end at 100,000,000,000.5 s, half a second past
        // the limit, so only records 0 and 1 are kept.
        QTest::newRow("EDF+D record ending beyond the range")
            << QByteArray("EDF+D") << QByteArray("1") << 4 << near << QByteArray("99999999999.5") << qint64(2)
            << QStringList{"near"} << "beyond the supported time range";
    }

    void outOfRangeTimes()
    {
        QFETCH(QByteArray, reserved);
        QFETCH(QByteArray, duration);
        QFETCH(int, records);
        QFETCH(QByteArray, record0);
        QFETCH(QByteArray, record2Tk);
        QFETCH(qint64, expectedRecords);
        QFETCH(QStringList, expectedTexts);
        QFETCH(QString, warning);
        const bool plus = !reserved.isEmpty();
        EdfFixture f;
        f.reserved = reserved;
        f.duration = duration;
        FixtureSignal data{"Cz"};
        data.samplesPerRecord = 1;
        f.signalList = {data};
        if (plus) {
            FixtureSignal a{"EDF Annotations"};
            a.annotation = true;
            // 40 samples give 80 bytes of TAL space, room for record 0's long onsets.
            a.samplesPerRecord = 40;
            a.dimension = "";
            a.digitalMin = "-32768";
            a.digitalMax = "32767";
            f.signalList.append(a);
        }
        bool ok = false;
        const double seconds = duration.toDouble(&ok);
        QVERIFY(ok);
        for (int r = 0; r < records; ++r) {
            // One sample per record for Cz; r % 1000 keeps the values small across 20000 records,
            // and the annotation signal takes no digital data.
            f.digital << QVector<QVector<int>>{{r % 1000}, {}};
            if (plus) {
                QByteArray tk = EdfFixture::tal(r * seconds);
                if (r == 2 && !record2Tk.isEmpty())
                    tk = "+" + record2Tk + QByteArray("\x14\x14\0", 3);
                // Only record 0 carries the row's extra TALs, after its time keeping.
                f.tals << QVector<QByteArray>{QByteArray(), r == 0 ? tk + record0 : tk};
            }
        }
        const QString path = save(f.build());

        EdfFileReader file;
        QString error;
        QVERIFY2(file.open(path, &error), qPrintable(error));
        QVERIFY2(hasWarning(file.warnings(), warning), qPrintable(file.warnings().join(QLatin1Char('|'))));
        QCOMPARE(file.recordCount(), expectedRecords);
        const qint64 d = file.header().recordDurationTicks;
        // The duration field is kept exactly: 1 s is 10,000,000 ticks and 1e9 s is 1e16.
        QCOMPARE(d, qint64(std::llround(seconds * 1e7)));
        // Every record left is ordered and ends within range; the duration is its true sum.
        for (qint64 r = 0; r < file.recordCount(); ++r) {
            QVERIFY(file.recordOnset(r) >= 0);
            // An onset of at most MaxTicks - d keeps the record's end within range.
            QVERIFY(file.recordOnset(r) <= EdfTime::MaxTicks - d);
            if (r > 0)
                QVERIFY(file.recordOnset(r) >= file.recordOnset(r - 1) + d);
        }
        if (!file.header().discontinuous)
            QCOMPARE(file.durationTicks(), expectedRecords * d);
        QStringList texts;
        for (const EdfAnnotation& a : file.annotations()) {
            QVERIFY(a.onset >= -EdfTime::MaxTicks && a.onset <= EdfTime::MaxTicks);
            texts << a.text;
        }
        QCOMPARE(texts, expectedTexts);

        // The application's reader shows the same: a positive duration, the samples kept.
        EDFReader r(path);
        QVERIFY2(r.open(), qPrintable(r.errorString()));
        // With one sample per record, the sample count equals the record count.
        QCOMPARE(r.lengthSamples(), expectedRecords);
        QVERIFY(r.getSeconds() > 0);
        if (!file.header().discontinuous)
            QCOMPARE(r.getSeconds(), double(expectedRecords) * seconds);
        // The last kept record's sample still reads.
        QCOMPARE(r.getChannelData(0, expectedRecords - 1, 1).size(), 1);
    }

    void timeTextLimits_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("outOfRange");
        QTest::addColumn<qint64>("ticks");
        // 100,000,000,000 s in 100 ns ticks is MaxTicks itself, accepted.
        QTest::newRow("largest") << QByteArray("100000000000") << true << false << EdfTime::MaxTicks;
        // The seventh decimal is one tick, so this is one tick past the limit.
        QTest::newRow("a tick more") << QByteArray("100000000000.0000001") << false << true << qint64(0);
        QTest::newRow("12 nines") << QByteArray("999999999999") << false << true << qint64(0);
        QTest::newRow("30 digits") << QByteArray(30, '7') << false << true << qint64(0);
        // A trailing non-digit makes the text invalid but not out of range.
        QTest::newRow("long but not a number") << QByteArray(30, '7') + "x" << false << false << qint64(0);
        QTest::newRow("fraction beyond ticks")
            << QByteArray("0.123456789") << true << false << qint64(1234567);
    }

    void timeTextLimits()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(bool, outOfRange);
        QFETCH(qint64, ticks);
        qint64 t = 0;
        // beyond starts true so the rows expecting false prove that parseSeconds clears it.
        bool beyond = true;
        QCOMPARE(EdfTime::parseSeconds(text, &t, &beyond), valid);
        QCOMPARE(beyond, outOfRange);
        if (valid)
            QCOMPARE(t, ticks);
    }

    void checkedTimeArithmetic()
    {
        // Sums and products beyond the range are refused, not wrapped.
        qint64 out = 42;
        // MaxTicks + 1 fits in qint64 yet is refused: the range, not the type, is the limit.
        QVERIFY(!EdfTime::add(EdfTime::MaxTicks, 1, &out));
        // max / 2 × 3 overflows qint64 itself.
        QVERIFY(!EdfTime::multiply(std::numeric_limits<qint64>::max() / 2, 3, &out));
        // Failed calls leave the output untouched.
        QCOMPARE(out, qint64(42));
        // 923 × 1e15 = 9.23e17 lies below MaxTicks and is accepted.
        QVERIFY(EdfTime::multiply(923, 10000000000000000LL / 10, &out));
        // The most negative tick count formats without overflowing.
        QCOMPARE(EdfTime::formatSeconds(std::numeric_limits<qint64>::min(), true),
                 QByteArray("-922337203685.4775808"));
    }

    void malformedHeaders_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("error");
        // Main header offsets; signal fields of signal 1 start after 256 bytes (3 signals).
        QTest::newRow("version") << 0 << QByteArray("1       ") << "not an EDF";
        QTest::newRow("signal count 0") << 252 << QByteArray("0   ") << "number of signals";
        QTest::newRow("signal count text") << 252 << QByteArray("x3  ") << "number of signals";
        // 4000 signals would need (4000 + 1) × 256 bytes of header, far more than the file holds.
        QTest::newRow("signal count beyond file") << 252 << QByteArray("4000") << "too short";
        QTest::newRow("record count text") << 236 << QByteArray("12a     ") << "number of data records";
        // -7 is refused, unlike the -1 that crashLeftovers accepts.
        QTest::newRow("record count -7") << 236 << QByteArray("-7      ") << "number of data records";
        QTest::newRow("duration text") << 244 << QByteArray("one     ") << "duration";
        QTest::newRow("duration negative") << 244 << QByteArray("-1      ") << "duration";
        QTest::newRow("physical minimum")
            << 256 + 3 * 16 + 3 * 80 + 3 * 8 << QByteArray("abc     ") << "physical minimum";
        QTest::newRow("physical maximum nan")
            << 256 + 3 * 16 + 3 * 80 + 3 * 8 * 2 << QByteArray("nan     ") << "physical maximum";
        // -99999 lies outside the 16-bit range of EDF samples.
        QTest::newRow("digital minimum out of range")
            << 256 + 3 * 16 + 3 * 80 + 3 * 8 * 3 << QByteArray("-99999  ") << "digital minimum";
        // 256 + 48 + 240 + 120 + 240 = 904: signal 1's samples per record, after five 8-byte
        // fields and the 80-byte prefilters.
        QTest::newRow("samples per record 0")
            << 256 + 3 * 16 + 3 * 80 + 3 * 8 * 5 + 3 * 80 << QByteArray("0       ") << "samples per record";
        QTest::newRow("samples per record huge")
            << 256 + 3 * 16 + 3 * 80 + 3 * 8 * 5 + 3 * 80 << QByteArray("99999999") << "samples per record";
        QTest::newRow("record of 80 MB")
            << 256 + 3 * 16 + 3 * 80 + 3 * 8 * 5 + 3 * 80 << QByteArray("40000000") << "larger than";
        // -1 is no offset: the file is cut to 200 bytes, short of the 256-byte main header.
        QTest::newRow("header cut") << -1 << QByteArray() << "too short";
    }

    void malformedHeaders()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, patch);
        QFETCH(QString, error);
        QByteArray bytes = basic(2).build();
        if (offset < 0)
            bytes.truncate(200);
        else
            bytes.replace(offset, patch.size(), patch);
        const QString path = save(bytes);
        EDFReader r(path);
        QVERIFY(!r.open());
        QVERIFY2(r.errorString().contains(error), qPrintable(r.errorString()));
        // A failed open leaves no file open.
        QVERIFY(!r.isFileOpened());
        // Through the provider path too: a clear error, not a crash.
        const EDFInfo info = EDFReader::fileInfo(path);
        QVERIFY(!info.valid);
        QVERIFY(!info.error.isEmpty());
    }

    void lenientHeaderFields()
    {
        // NUL padding, right-aligned numbers, a wrong header-size field, a BDF saying "EDF+C",
        // and an impossible date: read with warnings.
        EdfFixture f = basic(2);
        // 31 February cannot exist; the file still opens, with no start date.
        f.date = "31.02.24";
        QByteArray bytes = f.build();
        // The record count, right-aligned with leading spaces.
        bytes.replace(236, 8, QByteArray("       2"));
        // The header-size field says 768 with NUL padding; 3 signals need (3 + 1) × 256 = 1024, so
        // it is wrong and only warned about.
        bytes.replace(184, 8, QByteArray("768\0\0\0\0\0", 8));
        EDFReader r(save(bytes));
        QVERIFY2(r.open(), qPrintable(r.errorString()));
        // 2 records of 4 samples.
        QCOMPARE(r.lengthSamples(), qint64(8));
        QVERIFY(!r.startDate().isValid());
        QVERIFY(hasWarning(r.warnings(), QStringLiteral("start date")));
        QVERIFY(hasWarning(r.warnings(), QStringLiteral("header size field")));
    }

    // EDF's two-digit years: 85..99 are 1985..1999 and 00..84 are 2000..2084; "yy" leaves the year
    // to the "Startdate" in the EDF+ recording field.
    void startYearClipping_data()
    {
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QByteArray>("recording");
        QTest::addColumn<int>("year");
        QTest::newRow("85 is 1985") << QByteArray("01.01.85") << QByteArray("X") << 1985;
        QTest::newRow("84 is 2084") << QByteArray("31.12.84") << QByteArray("X") << 2084;
        QTest::newRow("yy after 2084")
            << QByteArray("01.06.yy") << QByteArray("Startdate 01-JUN-2085 X X X") << 2085;
    }

    void startYearClipping()
    {
        QFETCH(QByteArray, date);
        QFETCH(QByteArray, recording);
        QFETCH(int, year);
        EdfFixture f = basic(1);
        f.date = date;
        f.recording = recording;
        EDFReader r(save(f.build()));
        QVERIFY(r.open());
        QCOMPARE(r.startDate().date().year(), year);
    }

    void inMemoryDevice()
    {
        // The same parser over a buffer (what the fuzzer drives).
        QByteArray bytes = basic(2).build();
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        EdfFileReader file;
        QString error;
        // The device is opened with its size given explicitly.
        QVERIFY2(file.open(&buffer, bytes.size(), &error), qPrintable(error));
        QCOMPARE(file.recordCount(), qint64(2));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestEdfFixtures)
#include "tst_edffixtures.moc"
