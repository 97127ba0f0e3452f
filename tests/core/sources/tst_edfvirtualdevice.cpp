// The EDF player against files written by EDFWriter and read back by EDFReader: what it replays
// must be exactly what the reader gives, in order and endlessly, at the file's rate.
#include "core/sources/edfvirtualdevice.h"
#include "files/edfreader.h"
#include "files/edfwriter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <mutex>
#include <thread>

namespace {
constexpr int kRate = 250;
constexpr int kLength = 1000; // four one-second records
const QStringList kLabels{" Fp1", "Cz  ", "O2"};

// A signal no two positions of which look alike over the file (so an offset shows).
float sampleAt(int channel, int n)
{
    return float(100 * channel) + 0.5f * float(n % 337) - float((7 * n) % 101);
}

bool writeFile(const QString& path, int samples)
{
    EDFWriter w(path, kLabels, kRate, {});
    if (!w.isFileOpen())
        return false;
    for (int at = 0; at < samples; at += 50) {
        QVector<QVector<float>> block(kLabels.size());
        for (int c = 0; c < block.size(); ++c)
            for (int n = at; n < qMin(samples, at + 50); ++n)
                block[c] << sampleAt(c, n);
        w.writeData(block);
    }
    return w.close();
}

// What the reader gives for the whole file: the oracle of every replay.
QVector<QVector<float>> readAll(const QString& path)
{
    EDFReader r(path);
    if (!r.open())
        return {};
    QVector<QVector<float>> all;
    for (int c = 0; c < r.channelAmount(); ++c)
        all << r.getChannelDataFloat(c, 0, r.lengthSamples());
    return all;
}

// Drives a player with a test clock and collects what it emits.
struct Player
{
    EDFVirtualDevice device;
    qint64 now = 1'700'000'000'000;
    QVector<QVector<float>> all;
    QVector<int> perTick;

    explicit Player(const QString& path, qint64 memoryLimit = EdfSampleWindow::kDefaultMemoryLimitBytes)
    {
        device.setClock([this] { return now; });
        device.setMemoryLimit(memoryLimit);
        device.setPath(path);
        QObject::connect(&device, &AbstractDevice::dataReady, [this](const QVector<QVector<float>>& b) {
            all.resize(b.size());
            for (int c = 0; c < b.size(); ++c)
                all[c] += b[c];
            perTick << b.first().size();
        });
    }
    void tick(int ms)
    {
        now += ms;
        device.onDataTimer();
    }
    int collected() const { return all.isEmpty() ? 0 : all.first().size(); }
};
} // namespace

class TestEdfVirtualDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loadsFile();
    void replaysInOrderAndWraps_data();
    void replaysInOrderAndWraps();
    void tenSampleTicksWrapAtEnd();
    void keepsRate();
    void noBurstAfterPauseOrStall();
    void positionPerInstance();
    void badFiles_data();
    void badFiles();
    void fileTruncatedWhileReplaying();
    void realTimerDrivesTicks();
    void twoPlayersInTheirOwnThreads();

private:
    QTemporaryDir m_dir;
    QString m_file;
    QVector<QVector<float>> m_reference;
};

void TestEdfVirtualDevice::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath("replay.edf");
    QVERIFY(writeFile(m_file, kLength));
    m_reference = readAll(m_file);
    QCOMPARE(m_reference.size(), 3);
    QCOMPARE(m_reference[0].size(), kLength);
}

void TestEdfVirtualDevice::loadsFile()
{
    Player p(m_file);
    EDFVirtualDevice& d = p.device;
    QCOMPARE(d.name(), QStringLiteral("EDFVirtualDevice"));
    QCOMPARE(d.deviceType(), QStringLiteral("EDFVirtualDevice"));
    QCOMPARE(d.deviceVersion(), QStringLiteral("1"));
    QVERIFY(!d.hasBattery() && !d.hasImpedance() && !d.hasAccelerometer());
    QCOMPARE(d.connectionState(), ConnectionStates::CONNECTED);
    QCOMPARE(d.channelNames(), (QStringList{"Fp1", "Cz", "O2"}));
    QCOMPARE(d.channelCount(), 3);
    QCOMPARE(d.samplingRate(), float(kRate));
    QCOMPARE(d.lengthSamples(), qint64(kLength));
    QVERIFY(!d.isPiecewise());
    d.setPublicName("Player 2");
    QCOMPARE(d.name(), QStringLiteral("Player 2"));
}

void TestEdfVirtualDevice::replaysInOrderAndWraps_data()
{
    QTest::addColumn<qint64>("memoryLimit");
    QTest::addColumn<bool>("piecewise");
    const qint64 perSample = 3 * sizeof(float); // one sample of every channel
    QTest::newRow("held whole") << EdfSampleWindow::kDefaultMemoryLimitBytes << false;
    QTest::newRow("exactly the limit, held whole") << qint64(kLength) * perSample << false;
    QTest::newRow("window of 37 samples") << 37 * perSample << true;
    QTest::newRow("window smaller than a tick") << 3 * perSample << true;
    QTest::newRow("window of one sample") << qint64(1) << true;
}

void TestEdfVirtualDevice::replaysInOrderAndWraps()
{
    QFETCH(qint64, memoryLimit);
    QFETCH(bool, piecewise);
    Player p(m_file, memoryLimit);
    QCOMPARE(p.device.isPiecewise(), piecewise);
    QRandomGenerator jitter(7);
    p.device.onDataTimer();
    while (p.collected() < 2 * kLength + 600)
        p.tick(10 + int(jitter.bounded(90)));
    // Three passes over the file, back to back: the reader's samples and nothing else.
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(p.all[c].size(), p.collected());
        for (int n = 0; n < p.collected(); ++n)
            if (p.all[c][n] != m_reference[c][n % kLength])
                QFAIL(qPrintable(QStringLiteral("channel %1, sample %2 (file sample %3): %4 instead of %5")
                                     .arg(c)
                                     .arg(n)
                                     .arg(n % kLength)
                                     .arg(p.all[c][n])
                                     .arg(m_reference[c][n % kLength])));
    }
}

void TestEdfVirtualDevice::tenSampleTicksWrapAtEnd()
{
    Player p(m_file);
    p.device.onDataTimer(); // the first tick only takes the time
    QCOMPARE(p.perTick.size(), 0);
    for (int t = 0; t < 99; ++t)
        p.tick(EDFVirtualDevice::kTickMs);
    QCOMPARE(p.collected(), 990);
    QCOMPARE(p.device.position(), qint64(990));
    p.tick(EDFVirtualDevice::kTickMs);
    QCOMPARE(p.perTick.last(), 10);
    QCOMPARE(p.all[2].mid(990), m_reference[2].mid(990, 10));
    QCOMPARE(p.device.position(), qint64(0));
    p.tick(EDFVirtualDevice::kTickMs);
    QCOMPARE(p.all[1].mid(1000), m_reference[1].mid(0, 10));
    for (int n : qAsConst(p.perTick))
        QCOMPARE(n, 10);
}

void TestEdfVirtualDevice::keepsRate()
{
    // A longer file, so that no wrap happens in the measured span.
    const QString path = m_dir.filePath("long.bdf");
    QVERIFY(writeFile(path, 20 * kRate));
    for (qint64 limit : {EdfSampleWindow::kDefaultMemoryLimitBytes, qint64(3 * 4 * 111)}) {
        Player p(path, limit);
        QRandomGenerator jitter(11);
        p.device.onDataTimer();
        const qint64 start = p.now;
        for (int i = 0; i < 300; ++i) // ~15 s of ticks 20..80 ms apart
            p.tick(20 + int(jitter.bounded(61)));
        const double expected = double(p.now - start) * kRate / 1000.0;
        QVERIFY2(std::fabs(p.collected() - expected) <= 1.0,
                 qPrintable(QStringLiteral("%1 samples in %2 ms").arg(p.collected()).arg(p.now - start)));
    }
}

void TestEdfVirtualDevice::noBurstAfterPauseOrStall()
{
    Player p(m_file);
    p.device.start(0);
    p.tick(40);
    QCOMPARE(p.collected(), 0); // the first tick after start takes the time only
    p.tick(40);
    QCOMPARE(p.collected(), 10);
    p.device.stop();
    p.now += 60'000;
    p.device.start(0);
    p.tick(40);
    QCOMPARE(p.collected(), 10); // a minute of pause is not replayed in one block
    p.tick(40);
    QCOMPARE(p.collected(), 20);
    // A thread that stalled for 30 s gets at most a second of samples.
    p.tick(30'000);
    QCOMPARE(p.perTick.last(), qMin(kRate * EDFVirtualDevice::kMaxCatchUpMs / 1000, kLength - 20));
    // A clock that went backwards restarts the time keeping.
    const int before = p.collected();
    p.tick(-5'000);
    QCOMPARE(p.collected(), before);
}

void TestEdfVirtualDevice::positionPerInstance()
{
    Player a(m_file);
    Player b(m_file, 3 * 4 * 50);
    a.device.onDataTimer();
    for (int t = 0; t < 20; ++t)
        a.tick(40);
    QCOMPARE(a.device.position(), qint64(200));
    b.device.onDataTimer();
    b.tick(40);
    QCOMPARE(b.device.position(), qint64(10));
    QCOMPARE(b.all[0], m_reference[0].mid(0, 10));
    a.tick(40);
    QCOMPARE(a.all[0].mid(200), m_reference[0].mid(200, 10));
}

void TestEdfVirtualDevice::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing") << "missing.edf" << QByteArray();
    QTest::newRow("empty") << "empty.edf" << QByteArray("");
    QTest::newRow("text") << "notes.edf" << QByteArray("not an EDF file\n").repeated(40);
    QTest::newRow("header cut short") << "cut.edf" << QByteArray("0       X X X X").leftJustified(200, ' ');
    QTest::newRow("no records") << "norecords.edf" << QByteArray();
}

void TestEdfVirtualDevice::badFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(name);
    if (name == "norecords.edf") {
        QVERIFY(writeFile(path, 0));
    } else if (name != "missing.edf") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    Player p(m_file);
    p.device.onDataTimer();
    p.tick(40);
    QCOMPARE(p.device.channelCount(), 3);
    // Replacing a good file with a bad one leaves nothing of the good one.
    p.device.setPath(path);
    QCOMPARE(p.device.channelCount(), 0);
    QVERIFY(p.device.channelNames().isEmpty());
    QCOMPARE(p.device.path(), path);
    const int before = p.perTick.size();
    p.device.open();
    p.device.start(0);
    for (int t = 0; t < 5; ++t)
        p.tick(40);
    QCOMPARE(p.perTick.size(), before);
    QTest::qWait(2 * EDFVirtualDevice::kTickMs);
    QCOMPARE(p.perTick.size(), before);
}

void TestEdfVirtualDevice::fileTruncatedWhileReplaying()
{
    const QString path = m_dir.filePath("shrinking.edf");
    QVERIFY(writeFile(path, kLength));
    Player p(path, 3 * 4 * 100);
    QVERIFY(p.device.isPiecewise());
    QSignalSpy disconnected(&p.device, &AbstractDevice::disconnected);
    p.device.onDataTimer();
    for (int t = 0; t < 9; ++t)
        p.tick(40);
    QCOMPARE(p.collected(), 90);
    QVERIFY(QFile::resize(path, QFileInfo(path).size() / 3));
    for (int t = 0; t < 40; ++t)
        p.tick(40);
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(p.device.connectionState(), ConnectionStates::NOT_CONNECTED);
    // Whatever came out before the failure is the file's own samples.
    for (int n = 0; n < p.collected(); ++n)
        QCOMPARE(p.all[0][n], m_reference[0][n]);
}

void TestEdfVirtualDevice::realTimerDrivesTicks()
{
    EDFVirtualDevice d;
    d.setPath(m_file);
    QSignalSpy data(&d, &AbstractDevice::dataReady);
    d.open();
    QVERIFY(data.wait(2000));
    const auto block = data.first().at(0).value<QVector<QVector<float>>>();
    QCOMPARE(block.size(), 3);
    QVERIFY(!block[0].isEmpty());
    QCOMPARE(block[0], m_reference[0].mid(0, block[0].size()));
    d.stop();
    const int count = data.count();
    QTest::qWait(3 * EDFVirtualDevice::kTickMs);
    QCOMPARE(data.count(), count);
    d.close();
    QCOMPARE(d.channelCount(), 0);
}

void TestEdfVirtualDevice::twoPlayersInTheirOwnThreads()
{
    // Two engines replaying the same file at once, each player in its own thread as the engines
    // run them: each replays the file from its first sample, neither moves the other's position.
    // Each player lives, runs on its own timer and dies inside a std::thread; what it gave is
    // handed over under a std::mutex and the thread is joined, so that ThreadSanitizer sees every
    // hand-over (it cannot see the locks of Qt's event queue or of QThread::wait).
    constexpr int kWanted = 150;
    std::mutex mutex;
    QVector<float> got[2];
    bool finished[2] = {false, false};
    auto play = [&](int i) {
        QEventLoop loop; // first: it gives this thread the event dispatcher the player's timer needs
        EDFVirtualDevice device;
        device.setMemoryLimit(i == 0 ? EdfSampleWindow::kDefaultMemoryLimitBytes : 3 * 4 * 40);
        device.setPath(m_file);
        QVector<float> mine;
        connect(&device, &AbstractDevice::dataReady, &loop, [&](const QVector<QVector<float>>& block) {
            mine += block[0];
            if (mine.size() >= kWanted)
                loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit); // never hang: the count is checked below
        device.open();
        loop.exec();
        device.stop();
        device.close();
        std::lock_guard<std::mutex> lock(mutex);
        got[i] = mine;
        finished[i] = true;
    };
    std::thread first(play, 0);
    std::thread second(play, 1);
    first.join();
    second.join();
    std::lock_guard<std::mutex> lock(mutex);
    for (int i = 0; i < 2; ++i) {
        QVERIFY(finished[i]);
        QVERIFY2(got[i].size() >= kWanted, qPrintable(QString::number(got[i].size())));
        QCOMPARE(got[i], m_reference[0].mid(0, got[i].size()));
    }
}

QTEST_GUILESS_MAIN(TestEdfVirtualDevice)
#include "tst_edfvirtualdevice.moc"
