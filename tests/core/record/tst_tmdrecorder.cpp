// The TMD rows the recorder streams (each block's row built from the previous row's text where
// cells kept their value) against the table's own text save of the same rows: the two files must
// be byte for byte the same, whatever changes between rows.
#include "core/record/tmdrecorder.h"
#include "files/tmdwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <limits>

namespace {
const QStringList kChannels{"Fp1", "O2"};
const QStringList kCustom{"attention", "smr"};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestTmdRecorder : public QObject
{
    Q_OBJECT

private slots:
    // Values of different text lengths, signed zeros, NaN and the formatter's rare paths, changed
    // in random subsets from row to row (none, a few, all), so that copied runs of every length
    // and position meet re-formatted cells of another length.
    void rowsAsTheTableWritesThem_data()
    {
        QTest::addColumn<double>("changeShare");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<qint64>("startTime");
        const qint64 t = 1'700'000'000'000;
        QTest::newRow("nothing but the time changes") << 0.0 << 1u << t;
        QTest::newRow("a few cells change") << 0.1 << 2u << t;
        QTest::newRow("half of the cells change") << 0.5 << 3u << t;
        QTest::newRow("every cell changes") << 1.0 << 4u << t;
        // The time's text grows by a digit: the unchanged cells after it move.
        QTest::newRow("the time gains a digit") << 0.0 << 5u << qint64(999'999'999'000);
        QTest::newRow("the time gains a digit, a few cells change") << 0.1 << 6u << qint64(999'999'999'000);
    }

    void rowsAsTheTableWritesThem()
    {
        QFETCH(double, changeShare);
        QFETCH(quint32, seed);
        QFETCH(qint64, startTime);
        QTemporaryDir dir;
        const QString ours = dir.filePath("ours.tmd");
        const QString oracle = dir.filePath("table.tmd");
        QRandomGenerator rng(seed);
        const double pool[] = {0.0,   -0.0,  9.995, 10.0, 123.456, -7.25, 99.9949, 1e13,  -1e-4, 2.5,
                               100.0, -0.04, 3.0,   1e6,  0.5,     42.0,  -3.5,    0.125, 7.0,   1.05};
        auto pick = [&] {
            const int i = int(rng.bounded(int(sizeof pool / sizeof pool[0]) + 1));
            return i == int(sizeof pool / sizeof pool[0]) ? std::numeric_limits<double>::quiet_NaN()
                                                          : pool[i];
        };

        TmdRecorder recorder(ours, kChannels, kCustom);
        QVERIFY(recorder.isValid());
        TMDWriter table;
        table.init(kChannels, kCustom, true);

        RecordBlock b;
        b.rhythms.resize(kChannels.size());
        for (int c = 0; c < kChannels.size(); ++c)
            b.quality << 0;
        auto change = [&](auto& field, auto value) {
            if (rng.generateDouble() < changeShare)
                field = std::decay_t<decltype(field)>(value);
        };
        for (int row = 0; row < 400; ++row) {
            b.time = startTime + 12 * row;
            for (StandartRhythmSample& r : b.rhythms)
                for (float* f : {&r.alpha, &r.beta, &r.gamma, &r.delta, &r.theta, &r.amplitude})
                    change(*f, pick());
            for (int& q : b.quality)
                change(q, int(rng.bounded(101)));
            change(b.meditationPresent, rng.bounded(2) == 1);
            for (float* f : {&b.meditation.smoothed, &b.meditation.low, &b.meditation.top,
                             &b.concentration.smoothed, &b.concentration.low, &b.concentration.top})
                change(*f, pick());
            for (const QString& name : kCustom)
                change(b.customValues[name], pick());
            QVERIFY(recorder.addFrame(b));

            // The same row set cell by cell in the table, as the table's users do.
            table.setValue(row, "timestamp", double(b.time));
            double amplitudes = 0.0;
            for (int c = 0; c < kChannels.size(); ++c) {
                const StandartRhythmSample& r = b.rhythms[c];
                const QString& ch = kChannels[c];
                table.setValue(row, "alpha_" + ch, double(r.alpha));
                table.setValue(row, "beta_" + ch, double(r.beta));
                table.setValue(row, "gamma_" + ch, double(r.gamma));
                table.setValue(row, "delta_" + ch, double(r.delta));
                table.setValue(row, "theta_" + ch, double(r.theta));
                table.setValue(row, "spectrum_power_" + ch, double(r.amplitude));
                table.setValue(row, "Q_" + ch, b.quality[c]);
                amplitudes += double(r.amplitude);
            }
            table.setValue(row, "spectrum_power", amplitudes / kChannels.size());
            if (b.meditationPresent) {
                table.setValue(row, "meditation", double(b.meditation.smoothed));
                table.setValue(row, "meditation_thr_min", double(b.meditation.low));
                table.setValue(row, "meditation_thr_max", double(b.meditation.top));
            }
            table.setValue(row, "concentration", 0.0);
            for (const QString& name : kCustom)
                table.setValue(row, name, b.customValues.value(name));
        }
        QVERIFY(recorder.finish());
        QCOMPARE(recorder.rowCount(), 400);
        QVERIFY(table.save(oracle, true));
        const QList<QByteArray> got = readAll(ours).split('\n');
        const QList<QByteArray> expected = readAll(oracle).split('\n');
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(got[i] == expected[i], qPrintable(QString("row %1:\n%2\n%3")
                                                           .arg(i)
                                                           .arg(QString::fromUtf8(got[i]))
                                                           .arg(QString::fromUtf8(expected[i]))));
    }

    // What a crash may lose: rows reach the file at least once a second of block time, whole,
    // and a paused record does not keep its rows back.
    void rowsReachTheFileWithinASecond()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("rows.tmd");
        TmdRecorder recorder(path, kChannels, kCustom);
        QVERIFY(recorder.isValid());
        RecordBlock b;
        auto rowsInFile = [&] {
            const QList<QByteArray> lines = readAll(path).split('\n');
            return lines.size() - 2; // the header, and nothing after the last line break
        };
        for (int row = 0; row < 60; ++row) {
            b.time = 1'700'000'000'000 + 70 * row; // 70 ms apart
            QVERIFY(recorder.addFrame(b));
            const int written = rowsInFile();
            // Every row older than a second of block time is in the file.
            QVERIFY2(written >= row + 1 - 1000 / 70 - 1,
                     qPrintable(QString("%1 of %2").arg(written).arg(row + 1)));
            QVERIFY(written <= row + 1);
        }
        QVERIFY(recorder.flush());
        QCOMPARE(rowsInFile(), 60);
        QVERIFY(recorder.finish());
        QCOMPARE(rowsInFile(), 60);
    }

    // A write that fails (here the file-size limit) is reported by the row whose write it was, and
    // by flush() and finish(); the rows before it stay whole and nothing is written after it.
    void failedWriteIsReported_data()
    {
        QTest::addColumn<bool>("byFlush");
        QTest::newRow("a row's write") << false;
        QTest::newRow("the write of a pause or stop") << true;
    }

    void failedWriteIsReported()
    {
        QFETCH(bool, byFlush);
        QTemporaryDir dir;
        const QString path = dir.filePath("full.tmd");
        TmdRecorder recorder(path, kChannels, kCustom);
        QVERIFY(recorder.isValid());
        RecordBlock b;
        b.time = 1'700'000'000'000;
        QVERIFY(recorder.addFrame(b));
        QVERIFY(recorder.flush());
        const qint64 whole = QFileInfo(path).size();

        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lowered = old;
        lowered.rlim_cur = rlim_t(whole + 10); // not one more row
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
        int refused = 0;
        if (byFlush) {
            QVERIFY(recorder.addFrame(b)); // gathered, not yet written
            refused = recorder.flush() ? 0 : 1;
        } else {
            for (int i = 1; i <= 30; ++i) {
                b.time += 100;
                refused += recorder.addFrame(b) ? 0 : 1;
            }
        }
        const bool finished = recorder.finish();
        setrlimit(RLIMIT_FSIZE, &old);

        QCOMPARE(refused, 1);
        QVERIFY(!finished);
        const QList<QByteArray> lines = readAll(path).split('\n');
        QVERIFY(QFileInfo(path).size() <= whole + 10);
        // The header, the first row whole, and at most the piece of the next the limit let through.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[1].count(';'), lines[0].count(';'));
        QVERIFY(lines[2].size() <= 10);
    }
};

QTEST_GUILESS_MAIN(TestTmdRecorder)
#include "tst_tmdrecorder.moc"
