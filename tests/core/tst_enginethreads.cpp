// Engines and their readers in different threads, as the application runs them: a reader copies
// and grabs under the engine mutex while data flows, and four engines, each in a thread of its
// own with its own generator, stop and start while their data flows and other threads read them.
// Every hand-off between threads goes through a std::mutex, thread creation or an atomic, which
// ThreadSanitizer (-DTALVIMARK_TSAN=ON) sees, so that what it checks is the engine's own locking.
#include "enginefixture.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class TestEngineThreads : public QObject
{
    Q_OBJECT

private slots:
    // Every sample the engine received is grabbed exactly once by a reader in another thread,
    // which also takes every other snapshot the command server uses.
    void grabWhileDataFlows()
    {
        EngineFixture f(QStringLiteral("O1,O2,T3,T4"), 1000);
        DeredoCore* engine = f.engine.get();
        engine->enableDataGrabMode(true);
        engine->startSpectrumCalculation(1.0f, 0.2f, 50.0f);
        QVERIFY(engine->startDevice(f.generatorInfo(), {}, -1));

        std::atomic<bool> stop{false};
        qint64 grabbed = 0;
        int snapshots = 0;
        std::thread reader([&] {
            while (!stop.load()) {
                const QVector<QVector<float>> g = engine->grabFilteredData();
                if (!g.isEmpty())
                    grabbed += g[0].size();
                snapshots += engine->getRawData().size() + engine->getLastSpectrum().size() +
                             int(engine->getCurrentDevice().name.size()) +
                             int(engine->linkStatistics().blocksReceived > 0) +
                             engine->getSignalQuality().size() + engine->grabSpectrumData().size() +
                             engine->grabLastStandartRhythms().size();
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
        QTest::qWait(1500);
        engine->currentDevice()->stop(); // the generator only, so that the buffers stay
        QCoreApplication::processEvents();
        stop = true;
        reader.join();
        const QVector<QVector<float>> rest = engine->grabFilteredData();
        grabbed += rest.isEmpty() ? 0 : rest[0].size();
        const LinkStatistics stats = engine->linkStatistics();
        QVERIFY(stats.samplesReceived > 500);
        QCOMPARE(grabbed, stats.samplesReceived);
        QVERIFY(snapshots > 0);
    }

    // Four engines, each in its own thread on its own generator with its own channels and
    // rate, stopped and started three times while data flows and this thread reads them.
    void fourEnginesStartAndStop()
    {
        const QStringList channels{QStringLiteral("A1"), QStringLiteral("B1,B2"), QStringLiteral("C1,C2,C3"),
                                   QStringLiteral("D1,D2,D3,D4")};
        struct Outcome
        {
            int rounds = 0;       // rounds in which the engine streamed its own device
            int stoppedClean = 0; // rounds after which the stop left no device and no data
        };
        std::array<Outcome, 4> outcomes;
        std::array<std::atomic<DeredoCore*>, 4> published{};
        std::atomic<int> finished{0};
        std::mutex doneMutex; // QThread::wait() is invisible to the sanitizer; this is not
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < 4; ++i) {
            threads.emplace_back(QThread::create([&, i] {
                EngineFixture f(channels[i], 250 * (i + 1));
                DeredoCore* engine = f.engine.get();
                published[size_t(i)] = engine;
                for (int round = 0; round < 3; ++round) {
                    engine->startDevice(f.generatorInfo(), {}, -1);
                    QEventLoop loop;
                    QTimer::singleShot(300, &loop, &QEventLoop::quit);
                    loop.exec();
                    if (engine->linkStatistics().samplesReceived > 0 &&
                        engine->getRawDeviceData().size() == i + 1 &&
                        engine->getCurrentDeviceFrequency() == 250.0f * float(i + 1) &&
                        engine->getCurrentMontageChannelNames().join(',') == channels[i])
                        ++outcomes[size_t(i)].rounds;
                    engine->stopDevice();
                    QCoreApplication::processEvents(); // blocks still queued reach a stopped engine
                    if (!engine->isDeviceStarted() && engine->getRawData().isEmpty() &&
                        engine->getCurrentDeviceFrequency() == 0.0f)
                        ++outcomes[size_t(i)].stoppedClean;
                }
                ++finished;
                while (finished.load() < 4) // stay readable until every engine is done
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                published[size_t(i)] = nullptr;
                while (finished.load() < 5)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                std::lock_guard<std::mutex> lock(doneMutex);
            }));
            threads.back()->start();
        }
        // Meanwhile this thread reads every engine as the command server would.
        int reads = 0;
        while (finished.load() < 4) {
            for (auto& p : published)
                if (DeredoCore* e = p.load()) {
                    reads += e->getFilteredData().size() + e->getCurrentDevice().channelCount;
                    reads += int(e->linkStatistics().samplesReceived > 0);
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        finished = 5;
        for (auto& t : threads)
            t->wait();
        std::lock_guard<std::mutex> lock(doneMutex);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(outcomes[size_t(i)].rounds, 3);
            QCOMPARE(outcomes[size_t(i)].stoppedClean, 3);
        }
        QVERIFY(reads > 0);
    }
};

QTEST_GUILESS_MAIN(TestEngineThreads)
#include "tst_enginethreads.moc"
