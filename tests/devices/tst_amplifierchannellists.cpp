// AmplifierChannel's class-wide value lists are filled by the first channel built in the process.
// Engines build their montages in their own threads, so that first construction can happen in
// several threads at once. Regression test for the lazy fill that was not guarded: two threads
// got doubled lists (274 group texts instead of 137) or crashed.
//
// The race exists only once per process, so the program re-runs itself as a child a few dozen
// times; each child races its threads on the very first construction and reports the counts.
#include "devices/amplifierchannel.h"

#include <QProcess>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kChildren = 40;
const char* const kChildVariable = "TALVIMARK_CHANNEL_LISTS_CHILD";

// Lets all threads wait at the start line, then construct their first channel together.
QString raceFirstChannels()
{
    std::atomic<int> waiting{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            waiting.fetch_add(1);
            while (!go.load())
                std::this_thread::yield();
            AmplifierChannel channel(0, 1.0f, ChannelTypes::EEG);
            Q_UNUSED(channel);
        });
    }
    while (waiting.load() < kThreads)
        std::this_thread::yield();
    go.store(true);
    for (std::thread& t : threads)
        t.join();
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(AmplifierChannel::st_GroupRange.size())
        .arg(AmplifierChannel::st_TypeRange.size())
        .arg(AmplifierChannel::st_LPFRange.size())
        .arg(AmplifierChannel::st_HPFRange.size())
        .arg(AmplifierChannel::st_BSFRange.size())
        .arg(AmplifierChannel::st_GroupRange.value(136))
        .arg(AmplifierChannel::st_GroupRange.value(137, QStringLiteral("-")));
}

// group texts, types, LPF, HPF, BSF, the last group text, nothing past it
const QString kExact = QStringLiteral("137 8 7 8 3 136 -");

} // namespace

class TestAmplifierChannelLists : public QObject
{
    Q_OBJECT
private slots:
    void firstConstructionInManyThreads();
};

void TestAmplifierChannelLists::firstConstructionInManyThreads()
{
    for (int run = 0; run < kChildren; ++run) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY2(child.waitForFinished(60000), "child did not finish");
        const QString out = QString::fromLatin1(child.readAllStandardOutput()).trimmed();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(QStringLiteral("run %1 failed (%2): %3")
                                .arg(run)
                                .arg(child.exitCode())
                                .arg(QString::fromLocal8Bit(child.readAllStandardError()))));
        QCOMPARE(out, kExact);
    }
    // And once in this process, where nothing has built a channel yet either.
    QCOMPARE(raceFirstChannels(), kExact);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        // No QCoreApplication: nothing but the race runs before the first construction.
        const QByteArray counts = raceFirstChannels().toLatin1();
        std::fwrite(counts.constData(), 1, size_t(counts.size()), stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestAmplifierChannelLists test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_amplifierchannellists.moc"
