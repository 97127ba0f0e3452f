// EDFDataProvider: the random-access operations, the filtered copy and saving it over the source
// without ever losing the source.
#include "dsp/filters/butterworthfilter.h"
#include "files/edf/edffilewriter.h"
#include "files/edfdataprovider.h"
#include "files/edfreader.h"
#include "files/edfwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const double kStep = 65534.0 / 65535.0;
const int kRate = 100;

// 3 channels, 5 s: a 2 Hz and a 30 Hz sine on each, amplitudes by channel.
QString makeRecording(const QString& path)
{
    EDFWriter w(path, QStringList{"A", "B", "C"}, kRate, {{"HP", 0.5f}});
    QVector<QVector<float>> block(3, QVector<float>(kRate));
    for (int s = 0; s < 5; ++s) {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < kRate; ++i) {
                const double t = double(s * kRate + i) / kRate;
                block[c][i] =
                    float(100.0 * (c + 1) * std::sin(2 * M_PI * 2 * t) + 50.0 * std::sin(2 * M_PI * 30 * t));
            }
        w.writeData(block);
    }
    w.addAnnotation("mark", 1500, 0);
    w.close();
    return path;
}

// A file of other software: one signal of the given dimension, samples per record and record
// duration, two records.
QString makeForeign(const QString& path, const QString& dimension, int samplesPerRecord, qint64 durationTicks)
{
    EdfSignalHeader sig;
    sig.label = QStringLiteral("X");
    sig.dimension = dimension;
    sig.physicalMin = -100;
    sig.physicalMax = 100;
    sig.digitalMin = -32768;
    sig.digitalMax = 32767;
    sig.samplesPerRecord = samplesPerRecord;
    EdfFileWriter file;
    if (!file.open(path, false, {sig}, durationTicks, 64, QDateTime::currentDateTime(), nullptr))
        return QString();
    QVector<double> record(samplesPerRecord);
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i < samplesPerRecord; ++i)
            record[i] = 40.0 * std::sin(0.3 * (r * samplesPerRecord + i));
        if (!file.writeRecord(record.constData()))
            return QString();
    }
    return file.close() ? path : QString();
}

// Amplitude of the component at hz over whole periods from sample `from` on.
double amplitudeAt(const QVector<float>& v, double hz, int from)
{
    double re = 0, im = 0;
    const int n = v.size() - from;
    for (int i = from; i < v.size(); ++i) {
        re += v[i] * std::cos(2 * M_PI * hz * i / kRate);
        im += v[i] * std::sin(2 * M_PI * hz * i / kRate);
    }
    return 2 * std::hypot(re, im) / n;
}

} // namespace

class TestEdfDataProvider : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void invalidFile()
    {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("INVALID FILE"));
        EDFDataProvider p(m_dir.filePath("missing.edf"));
        QVERIFY(!p.isValid());
        QCOMPARE(p.getChannelCount(), 0);
        QVERIFY(p.getDataSamples(0, -1).isEmpty());
        QVERIFY(p.getMarkers().isEmpty());
    }

    void randomAccess()
    {
        const QString path = makeRecording(m_dir.filePath("ra.edf"));
        EDFDataProvider p(path);
        QVERIFY(p.isValid());
        QCOMPARE(p.getSamplingRate(), float(kRate));
        QCOMPARE(p.getDurationSeconds(), 5.0f);
        QCOMPARE(p.getDurationSamples(), 500);
        QCOMPARE(p.getChannelCount(), 3);
        QCOMPARE(p.getChannelNames(), (QStringList{"A", "B", "C"}));
        QTest::ignoreMessage(QtDebugMsg, "EDFDataReader: getChannelTypes() NOT IMPLEMENTED");
        QCOMPARE(p.getChannelTypes(), (QStringList{"EEG", "EEG", "EEG"}));
        QCOMPARE(p.getPrefilters().value("HP"), 0.5f);
        QCOMPARE(p.getSingleChannelDataSamples(0, 100, -1).size(), 400);
        QVERIFY(p.getSingleChannelDataSamples(0, 100, 50).isEmpty());
        QCOMPARE(p.getSingleChannelDataSamples(0, 450, 100000).size(), 50);
        QVERIFY(p.getSingleChannelDataSamples(7, 0, 10).isEmpty());
        // Seconds convert by truncation; end 0 means to the end.
        QCOMPARE(p.getSingleChannelDataSeconds(1, 1.019, 2.5).size(), 149);
        QCOMPARE(p.getSingleChannelDataSeconds(1, 4.5, 0).size(), 50);
        const QVector<QVector<float>> block = p.getDataSeconds(1.0, 2.0);
        QCOMPARE(block.size(), 3);
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(block[c].size(), 100);
            QCOMPARE(block[c], p.getSingleChannelDataSamples(uint(c), 100, 200));
        }
        // Sample 112 lies at t = 1.12 s.
        const double expected = 200.0 * std::sin(2 * M_PI * 2 * 1.12) + 50.0 * std::sin(2 * M_PI * 30 * 1.12);
        QVERIFY(std::fabs(block[1][12] - expected) <= kStep / 2 + 1e-3);
        const QMap<double, QString> markers = p.getMarkers();
        QCOMPARE(markers.size(), 1);
        QCOMPARE(markers.firstKey(), 1.5);
        QCOMPARE(markers.first(), QStringLiteral("mark"));
    }

    void filteredCopy()
    {
        const QString path = makeRecording(m_dir.filePath("filt.edf"));
        EDFDataProvider p(path);
        QVERIFY(!p.isFiltered());
        const QVector<float> source = p.getSingleChannelDataSamples(2, 0, -1);

        // Gain only: exactly twice the source (within quantisation).
        QVERIFY(p.applyFilters(0, 0, 0, 2.0));
        QVERIFY(p.isFiltered());
        QCOMPARE(p.filteredPath(), path + ".temp.edf");
        QVERIFY(QFile::exists(p.filteredPath()));
        const QVector<float> doubled = p.getSingleChannelDataSamples(2, 0, -1);
        QCOMPARE(doubled.size(), source.size());
        for (int i = 0; i < source.size(); ++i)
            QVERIFY(std::fabs(doubled[i] - 2 * source[i]) <= 1.5 * kStep);
        QCOMPARE(p.getPrefilters(), (QMap<QString, float>{{"HP", 0.5f}}));

        // A 10 Hz low-pass removes the 30 Hz part: compare with the same filter run here.
        QVERIFY(p.applyFilters(0, 10, 0, 1.0));
        QCOMPARE(p.getPrefilters().value("LP"), 10.0f); // "LP2" read back by its first two letters
        const QVector<float> low = p.getSingleChannelDataSamples(2, 0, -1);
        QVector<float> reference = source;
        ButterworthFilter lp(AbstractFilter::LowPass, 4, kRate, 10, 10);
        lp.Process(reference.data(), reference.size());
        for (int i = 0; i < low.size(); ++i)
            QVERIFY(std::fabs(low[i] - reference[i]) <= kStep);
        // Fourth order at 10 Hz: 30 Hz is attenuated about 80 times, 2 Hz passes.
        QVERIFY(std::fabs(amplitudeAt(source, 30, 100) - 50) < 1);
        QVERIFY(amplitudeAt(low, 30, 100) < 2);
        QVERIFY(std::fabs(amplitudeAt(low, 2, 100) - 300) < 10);
        QCOMPARE(p.getMarkers().size(), 1); // markers come from the source

        // Back to no filtering: the copy is deleted and the source serves.
        const QString copy = p.filteredPath();
        QVERIFY(p.applyFilters(0, 0, 0, 1.0));
        QVERIFY(!p.isFiltered());
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(p.getSingleChannelDataSamples(2, 0, -1), source);
    }

    // Regression: a filtered copy that could not be made left isFiltered() true while the
    // unfiltered source was served, and nobody was told. Now applyFilters() says false and the
    // settings fall back to what is served.
    void failedCopyIsReported_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("rate of 12.8 Hz") << "rate";
        QTest::newRow("millivolts") << "dimension";
        QTest::newRow("copy cannot be created") << "blocked";
    }

    void failedCopyIsReported()
    {
        QFETCH(QString, kind);
        const QString path = m_dir.filePath(kind + ".edf");
        if (kind == QLatin1String("rate"))
            QVERIFY(!makeForeign(path, "uV", 64, 5 * EdfTime::TicksPerSecond).isEmpty());
        else if (kind == QLatin1String("dimension"))
            QVERIFY(!makeForeign(path, "mV", 100, EdfTime::TicksPerSecond).isEmpty());
        else
            QVERIFY(QDir().mkpath(makeRecording(path) + ".temp.edf")); // a folder where the copy goes
        EDFDataProvider p(path);
        QVERIFY(p.isValid());
        const QVector<float> source = p.getSingleChannelDataSamples(0, 0, -1);
        const QMap<QString, float> prefilters = p.getPrefilters();
        QVERIFY(!source.isEmpty());

        QVERIFY(!p.applyFilters(0.5, 10, 50, 2.0));
        QVERIFY(!p.isFiltered());
        QVERIFY(p.filteredPath().isEmpty());
        QCOMPARE(p.getSingleChannelDataSamples(0, 0, -1), source);
        QCOMPARE(p.getPrefilters(), prefilters);
        QCOMPARE(QFileInfo::exists(path + ".temp.edf"), kind == QLatin1String("blocked"));
        QVERIFY(p.applyFilters(0, 0, 0, 1.0)); // nothing to filter: nothing fails
    }

    void copyWriteFailureIsReported()
    {
        // The copy hits a file-size limit (in a child process) half way through.
        const QString path = makeRecording(m_dir.filePath("limit.edf"));
        const qint64 limit = QFileInfo(path).size() / 2;
        const pid_t pid = ::fork();
        if (pid == 0) {
            EDFDataProvider p(path);
            const QVector<float> source = p.getSingleChannelDataSamples(0, 0, -1);
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl;
            rl.rlim_cur = rl.rlim_max = rlim_t(limit);
            if (source.size() != 5 * kRate || ::setrlimit(RLIMIT_FSIZE, &rl) != 0)
                ::_exit(100);
            int code = p.applyFilters(0, 10, 0, 1.0) ? 1 : 0;
            code |= p.isFiltered() ? 2 : 0;
            code |= p.filteredPath().isEmpty() ? 0 : 4;
            code |= QFile::exists(path + ".temp.edf") ? 8 : 0;
            code |= p.getSingleChannelDataSamples(0, 0, -1) == source ? 0 : 16;
            ::_exit(code);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void saveOverSource()
    {
        const QString path = makeRecording(m_dir.filePath("save.edf"));
        EDFDataProvider p(path);
        const QVector<float> source = p.getSingleChannelDataSamples(0, 0, -1);
        QVERIFY(!p.saveChanges(QString())); // nothing to save
        p.applyFilters(0, 0, 0, 0.5);
        const QString copy = p.filteredPath();
        QVERIFY(p.saveChanges(QString()));
        QCOMPARE(p.path(), path);
        QVERIFY(!QFile::exists(copy));
        QVERIFY(!p.isFiltered());
        const QVector<float> saved = p.getSingleChannelDataSamples(0, 0, -1);
        QCOMPARE(saved.size(), source.size());
        for (int i = 0; i < saved.size(); ++i)
            QVERIFY(std::fabs(saved[i] - 0.5 * source[i]) <= 1.5 * kStep);
        // The saved file keeps the annotations and the start of the source.
        EDFReader r(path);
        QVERIFY(r.open());
        QCOMPARE(r.getAnnotations().value(15000000), QStringLiteral("mark"));
        QCOMPARE(r.getFilters().value("HP"), 0.5f);
    }

    void failedSaveKeepsSource()
    {
        const QString path = makeRecording(m_dir.filePath("keep.edf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray original = f.readAll();
        f.close();
        EDFDataProvider p(path);
        p.applyFilters(0, 0, 0, 3.0);
        // The target's folder does not exist: the save fails, the source and the copy stay.
        QVERIFY(!p.saveChanges(m_dir.filePath("no/such/folder/out.edf")));
        QVERIFY(QFile::exists(p.filteredPath()));
        QVERIFY(p.isFiltered());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), original);
        f.close();
        // Still serving the filtered copy after the failure.
        QCOMPARE(p.getSingleChannelDataSamples(0, 0, -1).size(), 500);
        // Saving elsewhere leaves the source as it was.
        const QString other = m_dir.filePath("other.edf");
        QVERIFY(p.saveChanges(other));
        QCOMPARE(p.path(), other);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), original);
    }
};

QTEST_GUILESS_MAIN(TestEdfDataProvider)
#include "tst_edfdataprovider.moc"
