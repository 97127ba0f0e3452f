// Round trips through EDFWriter and EDFReader: samples, labels, prefilter text, annotations on
// the paused recording clock, EDF and BDF, record bookkeeping, patient fields and the header
// bytes themselves.
#include "dsp/montage.h"
#include "files/edf/edffilewriter.h"
#include "files/edfreader.h"
#include "files/edfwriter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Physical range -32767..32767 over digital -32768..32767 (EDF) or -8388608..8388607 (BDF).
const double kStep = 65534.0 / 65535.0;
// The same physical span spread over 16777215 digital steps, so one BDF step is about 0.0039 units
// against about 1.0 for EDF; the checks below allow half of one step as rounding error.
const double kBdfStep = 65534.0 / 16777215.0;

// Channel c is a sine of 5 + c Hz with amplitude 500 * (c + 1) plus a constant 0.37 * c, so all
// channels differ and stay far inside the range of 32767. Samples are indexed by offset + i, so
// blocks whose offsets advance by the block length join into one unbroken wave.
QVector<QVector<float>> sineBlock(int channels, int n, int offset, float rate)
{
    QVector<QVector<float>> block(channels, QVector<float>(n));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            block[c][i] =
                float(500.0 * (c + 1) * std::sin(2 * M_PI * (5 + c) * (offset + i) / rate) + 0.37 * c);
    return block;
}

// Reads the whole file, not only the header. It returns an empty array if the file cannot be
// opened, so the comparisons that follow fail instead of reading past the data.
QByteArray headerBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace

// Each slot writes its files into the shared temporary directory. Data-driven slots reuse one path
// per row, so their checks depend on every new writer replacing the file from the row before.
class TestEdfWriterReader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // Stops the run before any slot tries to write if the temporary directory could not be made.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A suffix of .bdf selects BDF whatever its case, and any other suffix falls back to EDF.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bdf");
        QTest::newRow("edf") << "rec.edf" << false;
        QTest::newRow("bdf") << "rec.bdf" << true;
        QTest::newRow("BDF upper case") << "REC.BDF" << true;
        QTest::newRow("other suffix is EDF") << "rec.dat" << false;
    }

    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(bool, bdf);
        const QString path = m_dir.filePath(QStringLiteral("sub/dir/") + name); // folders are created
        // The middle label has 20 characters and is expected back cut to its first 15.
        const QStringList labels{"Fp1", "A label of twenty ch", "Oz"};
        const int rate = 250;
        QMap<QString, float> pre{{"HP", 0.5f}, {"LP", 70.0f}};
        QVector<QVector<float>> all(3);
        {
            // The scope ends the writer's life before the reader opens the file.
            EDFWriter w(path, labels, rate, pre);
            QVERIFY(w.isFileOpen());
            QCOMPARE(w.isBdf(), bdf);
            // 2.5 s in blocks of 10, plus values that must clip and exact integers.
            for (int b = 0; b < 62; ++b) {
                QVector<QVector<float>> block = sineBlock(3, 10, b * 10, rate);
                // Block 3 starts at overall sample 30: +40000 and -40000 lie outside the physical
                // range and must clip, while 25 is a plain integer.
                if (b == 3) {
                    block[0][0] = 40000.0f;
                    block[1][0] = -40000.0f;
                    block[2][0] = 25.0f;
                }
                for (int c = 0; c < 3; ++c)
                    all[c] += block[c];
                w.writeData(block);
            }
            w.writeData(sineBlock(3, 5, 620, rate));
            // Only complete records count: 625 samples make 2 records of 250, so 2.0 s.
            QCOMPARE(w.getDurationSeconds(), 2.0f);
            QVERIFY(w.close());
        }
        EDFReader r(path);
        QVERIFY2(r.open(), qPrintable(r.errorString()));
        // BDF keeps 24-bit resolution (a 16-bit grid there would throw away the headsets' bits).
        const double step = bdf ? kBdfStep : kStep;
        QCOMPARE(r.fileReader().header().bdf, bdf);
        QCOMPARE(r.formatName(), QString(bdf ? "BDF+C" : "EDF+C"));
        QCOMPARE(r.fileReader().recordCount(), qint64(2)); // the half record is not written
        QCOMPARE(r.getSeconds(), 2.0);
        QCOMPARE(r.lengthSamples(), qint64(500));
        QCOMPARE(r.samplingRate(), 250.0f);
        QCOMPARE(r.getChannelNames(), (QStringList{"Fp1", "A label of twen", "Oz"}));
        QCOMPARE(r.dimension(), QStringLiteral("uV"));
        // The map is spelled as text in each signal's prefilter field, and the reader parses that
        // text back into an equal map.
        QCOMPARE(r.fileReader().header().signalList[0].prefilter, QStringLiteral("HP:0.5Hz LP:70.0Hz"));
        QCOMPARE(r.getFilters(), pre);
        QVERIFY(r.warnings().isEmpty());
        QVector<double> buff(3 * 500);
        // Zero means success; readerErrors shows -1 and -2 for the failing cases.
        QCOMPARE(r.getBuffData(0, 500, buff.data()), 0);
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 500; ++i) {
                // Values beyond the physical range must come back clipped to ±32767, and every
                // other value must lie within half a digital step of what was written.
                const double expected = qBound(-32767.0, double(all[c][i]), 32767.0);
                const double got = buff[c * 500 + i];
                if (std::fabs(got - expected) > step / 2 + 1e-6)
                    QFAIL(qPrintable(QStringLiteral("channel %1 sample %2: wrote %3, read %4")
                                         .arg(c)
                                         .arg(i)
                                         .arg(expected)
                                         .arg(got)));
            }
        }
        // Sample 30 holds the two out-of-range values set in block 3.
        QCOMPARE(r.getChannelData(0, 30, 1).value(0), 32767.0);
        QCOMPARE(r.getChannelData(1, 30, 1).value(0), -32767.0);
        // Even 25 is not exact, because an EDF step is 65534/65535 rather than 1, so it may be off
        // by half a step.
        QVERIFY(std::fabs(r.getChannelData(2, 30, 1).value(0) - 25.0) <= step / 2);
        // Float and double reads agree; the block read agrees with both.
        QVector<float> a(500), b(500), c(500);
        // One output array per channel, in channel order.
        float* outs[3] = {a.data(), b.data(), c.data()};
        QCOMPARE(r.getBlockDataFloat(0, 500, outs), 0);
        QCOMPARE(b, r.getChannelDataFloat(1, 0, 500));
        // Float against double for the same sample; 1e-3 covers float precision at amplitudes up
        // to about 1500.
        QVERIFY(std::fabs(double(c[123]) - buff[2 * 500 + 123]) < 1e-3);
    }

    void headerBytesAreExact()
    {
        const QString path = m_dir.filePath("hdr.bdf");
        // This constructor takes a channel count instead of labels, with no prefilters. At 128 Hz
        // one record holds 128 samples, so the data written next is exactly one record.
        EDFWriter w(path, 2, 128, {});
        w.writeData(sineBlock(2, 128, 0, 128));
        w.setPatientName(QString::fromUtf8("Jörg Müller"));
        QVERIFY(w.close());
        const QByteArray bytes = headerBytes(path);
        // 256 bytes of fixed header plus 256 per signal for three signals (two data plus
        // annotations) make 1024; one record follows, with two signals of 128 three-byte samples
        // and an annotation signal of 342 three-byte samples.
        QCOMPARE(bytes.size(), 256 * 4 + 2 * 128 * 3 + 342 * 3);
        QCOMPARE(bytes.left(8), QByteArray("\xFF"
                                           "BIOSEMI",
                                           8));
        // Every header byte after the first must be printable ASCII, so the non-ASCII name has to
        // be changed into plain letters.
        for (int i = 1; i < 256 * 4; ++i)
            QVERIFY2(bytes[i] >= 32 && bytes[i] <= 126, qPrintable(QString::number(i)));
        // Header size is 256 * (ns + 1) with three signals.
        QCOMPARE(bytes.mid(184, 8), QByteArray("1024    "));
        QCOMPARE(bytes.mid(192, 44).trimmed(), QByteArray("BDF+C"));
        // Then one record, a record duration of 1 s, and 3 signals, the annotation signal
        // included.
        QCOMPARE(bytes.mid(236, 8), QByteArray("1       "));
        QCOMPARE(bytes.mid(244, 8), QByteArray("1       "));
        QCOMPARE(bytes.mid(252, 4), QByteArray("3   "));
        QCOMPARE(bytes.mid(256 + 32, 16), QByteArray("BDF Annotations "));
        // Patient field: unknown code, sex and birth date as X, then the name with the space
        // turned into an underscore and the umlauts replaced by plain letters.
        QCOMPARE(bytes.mid(8, 80).trimmed(), QByteArray("X X X Jorg_Muller"));
        // The recording field's start date and the header's dd.mm.yy agree.
        const QByteArray date = bytes.mid(168, 8);
        // QDate reads a two-digit year as 1900..1999, so 100 years are added before plusDate
        // spells the date the way the recording field does.
        const QDate d =
            QDate::fromString(QString::fromLatin1(date), QStringLiteral("dd.MM.yy")).addYears(100);
        const QByteArray rec = bytes.mid(88, 80).trimmed();
        QVERIFY2(rec.startsWith("Startdate " + EdfFileWriter::plusDate(d).toLatin1() + " X X X"),
                 rec.constData());
        // Numbers: physical -32767/32767 over the full 24-bit digital range for data signals,
        // as for the annotation signal.
        const int ns = 3;
        // The physical minima start after the base header and each signal's 16-byte label, 80-byte
        // transducer and 8-byte dimension fields. The maxima, digital minima, digital maxima and
        // prefilters then follow in blocks of ns * 8 bytes.
        const int phys = 256 + ns * (16 + 80 + 8);
        for (int s = 0; s < 2; ++s) {
            QCOMPARE(bytes.mid(phys + s * 8, 8), QByteArray("-32767  "));
            QCOMPARE(bytes.mid(phys + ns * 8 + s * 8, 8), QByteArray("32767   "));
        }
        for (int s = 0; s < ns; ++s) {
            QCOMPARE(bytes.mid(phys + 2 * ns * 8 + s * 8, 8), QByteArray("-8388608"));
            QCOMPARE(bytes.mid(phys + 3 * ns * 8 + s * 8, 8), QByteArray("8388607 "));
        }
        // With no prefilters the field holds "0", the same text as the empty row of prefilterText.
        QCOMPARE(bytes.mid(phys + 4 * ns * 8, 80).trimmed(), QByteArray("0"));
    }

    void durationSignalAndBlockSizes()
    {
        const QString path = m_dir.filePath("dur.edf");
        EDFWriter w(path, 2, 250, {});
        // The signal carries the recorded duration in whole seconds each time a record completes.
        QSignalSpy spy(&w, &EDFWriter::recordDurationChanged);
        // 24 blocks of 10 make 240 samples, 10 short of a 250-sample record, so nothing is emitted
        // yet; the 25th block completes the record and emits 1.
        for (int b = 0; b < 24; ++b)
            w.writeData(sineBlock(2, 10, b * 10, 250));
        QCOMPARE(spy.count(), 0);
        w.writeData(sineBlock(2, 10, 240, 250));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        // The size after the first record shows that the three bad blocks below write nothing.
        const qint64 size = QFileInfo(path).size();
        // Nothing changes for an empty block, a wrong channel count or uneven channels.
        w.writeData(QVector<QVector<float>>(2));
        w.writeData(sineBlock(3, 300, 0, 250));
        QVector<QVector<float>> uneven = sineBlock(2, 300, 0, 250);
        uneven[1].resize(299);
        w.writeData(uneven);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(QFileInfo(path).size(), size);
        // A block of 3.2 s is cut into records: 3 more records, samples continuous.
        const QVector<QVector<float>> longBlock = sineBlock(2, 800, 250, 250);
        w.writeData(longBlock);
        QCOMPARE(spy.count(), 4);
        QCOMPARE(w.getDurationSeconds(), 4.0f);
        // The flat form: channel after channel.
        QVector<float> flat;
        // 400 values, channel 0 first and then channel 1. With the 50 waiting samples that makes
        // one more record, so 5.0 s and 1250 samples in all.
        const QVector<QVector<float>> tail = sineBlock(2, 200, 1050, 250);
        flat << tail[0] << tail[1];
        w.writeData(flat);
        QCOMPARE(w.getDurationSeconds(), 5.0f);
        QVERIFY(w.close());
        EDFReader r(path);
        QVERIFY(r.open());
        QCOMPARE(r.lengthSamples(), qint64(1250));
        // From sample 250 for 1000 samples covers the 800 long-block samples and then the 200 flat
        // ones, which proves continuity across the record splits and the leftover samples.
        const QVector<float> ch1 = r.getChannelDataFloat(1, 250, 1000);
        for (int i = 0; i < 800; ++i)
            QVERIFY(std::fabs(ch1[i] - longBlock[1][i]) <= kStep / 2 + 1e-3);
        for (int i = 0; i < 200; ++i)
            QVERIFY(std::fabs(ch1[800 + i] - tail[1][i]) <= kStep / 2 + 1e-3);
    }

    void crashSafeHeaderCount()
    {
        // While recording, the header always counts the records on disk.
        const QString path = m_dir.filePath("live.edf");
        // At 100 Hz each 100-sample block completes exactly one record.
        EDFWriter w(path, 1, 100, {});
        for (int s = 1; s <= 3; ++s) {
            w.writeData(sineBlock(1, 100, s * 100, 100));
            // Opened while the writer is still open, after every record, so the record count in
            // the header must be up to date at each step.
            EDFReader r(path);
            QVERIFY(r.open());
            QCOMPARE(r.fileReader().header().declaredRecords, qint64(s));
            QCOMPARE(r.fileReader().recordCount(), qint64(s));
            QVERIFY2(r.warnings().isEmpty(), qPrintable(r.warnings().join('|')));
        }
    }

    void annotationsOnPausedClock()
    {
        // Fake clock in milliseconds; annotation times count from its value when the recording
        // starts.
        qint64 clock = 1000000;
        auto montage = QSharedPointer<Montage>::create();
        for (int c = 0; c < 2; ++c) {
            auto* ch = new AmplifierChannel(c, 1.0f, ChannelTypes::EEG);
            ch->setName(QStringLiteral("M%1").arg(c));
            montage->push_back(ch);
        }
        const QString path = m_dir.filePath("ann.edf");
        EDFWriter w;
        // Set before prepareWriter so the start of the recording is taken from the fake clock.
        w.setClock([&clock] { return clock; });
        // A null montage is refused.
        QVERIFY(!w.prepareWriter(path, QSharedPointer<Montage>(), 100));
        QVERIFY(w.prepareWriter(path, montage, 100));
        w.writeData(sineBlock(2, 100, 0, 100));
        clock += 2500;
        // An onset of -1 takes the current recording time, here 2500 ms, and the call returns the
        // onset it used in milliseconds.
        QCOMPARE(w.addAnnotation("at 2.5 s", -1, 0), 2500);
        // An explicit onset is kept even though it is earlier than the one before; the reader
        // returns it first.
        QCOMPARE(w.addAnnotation("explicit", 1234, 250), 1234);
        clock += 500;
        // Paused at 3000 ms; the next 10000 ms of clock are not counted.
        w.pauseRecord();
        clock += 10000; // a 10 s pause: the clock stands still
        QCOMPARE(w.recordingTimeMs(), qint64(3000));
        QCOMPARE(w.addAnnotation("during pause", -1, 0), 3000);
        // Recording time resumes from 3000, so the 500 ms that follow make 3500.
        w.continueRecord();
        clock += 500;
        w.continueRecord(); // while running: changes nothing
        // A negative duration is stored as 0, as the expected list shows.
        QCOMPARE(w.addAnnotation("x", -1, -5), 3500);
        // Takes the current recording time and reports success together with the onset; the
        // expected list gives this annotation a duration of 1000 reader units.
        const QPair<bool, qint64> r = w.addAnnotationR(QString::fromUtf8("Über"));
        QVERIFY(r.first);
        QCOMPARE(r.second, qint64(3500));
        // Four more one-second records after the annotations.
        for (int s = 1; s < 5; ++s)
            w.writeData(sineBlock(2, 100, s * 100, 100));
        QVERIFY(w.close());
        // The TAL as the format spells it: a zero duration is written, not left out.
        QVERIFY(headerBytes(path).contains(QByteArray("+3.5\x15"
                                                      "0\x14x\x14\0",
                                                      10)));

        EDFReader reader(path);
        QVERIFY(reader.open());
        QCOMPARE(reader.getChannelNames(), (QStringList{"M0", "M1"}));
        QVector<EdfAnnotation> list;
        reader.getAnnotationList(list);
        // Reader units are 10000 per millisecond, so 2500 ms becomes 25000000 and 250 ms becomes
        // 2500000. The list is sorted by onset, and the two at 3.5 s keep the order they were
        // added in.
        const QVector<EdfAnnotation> expected{{12340000, 2500000, "explicit"},
                                              {25000000, 0, "at 2.5 s"},
                                              {30000000, 0, "during pause"},
                                              {35000000, 0, "x"},
                                              {35000000, 1000, QString::fromUtf8("Über")}};
        QCOMPARE(list, expected);
        // The multimap keeps both annotations that share the 3.5 s onset.
        const QMultiMap<qint64, QString> byOnset(reader.getAnnotations());
        QCOMPARE(byOnset.values(35000000).size(), 2);
    }

    void reusedWriterStartsAfresh()
    {
        // One writer, two recordings: the second file's clock, duration and samples start at 0.
        qint64 clock = 5000;
        auto montage = QSharedPointer<Montage>::create();
        auto* ch = new AmplifierChannel(0, 1.0f, ChannelTypes::EEG);
        ch->setName(QStringLiteral("C"));
        montage->push_back(ch);
        EDFWriter w;
        w.setClock([&clock] { return clock; });
        QVERIFY(w.prepareWriter(m_dir.filePath("first.edf"), montage, 100));
        // 130 samples at 100 Hz: one record plus 30 left waiting.
        w.writeData(QVector<QVector<float>>{QVector<float>(130, 50.0f)});
        clock += 3000;
        // Closed while paused with 3 s counted; none of this may carry over into the next file.
        w.pauseRecord(); // closed while paused, 3 s on the clock
        QVERIFY(w.close());

        const QString second = m_dir.filePath("second.edf");
        QVERIFY(w.prepareWriter(second, montage, 100));
        // Neither the 3 s nor the paused state survive prepareWriter.
        QCOMPARE(w.recordingTimeMs(), qint64(0));
        clock += 1000;
        QCOMPARE(w.addAnnotation("one second in", -1, 0), 1000);
        // One full record; a duration of 1.0 shows that the first file's 30 leftover samples were
        // not carried over.
        w.writeData(QVector<QVector<float>>{QVector<float>(100, 7.0f)});
        QCOMPARE(w.getDurationSeconds(), 1.0f);
        QVERIFY(w.close());

        // Reopening the same path directly is a new recording as well.
        const QString third = m_dir.filePath("third.edf");
        QVERIFY(w.prepareWriter(third, montage, 100));
        // 40 samples, less than one record; close still writes them out as a full record, as
        // annotationsWithoutCompleteRecord shows.
        w.writeData(QVector<QVector<float>>{QVector<float>(40, 50.0f)});
        QVERIFY(w.close());
        // open() without a path reopens third.edf, and it must start a fresh recording in place of
        // the record just written.
        QVERIFY(w.open());
        w.writeData(QVector<QVector<float>>{QVector<float>(100, 7.0f)});
        QCOMPARE(w.getDurationSeconds(), 1.0f);
        QVERIFY(w.close());

        // Each file must hold exactly one record of 7.0; in third.edf the earlier record of 50.0
        // must be gone.
        for (const QString& path : {second, third}) {
            EDFReader r(path);
            QVERIFY(r.open());
            QCOMPARE(r.lengthSamples(), qint64(100));
            for (float v : r.getChannelDataFloat(0, 0, 100))
                QVERIFY2(std::fabs(v - 7.0f) <= kStep / 2 + 1e-4, qPrintable(path));
        }
        EDFReader r(second);
        QVERIFY(r.open());
        // 10000000 reader units are 1000 ms.
        QCOMPARE(r.getAnnotations().value(10000000), QStringLiteral("one second in"));
    }

    void addAnnotationRNeedsTheClock()
    {
        EDFWriter w(m_dir.filePath("r.edf"), 1, 10, {});
        // With the start time cleared, addAnnotationR cannot take a time and reports false with
        // onset 0.
        w.resetStartTime();
        const QPair<bool, qint64> r = w.addAnnotationR("x");
        QVERIFY(!r.first);
        QCOMPARE(r.second, qint64(0));
    }

    void manyAndLongAnnotations()
    {
        const QString path = m_dir.filePath("many.edf");
        EDFWriter w(path, 1, 50, {});
        QStringList texts;
        // 80 annotations of about 32 characters at onsets 100..179 ms; the reader must return
        // every one of them.
        for (int i = 0; i < 80; ++i) { // far more than one record's room
            texts << QStringLiteral("marker number %1 with some words").arg(i, 3, 10, QLatin1Char('0'));
            QCOMPARE(w.addAnnotation(texts.last(), 100 + i, 0), 100 + i);
        }
        // 903 characters are accepted, whereas the 5000-character text below is refused with -1
        // rather than shortened.
        const QString longText = QString(900, QLatin1Char('L')) + QStringLiteral("end");
        QCOMPARE(w.addAnnotation(longText, 50, 0), 50);
        // Expects the debug message; the test also fails if it is never emitted.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("annotation refused"));
        QCOMPARE(w.addAnnotation(QString(5000, QLatin1Char('x')), 60, 0), -1); // refused, never cut
        for (int s = 0; s < 3; ++s)
            w.writeData(sineBlock(1, 50, s * 50, 50));
        QVERIFY(w.close());
        EDFReader r(path);
        QVERIFY(r.open());
        QVector<EdfAnnotation> list;
        r.getAnnotationList(list);
        // 80 markers plus the long text; the refused one is absent. The long text comes first
        // because its onset of 50 ms is the earliest.
        QCOMPARE(list.size(), 81);
        QCOMPARE(list[0].text, longText);
        for (int i = 0; i < 80; ++i) {
            QCOMPARE(list[i + 1].text, texts[i]);
            QCOMPARE(list[i + 1].onset, qint64(100 + i) * 10000);
        }
    }

    void annotationsWithoutCompleteRecord()
    {
        // Closing before the first record completes would otherwise leave the annotation nowhere.
        const QString path = m_dir.filePath("short.edf");
        EDFWriter w(path, 1, 100, {});
        w.writeData(sineBlock(1, 40, 0, 100));
        w.addAnnotation("kept", 100, 0);
        // Close logs this and pads the partial record to a full one, which gives the annotation a
        // record to live in and makes the length 100.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("incomplete last record"));
        QVERIFY(w.close());
        EDFReader r(path);
        QVERIFY(r.open());
        // 1000000 reader units are 100 ms.
        QCOMPARE(r.getAnnotations().value(1000000), QStringLiteral("kept"));
        QCOMPARE(r.lengthSamples(), qint64(100));
    }

    void clearShift()
    {
        const QString path = m_dir.filePath("shift.edf");
        EDFWriter w(path, 2, 100, {});
        // 130 samples: one record written and 30 waiting. clearShift writes the waiting samples as
        // a record padded with zeros, and the counter reads 0 afterwards.
        w.writeData(sineBlock(2, 130, 0, 100));
        w.clearShift();
        QCOMPARE(w.getDurationSeconds(), 0.0f);
        // With nothing waiting, no record is written and the file keeps 200 samples.
        w.clearShift(); // nothing buffered: no record of invented zeros
        QVERIFY(w.close());
        EDFReader r(path);
        QVERIFY(r.open());
        QCOMPARE(r.lengthSamples(), qint64(200));
        // Samples 130..199 are the zero padding, so each must read within half a step of 0.
        const QVector<float> tail = r.getChannelDataFloat(1, 130, 70);
        for (float v : tail)
            QVERIFY(std::fabs(v) <= kStep / 2 + 1e-4);
    }

    void prefilterText_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QString>("text");
        // Empty gives "0". Otherwise each entry is KEY:valueHz with one decimal and a trailing
        // space, in QMap key order, so HP comes before LP whatever the insertion order.
        QTest::newRow("empty") << QVariantMap() << "0";
        QTest::newRow("HP and LP") << QVariantMap{{"LP", 70.0}, {"HP", 0.5}} << "HP:0.5Hz LP:70.0Hz ";
        QTest::newRow("band stops") << QVariantMap{{"BS", 50.0}, {"BS2", 60.0}} << "BS:50.0Hz BS2:60.0Hz ";
    }

    void prefilterText()
    {
        QFETCH(QVariantMap, map);
        QFETCH(QString, text);
        QMap<QString, float> m;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            m.insert(it.key(), it.value().toFloat());
        QCOMPARE(EDFWriter::prefilterText(m), text);
        // Read back as the reader parses it: two-letter keys.
        QMap<QString, float> parsed = EDFReader::parsePrefilter(text);
        if (m.contains("BS2"))
            QCOMPARE(parsed.value("BS"), 60.0f);
        else
            QCOMPARE(parsed, m);
    }

    void patientInfo_data()
    {
        QTest::addColumn<int>("sex");
        QTest::addColumn<QString>("sexText");
        // The enum is stored as int so it fits the int column.
        QTest::newRow("male") << int(PatientInfo::Male) << "M";
        QTest::newRow("female") << int(PatientInfo::Female) << "F";
        QTest::newRow("unknown") << int(PatientInfo::Unknown) << "X";
    }

    void patientInfo()
    {
        QFETCH(int, sex);
        QFETCH(QString, sexText);
        const QString path = m_dir.filePath("patient.edf");
        EDFWriter w(path, 1, 10, {});
        PatientInfo in;
        in.sex = sex;
        in.name = "John Smith";
        in.patientCode = "P-17";
        in.birthYear = 1999;
        in.birthMonth = 8;
        in.birthDay = 2;
        in.equipment = "Talvimark headset";
        w.setPatientInfo(in);
        // The year 1799 is outside 1800..3000, so the header keeps the 1999 birth date.
        w.setPatientData(1799, 1, 1); // refused: outside 1800..3000
        w.writeData(sineBlock(1, 10, 0, 10));
        QVERIFY(w.close());
        // Patient code, sex letter, birth date as DD-MMM-YYYY and the name with its space turned
        // into an underscore.
        QCOMPARE(headerBytes(path).mid(8, 80).trimmed(),
                 QStringLiteral("P-17 %1 02-AUG-1999 John_Smith").arg(sexText).toLatin1());
        EDFReader r(path);
        QVERIFY(r.open());
        PatientInfo out;
        QVERIFY(r.getPatientInfo(out));
        QCOMPARE(out.sex, sex);
        QCOMPARE(out.name, QStringLiteral("John Smith"));
        QCOMPARE(out.equipment, QStringLiteral("Talvimark headset"));
        QCOMPARE(out.birthYear, 1999);
        QCOMPARE(out.birthMonth, 8);
        QCOMPARE(out.birthDay, 2);
    }

    void startDateEncoding_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QDateTime>("readBack");
        const QTime t(13, 14, 15);
        // Two-digit header years cover 1985..2084. For 2090 the header holds a literal yy, yet the
        // reader still returns the full date and time.
        QTest::newRow("1985") << QDateTime(QDate(1985, 1, 1), t) << QByteArray("01.01.85")
                              << QDateTime(QDate(1985, 1, 1), t);
        QTest::newRow("2084") << QDateTime(QDate(2084, 12, 31), t) << QByteArray("31.12.84")
                              << QDateTime(QDate(2084, 12, 31), t);
        QTest::newRow("2090 keeps yy")
            << QDateTime(QDate(2090, 6, 1), t) << QByteArray("01.06.yy") << QDateTime(QDate(2090, 6, 1), t);
        // Dates before 1985 are clipped to 1985-01-01 at midnight.
        QTest::newRow("before 1985 clips") << QDateTime(QDate(1970, 6, 1), t) << QByteArray("01.01.85")
                                           << QDateTime(QDate(1985, 1, 1), QTime(0, 0));
    }

    void startDateEncoding()
    {
        QFETCH(QDateTime, start);
        QFETCH(QByteArray, date);
        QFETCH(QDateTime, readBack);
        const QString path = m_dir.filePath("date.edf");
        EDFWriter w(path, 1, 10, {});
        w.setStartDateTime(start);
        w.writeData(sineBlock(1, 10, 0, 10));
        QVERIFY(w.close());
        QCOMPARE(headerBytes(path).mid(168, 8), date);
        EDFReader r(path);
        QVERIFY(r.open());
        QCOMPARE(r.startDate(), readBack);
        // No warnings, not even for the row that writes yy.
        QVERIFY2(r.warnings().isEmpty(), qPrintable(r.warnings().join('|')));
    }

    void readerErrors()
    {
        // A missing file fails to open and says why; reads then return -2 and patient info is
        // refused.
        EDFReader missing(m_dir.filePath("nope.edf"));
        QVERIFY(!missing.open());
        QVERIFY(missing.errorString().contains("does not exist"));
        double v = 0;
        QCOMPARE(missing.getBuffData(0, 1, &v), -2);
        PatientInfo p;
        QVERIFY(!missing.getPatientInfo(p));
        const QString path = m_dir.filePath("small.edf");
        {
            // No close call: the destructor must finish the file so it reads back as one record.
            EDFWriter w(path, 1, 10, {});
            w.writeData(sineBlock(1, 10, 0, 10));
        } // the destructor closes
        EDFReader r(path);
        QVERIFY(r.open());
        // Channel 1 does not exist (-2); samples 5..10 run past the 10 there are (-1).
        QCOMPARE(r.getChannelBuffData(1, 0, 1, &v), -2);
        QCOMPARE(r.getChannelBuffData(0, 5, 6, &v), -1);
        QVERIFY(r.getChannelData(0, 5, 6).isEmpty());
        QCOMPARE(r.infoShort(), QStringLiteral("Duration: 00:00:01, 1 ch, 10 Hz"));
        QVERIFY(r.infoFull().contains("Channels: 1 ch, 10 Hz"));
        const EDFInfo info = EDFReader::fileInfo(path);
        QVERIFY(info.valid);
        QCOMPARE(info.format, QStringLiteral("EDF+C"));
        QCOMPARE(info.recordCount, qint64(1));
        // 3725.5 s is 1 h 2 min 5.5 s, with milliseconds when the second argument is true; 90061 s
        // is 25 h 1 min 1 s, so hours do not wrap at 24.
        QCOMPARE(EDFReader::timeToText(3725.5, true), QStringLiteral("01:02:05.500"));
        QCOMPARE(EDFReader::timeToText(90061), QStringLiteral("25:01:01"));
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestEdfWriterReader)
#include "tst_edfwriterreader.moc"
