#include "enginefixture.h"

#include "core/spectrumstage.h"
#include "dsp/filters/filterchain.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

// The engine's data path: buffers, montage, filters, grab mode, signal quality, the spectrum and
// meta-index steps, and what bad samples and bad settings do.
class TestEngineDataPath : public QObject
{
    Q_OBJECT

private:
    static QVector<QVector<float>> block3(int n, qint64 start, double rate = 125.0)
    {
        return {sine(n, 10.0, 20.0, rate, start), sine(n, 6.0, 15.0, rate, start, 300.0),
                sine(n, 20.0, 5.0, rate, start)};
    }

private slots:
    void storageKeepsLastSecondsPerChannel()
    {
        EngineFixture f;
        QVERIFY(f.startQuiet());
        QCOMPARE(f.engine->getCurrentDeviceFrequency(), 125.0f);
        for (int b = 0; b < 130; ++b) // 13 s in blocks of 12.5 samples on average
            f.engine->addDataChannelWise(block3(b % 2 ? 12 : 13, b * 12));
        for (const auto& buffers :
             {f.engine->getRawDeviceData(), f.engine->getRawData(), f.engine->getFilteredData()}) {
            QCOMPARE(buffers.size(), 3);
            for (const QVector<float>& ch : buffers)
                QCOMPARE(ch.size(), 1250);
        }
        // The newest sample is the last one fed (the buffer drops from the front).
        const QVector<QVector<float>> last = block3(12, 129 * 12);
        QCOMPARE(f.engine->getRawDeviceData()[1].last(), last[1].last());

        f.engine->setStorageTimeSeconds(2);
        QCOMPARE(f.engine->getStorageTimeSeconds(), 2);
        f.engine->addDataChannelWise(block3(400, 0));
        QCOMPARE(f.engine->getRawData()[0].size(), 250);
        f.engine->setStorageTimeSeconds(-5); // nonsense setting: the shortest storage instead
        QCOMPARE(f.engine->getStorageTimeSeconds(), 1);
    }

    void montageReferenceScaleOffset()
    {
        EngineFixture f;
        QList<MontageChannel> montage;
        montage << MontageChannel(QStringLiteral("A"), 0, -1, 0, 0, 0, 1.0, 1.0, 0.0)  // untouched
                << MontageChannel(QStringLiteral("B"), 1, 1, 0, 0, 0, 1.0, 1.0, 0.0)   // itself: zeros
                << MontageChannel(QStringLiteral("C"), 1, 0, 0, 0, 0, 2.0, 1.0, 5.0)   // (1 - 0) * 2 + 5
                << MontageChannel(QStringLiteral("D"), 7, -1, 0, 0, 0, 1.0, 1.0, 0.0); // no such input
        QVERIFY(f.startQuiet(montage));
        const QVector<QVector<float>> in = block3(50, 0);
        f.engine->addDataChannelWise(in);
        const QVector<QVector<float>> raw = f.engine->getRawData();
        QCOMPARE(raw.size(), 4);
        QCOMPARE(raw[0], in[0]);
        for (float v : raw[1])
            QCOMPARE(v, 0.0f);
        for (int k = 0; k < 50; ++k)
            QCOMPARE(raw[2][k], (in[1][k] - in[0][k]) * 2.0f + 5.0f);
        QCOMPARE(raw[3], QVector<float>(50, 0.0f));
        QCOMPARE(f.engine->getChannelOffset(2), 5.0);
        QCOMPARE(f.engine->getChannelOffset(4), 1.0);
        QCOMPARE(f.engine->getChannelScale(-1), 1.0);
    }

    // The engine's filtered output is the montage output run through the channel's chain:
    // compare with a FilterChain built here from the same settings, over a block stream.
    void filteredEqualsChainOnMontageOutput()
    {
        EngineFixture f;
        QVERIFY(f.startQuiet());
        f.engine->setFilters(30.0f, 1.0f, 50.0f, 25.0f);
        FilterChain::Settings s;
        s.sampleRate = 125.0;
        s.highPassHz = 1.0f;
        s.lowPassHz = 30.0f;
        s.notchHz = 50.0f;
        s.notch2Hz = 25.0f;
        std::vector<FilterChain> chains;
        for (int c = 0; c < 3; ++c)
            chains.emplace_back(s);
        QVector<QVector<float>> expected(3);
        for (int b = 0; b < 40; ++b) {
            QVector<QVector<float>> in = block3(7, b * 7);
            f.engine->addDataChannelWise(in);
            for (int c = 0; c < 3; ++c) {
                chains[size_t(c)].process(in[c].data(), in[c].size());
                expected[c] += in[c];
            }
        }
        const QVector<QVector<float>> filtered = f.engine->getFilteredData();
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(filtered[c].size(), expected[c].size());
            for (int k = 0; k < expected[c].size(); ++k)
                QCOMPARE(filtered[c][k], expected[c][k]);
        }
        QCOMPARE(f.engine->getFilter(DeredoCore::HPF, 0), 1.0f);
        QCOMPARE(f.engine->getFilter(DeredoCore::HPF, 9), 0.0f);
    }

    void negativeHighPassRemovesTheStage()
    {
        EngineFixture f;
        QVERIFY(f.startQuiet());
        f.engine->setBSF(0.0f, false);
        f.engine->setLPF(0.0f, false);
        f.engine->setHPF(-3.0f, true);
        QCOMPARE(f.engine->getHPF(), 0.0f);
        QCOMPARE(f.engine->getFilter(DeredoCore::HPF, 1), 0.0f);
        // With no stage left a constant passes unchanged; a 2 Hz high-pass would remove it.
        f.engine->addDataChannelWise(
            {QVector<float>(300, 40.0f), QVector<float>(300, 40.0f), QVector<float>(300, 40.0f)});
        QCOMPARE(f.engine->getFilteredData()[0].last(), 40.0f);
        f.engine->setHPFOrder(-2);
        QCOMPARE(f.engine->getHPFOrder(), 1);
    }

    void grabTwiceReturnsThenEmpty()
    {
        EngineFixture f;
        QVERIFY(f.startQuiet());
        f.engine->addDataChannelWise(block3(20, 0));
        QVERIFY(f.engine->grabFilteredData().isEmpty()); // grab mode off: nothing gathered
        f.engine->enableDataGrabMode(true);
        f.engine->addDataChannelWise(block3(20, 20));
        f.engine->addDataChannelWise(block3(5, 40));
        const QVector<QVector<float>> first = f.engine->grabFilteredData();
        QCOMPARE(first.size(), 3);
        QCOMPARE(first[2].size(), 25);
        QCOMPARE(first[2].mid(20), f.engine->getFilteredData()[2].mid(40));
        QVERIFY(f.engine->grabFilteredData().isEmpty());
        QCOMPARE(f.engine->grabOriginalData()[0], block3(20, 20)[0] + block3(5, 40)[0]);
        QVERIFY(f.engine->grabOriginalData().isEmpty());
    }

    void signalQuality_data()
    {
        QTest::addColumn<float>("amplitude");
        QTest::addColumn<int>("quality");
        QTest::newRow("5") << 5.0f << 50;
        QTest::newRow("0") << 0.0f << 0;
        QTest::newRow("9.99") << 9.99f << 99;
        QTest::newRow("10") << 10.0f << 100;
        QTest::newRow("20") << 20.0f << 100;
        QTest::newRow("30") << 30.0f << 100;
        QTest::newRow("40") << 40.0f << 50;
        QTest::newRow("50") << 50.0f << 0;
        QTest::newRow("60") << 60.0f << 0;
        QTest::newRow("nan") << std::nanf("") << 0;
    }

    void signalQuality()
    {
        QFETCH(float, amplitude);
        QFETCH(int, quality);
        QCOMPARE(SpectrumStage::qualityFromAmplitude(amplitude), quality);
    }

    // A corrupt sample (NaN or infinity) used to leave every IIR filter emitting NaN forever.
    // It is now held as a gap and counted; filters, spectra and indices stay finite.
    void nonFiniteSamplesAreHeldAndCounted()
    {
        EngineFixture f(QStringLiteral("O1,O2"), 250);
        QVERIFY(f.startQuiet());
        f.engine->startSpectrumCalculation(1.0f, 0.5f, 50.0f);
        f.engine->startMetaIndexMetering(DeredoCore::Meditation, QStringLiteral("O1,O2"), 0, 100, 0, 45, 5,
                                         80, 200, 100, 100, 4, true);
        f.engine->enableDataGrabMode(true);
        int bad = 0;
        for (int b = 0; b < 50; ++b) {
            QVector<QVector<float>> in{sine(25, 10.0, 20.0, 250.0, b * 25),
                                       sine(25, 10.0, 20.0, 250.0, b * 25)};
            if (b == 10) {
                in[0][3] = std::nanf("");
                in[1][0] = std::numeric_limits<float>::infinity();
                in[1][1] = -std::numeric_limits<float>::infinity();
                bad = 3;
            }
            const DeredoDataResult r = f.engine->addDataChannelWise(in);
            for (const QVector<float>& ch : r.filtered)
                for (float v : ch)
                    QVERIFY(std::isfinite(v));
            if (b == 10) // the held value is the previous finite sample of that channel
                QCOMPARE(f.engine->getRawDeviceData()[0][b * 25 + 3], in[0][2]);
        }
        QCOMPARE(f.engine->linkStatistics().nonFiniteSamples, qint64(bad));
        for (const QVector<float>& spectrum : f.engine->getLastSpectrum()) {
            QVERIFY(!spectrum.isEmpty());
            for (float v : spectrum)
                QVERIFY(std::isfinite(v));
        }
        for (const StandartRhythmSample& r : f.engine->getLastStandartRhythms())
            QVERIFY(std::isfinite(r.alpha) && std::isfinite(r.amplitude));
        const QVector<RhythmNormSample> med = f.engine->grabMetaIndexData(DeredoCore::Meditation);
        QVERIFY(!med.isEmpty());
        for (const RhythmNormSample& s : med)
            QVERIFY(std::isfinite(s.smoothed) && std::isfinite(s.low) && std::isfinite(s.top));
    }

    // "O1, O2" used to select O1 only: the name after the comma kept its space.
    void metaIndexChannelNamesAreTrimmed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<int>>("indexes");
        QTest::newRow("spaces") << "O1, O2" << QVector<int>{0, 1};
        QTest::newRow("case") << "o1,O2" << QVector<int>{0, 1};
        QTest::newRow("unknown skipped") << " T3 ,Cz, o2 " << QVector<int>{2, 1};
        QTest::newRow("empty") << "" << QVector<int>{};
    }

    void metaIndexChannelNamesAreTrimmed()
    {
        QFETCH(QString, text);
        QFETCH(QVector<int>, indexes);
        EngineFixture f;
        QVERIFY(f.startQuiet());
        QCOMPARE(f.engine->channelIndexesFromNameString(text), indexes);
    }

    // With no channel above quality 80 for more than a second, the level drops to 0 while the
    // learned bounds stay.
    void indexLevelDropsWithoutCleanChannel()
    {
        EngineFixture f(QStringLiteral("O1,O2"), 250);
        QVERIFY(f.startQuiet());
        f.engine->setBSF(0.0f);
        f.engine->startSpectrumCalculation(1.0f, 0.1f, 50.0f);
        f.engine->startMetaIndexMetering(DeredoCore::Meditation, QStringLiteral("O1, O2"), 0, 100, 0, 45, 5,
                                         80, 20, 10, 10, 1, true);
        // Clean: 200 uV of alpha spread over a few bins gives an amplitude of about 20 (10..30).
        qint64 s = 0;
        auto feed = [&](double a) {
            f.engine->addDataChannelWise({sine(25, 10.0, a, 250.0, s), sine(25, 10.0, a, 250.0, s)});
            s += 25;
        };
        for (int b = 0; b < 40; ++b)
            feed(200.0);
        QVERIFY(f.engine->getSignalQuality().value(0) > 80);
        const RhythmNormSample clean = f.engine->getLastMetaIndexResult(DeredoCore::Meditation);
        QVERIFY(clean.smoothed > 0.0f);
        // Flat: quality 0, no contribution; after more than 1 s the level is 0.
        for (int b = 0; b < 60; ++b) {
            feed(0.0);
            QTest::qWait(25);
        }
        QCOMPARE(f.engine->getSignalQuality().value(0), 0);
        const RhythmNormSample dead = f.engine->getLastMetaIndexResult(DeredoCore::Meditation);
        QCOMPARE(dead.smoothed, 0.0f);
        QCOMPARE(dead.low, clean.low);
        QCOMPARE(dead.top, clean.top);
        QCOMPARE(f.engine->getCurrentMetaIndexLevel(7), -1.0f);
        QCOMPARE(f.engine->getLastMetaIndexResult(7).valid, false);
    }

    void spectrumEdges()
    {
        EngineFixture f;
        QCOMPARE(f.engine->getCurrentSpectrumFrequencies(), QVector<float>{1.0f});
        QVERIFY(f.startQuiet());
        f.engine->startSpectrumCalculation(1.0f, 0.2f, 0.0f);
        QCOMPARE(f.engine->getSpectrumFrequencyStep(), 125.0f / 128.0f);
        f.engine->enableDataGrabMode(true);
        for (int b = 0; b < 20; ++b)
            f.engine->addDataChannelWise(block3(25, b * 25));
        const auto rhythms = f.engine->grabLastStandartRhythms();
        QVERIFY(rhythms.size() >= 10);
        QCOMPARE(rhythms.last().size(), 3);
        QVERIFY(f.engine->grabLastStandartRhythms().isEmpty());
        QCOMPARE(f.engine->grabSpectrumData().size(), rhythms.size());
        QVERIFY(f.engine->grabSpectrumData().isEmpty());

        SpectrumStage stage;
        stage.setMeditationRange(0.2, 0.1);
        QCOMPARE(stage.meditationLow(), 0.5);
        QCOMPARE(stage.meditationHigh(), 0.5);
    }

    // Blocks that do not fit the device are dropped and counted, never half-processed.
    void malformedBlocksAreDropped()
    {
        EngineFixture f;
        QVERIFY(f.startQuiet());
        QSignalSpy results(f.engine.get(), &DeredoCore::newDeredoDataResult);
        f.engine->addDataChannelWise(
            {QVector<float>(10, 1.0f), QVector<float>(9, 1.0f), QVector<float>(10, 1.0f)});
        f.engine->addDataChannelWise({QVector<float>(10, 1.0f)});
        f.engine->addDataChannelWise({});
        QCOMPARE(results.count(), 0);
        QCOMPARE(f.engine->linkStatistics().malformedBlocks, qint64(2));
        QVERIFY(f.engine->getRawData()[0].isEmpty());
        // addData splits a flat vector into equal parts per channel.
        f.engine->addData(QVector<float>{1, 2, 3, 4, 5, 6, 7});
        QCOMPARE(f.engine->getRawDeviceData()[2], (QVector<float>{5, 6}));
    }

    // Receivers in other threads keep results (queued signals) while the engine goes on; the
    // engine reuses its result storage only once no result holds it, so a late receiver must still
    // read its own block's samples.
    void heldResultsKeepTheirSamples()
    {
        EngineFixture f;
        QVERIFY(f.startQuiet());
        auto deepCopy = [](const QVector<QVector<float>>& v) {
            QVector<QVector<float>> out;
            for (const QVector<float>& ch : v)
                out.append(QVector<float>(ch.begin(), ch.end()));
            return out;
        };
        QVector<DeredoDataResult> held;
        QVector<QVector<QVector<float>>> expected;
        for (int b = 0; b < 12; ++b) {
            const DeredoDataResult r = f.engine->addDataChannelWise(block3(5, b * 5));
            if (b % 3 != 1) { // some released at once, some held
                held.append(r);
                expected.append(deepCopy(r.filtered));
            }
        }
        QCOMPARE(held.size(), 8);
        for (int i = 0; i < held.size(); ++i)
            QVERIFY2(held[i].filtered == expected[i], qPrintable(QStringLiteral("held result %1").arg(i)));
        // The newest block's samples are the last of the filtered buffers.
        const QVector<QVector<float>> buffers = f.engine->getFilteredData();
        QCOMPARE(buffers[2].mid(buffers[2].size() - 5), held.last().filtered[2]);
    }

    void appendAndCrop()
    {
        QVector<float> target{1, 2, 3};
        QVector<float> source{4, 5};
        DeredoCore::appendAndCropDataVector(target, source, 4);
        QCOMPARE(target, (QVector<float>{2, 3, 4, 5}));
    }
};

QTEST_GUILESS_MAIN(TestEngineDataPath)
#include "tst_enginedatapath.moc"
