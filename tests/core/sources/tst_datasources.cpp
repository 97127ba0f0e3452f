// The training data sources: which files they take, how they cut them into stacks, the labels
// of the stacks, pacing and the end of the data. Samples are checked against EDFReader and
// against the numbers written into the text files.
#include "core/sources/offlinedatasource.h"
#include "files/edfreader.h"
#include "files/edfwriter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using Stack = QVector<QVector<double>>;

float sampleAt(int file, int channel, int n)
{
    // Files sit 1000 apart and channels 100 apart, while the wobble (n * 13) % 97 - 40 stays
    // within -40..56, so each value shows its file and channel: file 3, channel 1, n = 2 gives
    // 3000 + 100 + 26 - 40 = 3086.
    return float(1000 * file + 100 * channel) + float((n * 13) % 97) - 40.0f;
}

// Writes one block per second, and n keeps counting across blocks, so the file holds sampleAt for
// n = 0 .. rate * seconds - 1. The result is that of close().
bool writeEdf(const QString& path, int file, int channels, int rate, int seconds)
{
    QStringList labels;
    for (int c = 0; c < channels; ++c)
        labels << QStringLiteral("C%1").arg(c + 1);
    EDFWriter w(path, labels, rate, {});
    for (int s = 0; s < seconds; ++s) {
        QVector<QVector<float>> block(channels);
        for (int c = 0; c < channels; ++c)
            for (int n = s * rate; n < (s + 1) * rate; ++n)
                block[c] << sampleAt(file, c, n);
        // Each block carries exactly rate samples per channel, one second of data.
        w.writeData(block);
    }
    return w.close();
}

bool writeText(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // True only if the file opened (truncated by WriteOnly) and every byte went in.
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// What the reader gives for a file, channel by channel.
Stack readAll(const QString& path)
{
    EDFReader r(path);
    if (!r.open())
        return {};
    Stack all;
    // Each channel is read whole, from sample 0 for lengthSamples samples.
    for (int c = 0; c < r.channelAmount(); ++c)
        all << r.getChannelData(c, 0, r.lengthSamples());
    return all;
}

// Sends stacks by hand until the end of the data; returns the stacks and their labels.
struct Drain
{
    // Every emitted stack and its label, appended in the order of emission.
    QList<Stack> stacks;
    QList<int> labels;
    // Counts endOfData, so run() can stop at the next one, not just the first.
    int ends = 0;

    explicit Drain(DataSource& source)
    {
        // The lambda captures this, so each test keeps its Drain alive for as long as it calls
        // Send on the source.
        QObject::connect(&source, &DataSource::receivedNewStack, [this](const Stack& s, int label) {
            stacks << s;
            labels << label;
        });
        QObject::connect(&source, &DataSource::endOfData, [this] { ++ends; });
    }
    void run(DataSource& source, int limit = 100000)
    {
        // The stop test compares with the count at entry, so a second run() drains one more pass
        // of the data.
        const int before = ends;
        // The limit bounds the loop when a source never reaches endOfData.
        for (int i = 0; i < limit && ends == before; ++i)
            source.Send();
    }
    Stack joined() const
    {
        Stack all;
        for (const Stack& s : stacks) {
            // Resized to each stack's channel count, so all stacks are expected to share one
            // count.
            all.resize(s.size());
            for (int c = 0; c < s.size(); ++c)
                all[c] += s[c];
        }
        return all;
    }
};
} // namespace

class TestDataSources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void acceptsFilesNamedByLabel_data();
    void acceptsFilesNamedByLabel();
    void stacksOfWholeSamples();
    void stacksTileWhenNotWholeSamples();
    void stackLabelIsTheMajority();
    void textFiles_data();
    void textFiles();
    void pacedAndUnpaced();
    void restartAfterEnd();
    void nothingToSend_data();
    void nothingToSend();

private:
    // Every fixture lives in the temporary folder, which is removed with the test object.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestDataSources::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDir().mkpath(path("a"));
    // Four seconds at 250 Hz give 1000 samples per channel. The file sits in a subfolder to show
    // that only the file name gives the label.
    QVERIFY(writeEdf(path("a/3.edf"), 3, 2, 250, 4)); // 1000 samples
    QVERIFY(writeEdf(path("1.edf"), 1, 2, 250, 1));
    QVERIFY(writeEdf(path("2.bdf"), 2, 2, 250, 1));
    // Its name is not a number, so it has no label to take.
    QVERIFY(writeEdf(path("calm.edf"), 9, 2, 250, 1));
    QVERIFY(writeEdf(path("5.edf"), 5, 3, 250, 1));     // three channels
    QVERIFY(writeEdf(path("6.edf"), 6, 2, 125, 2));     // another rate
    QVERIFY(writeEdf(path("7.raw.bdf"), 7, 2, 250, 1)); // the recorder's raw file name
    // Named like an EDF file but holds only text, so the reader refuses it.
    QVERIFY(writeText(path("8.edf"), "not an EDF file at all, just some text long enough"));
}

void TestDataSources::acceptsFilesNamedByLabel_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<int>>("labels"); // of the accepted files, in order
    QTest::newRow("3.edf in a folder") << QStringList{"a/3.edf"} << QList<int>{3};
    QTest::newRow("calm.edf is skipped") << QStringList{"calm.edf"} << QList<int>{};
    QTest::newRow("mixed, order kept") << QStringList{"2.bdf", "calm.edf", "1.edf"} << QList<int>{2, 1};
    QTest::newRow("raw BDF of a record") << QStringList{"7.raw.bdf"} << QList<int>{7};
    // 4.edf was never written and 8.edf is text; only 1.edf is left.
    QTest::newRow("missing and unreadable files") << QStringList{"4.edf", "8.edf", "1.edf"} << QList<int>{1};
    // 5.edf has three channels against two in 1.edf, the first accepted file.
    QTest::newRow("channel count differs from the first")
        << QStringList{"1.edf", "5.edf", "2.bdf"} << QList<int>{1, 2};
    // 6.edf runs at 125 Hz while the source expects 250, so it is skipped even when it comes
    // first.
    QTest::newRow("another sampling rate") << QStringList{"6.edf", "1.edf"} << QList<int>{1};
}

void TestDataSources::acceptsFilesNamedByLabel()
{
    QFETCH(QStringList, files);
    QFETCH(QList<int>, labels);
    OfflineDataSource source(250, 0.1, OfflineDataSource::EdfFiles);
    QCOMPARE(source.stackKind(), int(DataSource::Unlabelled));
    QStringList paths;
    for (const QString& f : files)
        paths << path(f);
    // The result is true when at least one file is accepted, false when every file is refused.
    QCOMPARE(source.loadFiles(paths, true), !labels.isEmpty());
    QList<int> accepted;
    Stack expected;
    // The expected data is each accepted file's channels from the reader, joined in acceptance
    // order, so source.data() must hold no sample of a refused file.
    for (const auto& f : source.acceptedFiles()) {
        accepted << f.label;
        QVERIFY(f.flag);
        const Stack file = readAll(f.path);
        expected.resize(file.size());
        for (int c = 0; c < file.size(); ++c)
            expected[c] += file[c];
    }
    QCOMPARE(accepted, labels);
    QCOMPARE(source.isLoaded(), !labels.isEmpty());
    QCOMPARE(source.data(), expected);
    // One label per sample, not per file or per stack.
    QCOMPARE(source.labels().size(), source.sampleCount());
    if (!labels.isEmpty())
        QCOMPARE(source.stackKind(), int(DataSource::Labelled));
}

void TestDataSources::stacksOfWholeSamples()
{
    // 250 Hz, 0.1 s: 25 samples a stack; 1000 samples give 39 stacks, then endOfData (the stack
    // that would reach sample 1000 is not sent) and the position returns to 0.
    OfflineDataSource source(250, 0.1, OfflineDataSource::EdfFiles);
    QVERIFY(source.loadFiles({path("a/3.edf")}, false));
    Drain drain(source);
    drain.run(source);
    QCOMPARE(drain.stacks.size(), 39);
    QCOMPARE(drain.ends, 1);
    QCOMPARE(source.position(), 0);
    const Stack file = readAll(path("a/3.edf"));
    for (int k = 0; k < drain.stacks.size(); ++k) {
        QCOMPARE(drain.stacks[k].size(), 2);
        for (int c = 0; c < 2; ++c)
            QCOMPARE(drain.stacks[k][c], file[c].mid(25 * k, 25));
        QCOMPARE(drain.labels[k], 3);
    }
}

void TestDataSources::stacksTileWhenNotWholeSamples()
{
    // Regression: with 12.5 samples a stack, stacks starting at floor(k x 12.5) but ending at
    // floor(start + 12.5) skipped a sample every other stack.
    OfflineDataSource source(125, 0.1, OfflineDataSource::TextFiles);
    QByteArray text;
    // Channel 0 holds n and channel 1 holds -n, so each value tells its own sample index.
    for (int n = 0; n < 200; ++n)
        text += QByteArray::number(n) + "\t" + QByteArray::number(-n) + "\n";
    QVERIFY(writeText(path("4.txt"), text));
    QVERIFY(source.loadFiles({path("4.txt")}, false));
    Drain drain(source);
    drain.run(source);
    const Stack all = drain.joined();
    QCOMPARE(drain.stacks.size(), 15); // stack 15 would end at sample 200
    // Fifteen stacks of 12.5 samples end at 187.5, so samples 0..186 must arrive, each exactly
    // once and in order.
    QCOMPARE(all[0].size(), 187);
    for (int n = 0; n < all[0].size(); ++n) {
        QCOMPARE(all[0][n], double(n));
        QCOMPARE(all[1][n], double(-n));
    }
    for (const Stack& s : qAsConst(drain.stacks))
        QVERIFY(s[0].size() == 12 || s[0].size() == 13);
}

void TestDataSources::stackLabelIsTheMajority()
{
    // 0.12 s at 250 Hz: 30 samples a stack; stack 8 holds 10 samples of 1.edf and 20 of 2.bdf.
    OfflineDataSource source(250, 0.12, OfflineDataSource::EdfFiles);
    QVERIFY(source.loadFiles({path("1.edf"), path("2.bdf")}, false));
    Drain drain(source);
    drain.run(source);
    // The two files give 500 samples; stack 16 would end at sample 510, so 16 stacks are sent.
    QCOMPARE(drain.stacks.size(), 16);
    QCOMPARE(drain.labels.mid(0, 8), QVector<int>(8, 1).toList());
    QCOMPARE(drain.labels[8], 2);
    QCOMPARE(drain.labels.mid(9), QVector<int>(7, 2).toList());
    // 20 samples a stack: stack 12 holds 10 samples of each file, a tie the earlier label wins.
    OfflineDataSource tie(250, 0.08, OfflineDataSource::EdfFiles);
    // The order is reversed, so the tie in stack 12 (samples 240..259) is split between 2.bdf
    // first and 1.edf second.
    QVERIFY(tie.loadFiles({path("2.bdf"), path("1.edf")}, false));
    Drain tied(tie);
    tied.run(tie);
    // Stacks 11 and 12 carry label 2 and stack 13, all from 1.edf, carries 1.
    QCOMPARE(tied.labels.mid(11, 3), (QList<int>{2, 2, 1}));
}

void TestDataSources::textFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("channels"); // 0: refused
    QTest::addColumn<QVector<double>>("firstChannel");
    // Mixed tabs and spaces separate columns and the blank line is skipped, so three rows of three
    // values are read, exponent notation included.
    QTest::newRow("tabs and spaces") << QByteArray("1\t2  3\n4 \t5\t\t6\n\n-7.5 8e1 9\n") << 3
                                     << QVector<double>{1, 4, -7.5};
    QTest::newRow("CR LF lines") << QByteArray("1 2\r\n3 4\r\n") << 2 << QVector<double>{1, 3};
    // A single bad token refuses the whole file, not just its row.
    QTest::newRow("not a number") << QByteArray("1 2\n3 x\n") << 0 << QVector<double>{};
    QTest::newRow("ragged rows") << QByteArray("1 2\n3\n") << 0 << QVector<double>{};
    QTest::newRow("infinity") << QByteArray("1 2\ninf 4\n") << 0 << QVector<double>{};
    QTest::newRow("empty") << QByteArray() << 0 << QVector<double>{};
}

void TestDataSources::textFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, channels);
    QFETCH(QVector<double>, firstChannel);
    // The name gives the label 11 to every sample.
    const QString file = path(QStringLiteral("11.txt"));
    QVERIFY(writeText(file, content));
    OfflineDataSource source(250, 0.1, OfflineDataSource::TextFiles);
    QCOMPARE(source.loadFiles({file}, false), channels > 0);
    QCOMPARE(source.channelCount(), channels);
    if (channels > 0) {
        QCOMPARE(source.data()[0], firstChannel);
        QCOMPARE(source.labels(), QVector<float>(firstChannel.size(), 11.0f));
    }
}

void TestDataSources::pacedAndUnpaced()
{
    OfflineDataSource source(250, 0.1, OfflineDataSource::EdfFiles);
    QVERIFY(source.loadFiles({path("a/3.edf")}, false));
    QSignalSpy stacks(&source, &DataSource::receivedNewStack);
    QSignalSpy end(&source, &DataSource::endOfData);
    source.startSending(true);
    QVERIFY(source.isSending());
    // Paced sending waits one step between stacks: 0.1 s gives 100 ms.
    QCOMPARE(source.timerInterval(), 100);
    // At least one stack must come within a second on the real event loop.
    QVERIFY(stacks.wait(1000));
    source.stopSending();
    QVERIFY(!source.isSending());

    // As fast as possible: a 1 ms timer runs to the end and stops by itself.
    stacks.clear();
    source.startSending(false);
    QCOMPARE(source.timerInterval(), 1);
    QVERIFY(end.wait(5000));
    QCOMPARE(end.count(), 1);
    // The unpaced run gives the same 39 stacks as the hand-driven drain of this file.
    QCOMPARE(stacks.count(), 39);
    QVERIFY(!source.isSending());
    // Argument 1 of the signal is the label, here taken from a/3.edf.
    QCOMPARE(stacks.first().at(1).toInt(), 3);
}

void TestDataSources::restartAfterEnd()
{
    OfflineDataSource source(250, 0.1, OfflineDataSource::EdfFiles);
    QVERIFY(source.loadFiles({path("1.edf")}, false));
    Drain drain(source);
    // Two stacks move the position before the rewind is checked.
    source.Send();
    source.Send();
    source.startSending(false); // rewinds
    // Stopping at once keeps the timer from sending anything, so the position stays at the start.
    source.stopSending();
    QCOMPARE(source.position(), 0);
    drain.run(source);
    const int perRun = drain.stacks.size() - 2;
    // 250 samples of 1.edf make ten stacks of 25, but the tenth would reach sample 250, so nine
    // are sent. The two stacks sent by hand are left out of the count.
    QCOMPARE(perRun, 9);
    drain.run(source); // after endOfData the next run starts from the first stack again
    QCOMPARE(drain.stacks.size(), 2 + 2 * perRun);
    // The second pass starts over, so its first stack equals the very first one sent.
    QCOMPARE(drain.stacks[2 + perRun], drain.stacks[0]);
    QCOMPARE(drain.ends, 2);
}

void TestDataSources::nothingToSend_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("step");
    QTest::addColumn<bool>("load");
    QTest::newRow("nothing loaded") << 250 << 0.1 << false;
    QTest::newRow("step of zero") << 250 << 0.0 << true;
    // At 250 Hz, 0.001 s is a quarter of a sample, so not even one sample fits a stack.
    QTest::newRow("less than a sample a stack") << 250 << 0.001 << true;
    QTest::newRow("negative step") << 250 << -0.1 << true;
    QTest::newRow("NaN step") << 250 << std::nan("") << true;
}

void TestDataSources::nothingToSend()
{
    QFETCH(int, rate);
    QFETCH(double, step);
    QFETCH(bool, load);
    // The file loads, but the step allows no stack, so there is still nothing to send.
    OfflineDataSource source(rate, step, OfflineDataSource::EdfFiles);
    if (load)
        QVERIFY(source.loadFiles({path("1.edf")}, false));
    QSignalSpy stacks(&source, &DataSource::receivedNewStack);
    QSignalSpy end(&source, &DataSource::endOfData);
    source.startSending(false);
    // startSending refuses to start the timer when there is nothing to send.
    QVERIFY(!source.isSending());
    source.Send();
    // The wait would let a timer fire if one had been started, so a stray emission would be
    // caught.
    QTest::qWait(20);
    QCOMPARE(stacks.count(), 0);
    QCOMPARE(end.count(), 0);
}

QTEST_GUILESS_MAIN(TestDataSources)
#include "tst_datasources.moc"
