// The application's own files: text data file (".tdf"), spectrum file and the CSV/TMD table.
#include "files/numerictablecsv.h"
#include "files/spectrumfile.h"
#include "files/textdatafile.h"
#include "files/tmdwriter.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file fails the comparisons
// instead of the test crashing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDataFiles : public QObject
{
    Q_OBJECT

private:
    // Every file these tests write goes in here; it is removed when the test object is destroyed.
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void textDataFile_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QByteArray>("samples");
        // The Samples field is the row count zero-padded to eight digits.
        QTest::newRow("123 rows") << 123 << QByteArray("Samples;00000123;");
        QTest::newRow("1 row") << 1 << QByteArray("Samples;00000001;");
    }

    void textDataFile()
    {
        QFETCH(int, rows);
        QFETCH(QByteArray, samples);
        const QString path = m_dir.filePath("data.tdf");
        {
            TextDataFile f(path);
            QMap<QString, QVariant> meta{{"Fp1_LPF", "30.00"}, {"Fp1_HPF", "0.50"}};
            QVERIFY(f.openForWrite({"Fp1", "Fp2"}, 125, meta));
            // The first row is written alone, so block holds rows - 1 rows and the one-row case
            // skips writeMultiSamples.
            QVERIFY(f.writeSamples({12.5f, -3.0f}));
            QVector<QVector<float>> block(2);
            // Row i holds i * 0.25 for Fp1 and -i for Fp2, so row 10 is 2.5 and -10.
            for (int i = 1; i < rows; ++i) {
                block[0] << float(i) * 0.25f;
                block[1] << -float(i);
            }
            if (rows > 1)
                QVERIFY(f.writeMultiSamples(block));
            // The file was opened with two channels, so a three-channel block is refused.
            QVERIFY(!f.writeMultiSamples(QVector<QVector<float>>(3, QVector<float>(1)))); // wrong channels
            f.close();
        }
        const QByteArray bytes = readAll(path);
        const QList<QByteArray> lines = bytes.split('\n');
        // Lines keep their trailing CR because the split is on LF only; the meta keys come out
        // sorted, so HPF precedes LPF.
        QCOMPARE(lines[0], "Frequency;125.00;" + samples + "Fp1_HPF;0.50;Fp1_LPF;30.00\r");
        QCOMPARE(lines[1], QByteArray("Fp1;Fp2\r"));
        QCOMPARE(lines[2], QByteArray("-12.50;3.00\r")); // stored negated
        QVERIFY(bytes.endsWith("\r\n"));

        TextDataFile r(path);
        QVERIFY(r.openForRead());
        QCOMPARE(r.frequency(), 125.0);
        QCOMPARE(r.sampleCount(), rows);
        QCOMPARE(r.channels(), (QStringList{"Fp1", "Fp2"}));
        // Bounds outside the file still return every row, as the size check shows.
        const QVector<QVector<float>> all = r.readChannelWise(-5, 100000);
        QCOMPARE(all[0].size(), rows);
        QCOMPARE(all[0][0], 12.5f); // negated back
        QCOMPARE(all[1][0], -3.0f);
        if (rows > 10) {
            // The end index is exclusive: 10 to 12 gives rows 10 and 11 of Fp2.
            QCOMPARE(r.readChannel(1, 10, 12), (QVector<float>{-10.0f, -11.0f}));
            QCOMPARE(r.readChannel("Fp1", 10, 11), (QVector<float>{2.5f}));
        }
        // Channel index 2 does not exist among two channels.
        QVERIFY(r.readChannel(2, 0, 5).isEmpty());
        QVERIFY(r.readChannel("nope", 0, 5).isEmpty());
    }

    void textDataFileNeverClosed()
    {
        // A crash leaves "Samples;00000000" and maybe half a row: the rows are counted.
        const QString path = m_dir.filePath("crash.tdf");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The header says 0 samples, there are two full rows and a trailing "-5.0" with no
            // line end; column B comes back negated as 2 and 4.
            f.write("Frequency;250.00;Samples;00000000\r\nA;B\r\n-1.00;-2.00\r\n-3.00;-4.00\r\n-5.0");
        }
        TextDataFile r(path);
        // The expectation has to be set before the call that logs.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("incomplete row"));
        QVERIFY(r.openForRead());
        QCOMPARE(r.frequency(), 250.0);
        QCOMPARE(r.sampleCount(), 2);
        QCOMPARE(r.readChannel("B", 0, 10), (QVector<float>{2.0f, 4.0f}));
    }

    void textDataFileErrors()
    {
        TextDataFile none(m_dir.filePath("missing.tdf"));
        QVERIFY(!none.openForRead());
        // Writing to a file never opened for writing fails.
        QVERIFY(!none.writeSamples({1.0f}));
        TextDataFile bad(m_dir.filePath("no/folder/x.tdf"));
        // The folder does not exist, so opening fails and the file stays closed.
        QVERIFY(!bad.openForWrite({"A"}, 10));
        QVERIFY(!bad.isOpen());
        const QString path = m_dir.filePath("zero.tdf");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Frequency;0;Samples;00000001\r\nA\r\n1\r\n");
        f.close();
        QVERIFY(!TextDataFile(path).openForRead()); // a rate of 0
    }

    void spectrumFile()
    {
        const QString path = m_dir.filePath("rec.spectrum");
        SpectrumFile f(path);
        // Adding data before startRecord is refused.
        QVERIFY(!f.addData({{1.0f}}));
        // The arguments match the header text below: rate 250, step 0.5 Hz, window 2 s, calc step
        // 0.25 s, Hamming 10.
        f.setWriteSettings({"Fp1", "Fp2"}, 250, 0.5f, 2, 0.25f, 10);
        f.setComment("a comment");
        QVERIFY(f.startRecord());
        // A second start while recording is refused.
        QVERIFY(!f.startRecord());
        QByteArray bytes = readAll(path);
        QCOMPARE(bytes.left(4), QByteArray("KVSP"));
        // Big-endian header: "KVSP", record count (-1 while recording), channel count, values per
        // channel (0 before any data), text length at 16, text from byte 20.
        QCOMPARE(qFromBigEndian<qint32>(bytes.constData() + 4), -1);
        QCOMPARE(qFromBigEndian<qint32>(bytes.constData() + 8), 2);
        QCOMPARE(qFromBigEndian<qint32>(bytes.constData() + 12), 0);
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + 16);
        const QString text = QString::fromUtf8(bytes.mid(20, int(length)));
        QVERIFY(text.startsWith(
            "Channels:\tFp1,Fp2\nChannelCount:\t2\nSampling[Hz]:\t250\nSpectrumValues:\tnV\n"
            "SpectrumFrequencyStep[Hz]:\t0.5\nSpectrumWindowSize[s]:\t2\nSpectrumCalcStep[s]:\t0.25\n"
            "Hamming[%]:\t10\nTimestamp:\t"));
        QVERIFY(text.endsWith("\nComment:\ta comment\n"));

        // Values are multiplied by 1000 and the fraction dropped, then clamped to 0..65535:
        // 12.3456 becomes 12345, 70 and 65.535 become 65535, -2 becomes 0.
        QVERIFY(f.addData({{1.5f, 0.0004f, 70.0f}, {-2.0f, 65.535f, 12.3456f}}, 1700000000123LL));
        QVERIFY(!f.addData({{1.0f, 2.0f}, {1.0f, 2.0f}}, 5)); // another length would break the layout
        QVERIFY(!f.addData({{1.0f, 2.0f, 3.0f}}, 5));         // another channel count too
        // Without a timestamp argument the record takes the default timestamp.
        QVERIFY(f.addData({{1, 2, 3}, {4, 5, 6}}));
        // Not stopped yet: the count is still -1, the values-per-channel count is set.
        bytes = readAll(path);
        QCOMPARE(qFromBigEndian<qint32>(bytes.constData() + 4), -1);
        QCOMPARE(qFromBigEndian<qint32>(bytes.constData() + 12), 3);
        // Each record is an 8-byte timestamp plus 2 channels * 3 values * 2 bytes, 20 bytes in
        // all, and two records are written.
        QCOMPARE(bytes.size(), int(20 + length + 2 * (8 + 2 * 3 * 2)));
        QVERIFY(f.stopRecord());
        // A second stop is refused.
        QVERIFY(!f.stopRecord());
        bytes = readAll(path);
        QCOMPARE(qFromBigEndian<qint32>(bytes.constData() + 4), 2);
        const char* rec = bytes.constData() + 20 + length;
        QCOMPARE(qFromBigEndian<qint64>(rec), 1700000000123LL);
        const QVector<quint16> expected{1500, 0, 65535, 0, 65535, 12345}; // clamped to 16 bits
        for (int i = 0; i < 6; ++i)
            QCOMPARE(qFromBigEndian<quint16>(rec + 8 + 2 * i), expected[i]);
        // The second record starts 20 bytes after the first.
        const qint64 second = qFromBigEndian<qint64>(rec + 20);
        QVERIFY(second > 1700000000123LL); // -1 became the current time
    }

    void tableText()
    {
        NumericTableCSV t;
        // Saving without headers fails.
        QVERIFY(!t.save(m_dir.filePath("empty.csv"), true));
        t.setHeaders({"timestamp", "a", "b", "q"});
        t.setCellFormat(0, CellNumberFormat_Int64);
        t.setCellFormat("a", CellNumberFormat_Double_2precision);
        t.setCellFormat("q", CellNumberFormat_Int8);
        QVERIFY(t.setValue(0, "timestamp", 1700000000123LL));
        // 1.005 prints as "1.00" because the double nearest 1.005 lies just below it.
        QVERIFY(t.setValue(0, "a", 1.005));
        // Column 2 is "b", which has no format set, and prints 1/3 as "0.333333".
        QVERIFY(t.setValue(0, 2, 1.0 / 3));
        // 300 is stored as 127.
        QVERIFY(t.setValue(0, "q", 300)); // saturates to int8
        QVERIFY(t.setValue(1, "a", 2.5)); // a short row
        QVERIFY(!t.setValue(3, "a", 1));  // only count() appends
        QVERIFY(!t.setValue(0, "nope", 1));
        QCOMPARE(t.count(), 2);
        // A cell never set reads as 0.
        QCOMPARE(t.valueAt(1, "b").toDouble(), 0.0);
        QCOMPARE(t.doubleValuesAt("a"), (QVector<double>{1.005, 2.5}));
        // The "sub" folder does not exist yet; save succeeds anyway.
        const QString path = m_dir.filePath("sub/t.csv");
        QVERIFY(t.save(path, true));
        // Each cell, the last one included, is followed by ";", and lines end in LF.
        QCOMPARE(readAll(path), QByteArray("timestamp;a;b;q;\n"
                                           "1700000000123;1.00;0.333333;127;\n"
                                           "0;2.50;0;0;\n"));
        NumericTableCSV back;
        QVERIFY(back.load(path));
        QCOMPARE(back.headers(), (QStringList{"timestamp", "a", "b", "q"}));
        QCOMPARE(back.count(), 2);
        QCOMPARE(back.valueAt(0, "timestamp").toLongLong(), 1700000000123LL);
        // The loaded value is the printed 0.333333, not 1/3.
        QCOMPARE(back.doubleValueAt(0, "b"), 0.333333);
        QCOMPARE(back.doubleValueAt(1, "a"), 2.5);
    }

    void tableIntAndInt32Agree()
    {
        QCOMPARE(int(CellNumberFormat_Int), int(CellNumberFormat_Int32));
        QCOMPARE(NumericTableCSV::formatCell(QVariant(-7.6), CellNumberFormat_Int),
                 NumericTableCSV::formatCell(QVariant(-7.6), CellNumberFormat_Int32));
        // -7.6 rounds to -8 rather than truncating to -7.
        QCOMPARE(NumericTableCSV::formatCell(QVariant(-7.6), CellNumberFormat_Int), QByteArray("-8"));
        QCOMPARE(NumericTableCSV::formatCell(QVariant(2.26), CellNumberFormat_Double_1precision),
                 QByteArray("2.3"));
        QCOMPARE(NumericTableCSV::formatCell(QVariant(2.0005), CellNumberFormat_Double_3precision),
                 QByteArray("2.001"));
        // The plain Double format keeps six significant digits and switches to exponent form.
        QCOMPARE(NumericTableCSV::formatCell(QVariant(123456789.0), CellNumberFormat_Double),
                 QByteArray("1.23457e+08"));
    }

    void tableBinary()
    {
        NumericTableCSV t;
        t.setHeaders({"ts", "f", "d", "i8", "i16", "i32"});
        t.setCellFormat(0, CellNumberFormat_Int64);
        t.setCellFormat(1, CellNumberFormat_Double_2precision);
        t.setCellFormat(3, CellNumberFormat_Int8);
        t.setCellFormat(4, CellNumberFormat_Int16);
        t.setCellFormat(5, CellNumberFormat_Int32);
        t.setValue(0, 0, 5);
        t.setValue(0, 1, 1.5);
        t.setValue(0, 2, -0.25);
        t.setValue(0, 3, -3);
        t.setValue(0, 4, 1000);
        t.setValue(0, 5, -70000);
        // Row 1 sets only ts = 6.
        t.setValue(1, 0, 6); // short row: the rest are 0
        const QString path = m_dir.filePath("t.bin");
        QVERIFY(t.save(path, false));
        const QByteArray bytes = readAll(path);
        // Four LF-ended lines: the marker, the names, the type names and the byte sizes; rows of
        // big-endian values follow.
        const QByteArray head =
            "[Binary]\nts;f;d;i8;i16;i32;\nint64;float;double;int8;int16;int32;\n8;4;8;1;2;4;\n";
        QVERIFY(bytes.startsWith(head));
        QDataStream in(bytes.mid(head.size()));
        in.setByteOrder(QDataStream::BigEndian);
        for (int row = 0; row < 2; ++row) {
            qint64 ts;
            float f;
            double d;
            qint8 i8;
            qint16 i16;
            qint32 i32;
            // QDataStream reads both float and double at the current precision, so it is switched
            // to read the 4-byte float and then the 8-byte double.
            in.setFloatingPointPrecision(QDataStream::SinglePrecision);
            in >> ts >> f;
            in.setFloatingPointPrecision(QDataStream::DoublePrecision);
            in >> d >> i8 >> i16 >> i32;
            QCOMPARE(in.status(), QDataStream::Ok);
            QCOMPARE(ts, qint64(5 + row));
            QCOMPARE(f, row ? 0.0f : 1.5f);
            QCOMPARE(d, row ? 0.0 : -0.25);
            QCOMPARE(int(i8), row ? 0 : -3);
            QCOMPARE(int(i16), row ? 0 : 1000);
            QCOMPARE(i32, row ? 0 : -70000);
        }
        // Exactly two rows follow the header, with nothing after them.
        QVERIFY(in.atEnd());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("text form only"));
        NumericTableCSV back;
        // load refuses the binary form and logs that it reads the text form only.
        QVERIFY(!back.load(path));
    }

    void tmdWriter()
    {
        TMDWriter empty;
        QTest::ignoreMessage(QtDebugMsg, "No channels provided");
        // With no channels, the table stays empty and neither setValue nor save succeeds.
        empty.init({}, {}, true);
        QCOMPARE(empty.count(), 0);
        QVERIFY(!empty.setValue(0, "timestamp", 1));
        QVERIFY(!empty.save(m_dir.filePath("e.tmd")));

        TMDWriter w;
        w.init({"O1", "O2"}, {"custom"}, true);
        const QStringList h = w.table()->headers();
        // Timestamp, six band columns for each of two channels, seven summary columns, one custom
        // column and one Q column per channel.
        QCOMPARE(h.size(), 1 + 12 + 7 + 1 + 2);
        QCOMPARE(h.mid(0, 7), (QStringList{"timestamp", "alpha_O1", "beta_O1", "gamma_O1", "delta_O1",
                                           "theta_O1", "spectrum_power_O1"}));
        // Columns 13 to 22: the summary columns, the custom one and the Q columns.
        QCOMPARE(h.mid(13, 10),
                 (QStringList{"meditation", "meditation_thr_min", "meditation_thr_max", "concentration",
                              "concentration_thr_min", "concentration_thr_max", "spectrum_power", "custom",
                              "Q_O1", "Q_O2"}));
        QCOMPARE(w.table()->cellFormat(0), CellNumberFormat_Int64);
        QCOMPARE(w.table()->cellFormat(5), CellNumberFormat_Double_2precision);
        // Column 21 is Q_O1.
        QCOMPARE(w.table()->cellFormat(21), CellNumberFormat_Int8);
        QVERIFY(w.setValue(0, "timestamp", 1700000000000LL));
        QVERIFY(w.setValue(0, "alpha_O2", 3.14159));
        QVERIFY(w.setValue(0, "Q_O2", 1));
        // There is no O3 channel.
        QVERIFY(!w.setValue(0, "Q_O3", 1));
        QCOMPARE(w.count(), 1);
        const QString path = m_dir.filePath("rec.tmd");
        QVERIFY(w.save(path, true));
        const QList<QByteArray> lines = readAll(path).split('\n');
        // alpha_O2 is column 7 and prints as 3.14; Q_O1 is 0 and Q_O2 is 1 in integer form.
        QCOMPARE(lines[1],
                 QByteArray("1700000000000;0.00;0.00;0.00;0.00;0.00;0.00;3.14;0.00;0.00;0.00;0.00;0.00;"
                            "0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0;1;"));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
