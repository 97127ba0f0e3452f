// Engines in worker threads, as the application runs them: readers in other threads copy and
// grab under the engine mutex while data flows (run it under -DTALVIMARK_TSAN=ON), and four
// engines start and stop their own generators at once.
#include "enginefixture.h"

#include <QThread>

#include <atomic>
#include <thread>

namespace {

// Runs f in the engine's thread and waits for it.
template <typename F> void inEngine(DeredoCore* engine, F f)
{
    QMetaObject::invokeMethod(engine, f, Qt::BlockingQueuedConnection);
}

struct ThreadedEngine
{
    ThreadedEngine(const QString& channels, int rate) : fixture(channels, rate)
    {
        thread.setObjectName(QStringLiteral("engine"));
        thread.start();
        fixture.engine->moveToThread(&thread);
    }
    ~ThreadedEngine()
    {
        inEngine(engine(), [this] { engine()->stopDevice(); });
        // The engine is destroyed in its own thread, as the application does it.
        DeredoCore* e = fixture.engine.release();
        QMetaObject::invokeMethod(
            e, [e] { delete e; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    DeredoCore* engine() const { return fixture.engine.get(); }
    void startGenerator()
    {
        inEngine(engine(), [this] { engine()->startDevice(fixture.generatorInfo(), {}, -1); });
    }

    EngineFixture fixture;
    QThread thread;
};

} // namespace

class TestEngineThreads : public QObject
{
    Q_OBJECT

private slots:
    // Every sample the engine received is grabbed exactly once by a reader in another thread,
    // which also takes every other snapshot the command server uses.
    void grabWhileDataFlows()
    {
        ThreadedEngine t(QStringLiteral("O1,O2,T3,T4"), 1000);
        inEngine(t.engine(), [&t] {
            t.engine()->enableDataGrabMode(true);
            t.engine()->startSpectrumCalculation(1.0f, 0.2f, 50.0f);
        });
        t.startGenerator();

        std::atomic<bool> stop{false};
        qint64 grabbed = 0;
        int snapshots = 0;
        std::thread reader([&] {
            while (!stop.load()) {
                const QVector<QVector<float>> g = t.engine()->grabFilteredData();
                if (!g.isEmpty())
                    grabbed += g[0].size();
                snapshots += t.engine()->getRawData().size() + t.engine()->getLastSpectrum().size() +
                             int(t.engine()->getCurrentDevice().name.size()) +
                             int(t.engine()->linkStatistics().blocksReceived > 0) +
                             t.engine()->getSignalQuality().size() + t.engine()->grabSpectrumData().size() +
                             t.engine()->grabLastStandartRhythms().size();
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
        QTest::qWait(1500);
        // Stop the generator only, so the buffers stay; blocks already queued are handled first.
        inEngine(t.engine(), [&t] { t.engine()->currentDevice()->stop(); });
        inEngine(t.engine(), [] {});
        stop = true;
        reader.join();
        const QVector<QVector<float>> rest = t.engine()->grabFilteredData();
        grabbed += rest.isEmpty() ? 0 : rest[0].size();
        const LinkStatistics stats = t.engine()->linkStatistics();
        QVERIFY(stats.samplesReceived > 500);
        QCOMPARE(grabbed, stats.samplesReceived);
        QVERIFY(snapshots > 0);
    }

    // Four engines, each on its own generator with its own channels, stopped and started while
    // their data flows; each keeps its own stream.
    void fourEnginesStartAndStop()
    {
        std::vector<std::unique_ptr<ThreadedEngine>> engines;
        const QStringList channels{QStringLiteral("A1"), QStringLiteral("B1,B2"), QStringLiteral("C1,C2,C3"),
                                   QStringLiteral("D1,D2,D3,D4")};
        for (int i = 0; i < 4; ++i)
            engines.push_back(std::make_unique<ThreadedEngine>(channels[i], 250 * (i + 1)));
        for (int round = 0; round < 3; ++round) {
            for (auto& e : engines)
                e->startGenerator();
            QTest::qWait(300);
            for (int i = 0; i < 4; ++i) {
                DeredoCore* engine = engines[size_t(i)]->engine();
                QTRY_VERIFY(engine->linkStatistics().samplesReceived > 0);
                const QVector<QVector<float>> raw = engine->getRawDeviceData();
                QCOMPARE(raw.size(), i + 1);
                QCOMPARE(engine->getCurrentDeviceFrequency(), 250.0f * float(i + 1));
                QCOMPARE(engine->getCurrentMontageChannelNames().join(','), channels[i]);
                QVERIFY(engine->isDeviceStarted());
            }
            // Stop from this thread by queued calls, while blocks are on their way.
            for (auto& e : engines)
                QMetaObject::invokeMethod(
                    e->engine(), [engine = e->engine()] { engine->stopDevice(); }, Qt::QueuedConnection);
            for (auto& e : engines) {
                inEngine(e->engine(), [] {});
                QVERIFY(!e->engine()->isDeviceStarted());
                QCOMPARE(e->engine()->getCurrentDeviceFrequency(), 0.0f);
                QVERIFY(e->engine()->getRawData().isEmpty());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestEngineThreads)
#include "tst_enginethreads.moc"
