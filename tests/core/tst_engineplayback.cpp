// The EDF player as an engine device: a record made by the engine is replayed through the
// virtual devices the engine offers, sample for sample, wrapping at the end of the file.
#include "enginefixture.h"

#include "files/edfreader.h"

#include <QSignalSpy>

class TestEnginePlayback : public QObject
{
    Q_OBJECT

private slots:
    void recordThenReplay()
    {
        // Two seconds recorded with the filters off, so the file holds the samples fed.
        EngineFixture writer(QStringLiteral("O1,O2"), 250);
        QVERIFY(writer.startQuiet());
        writer.engine->setFilters(0.0f, 0.0f, 0.0f, 0.0f);
        const QString base = writer.dir.filePath(QStringLiteral("replay"));
        writer.engine->startRecord(base, false);
        for (int b = 0; b < 20; ++b)
            writer.engine->addDataChannelWise(
                {sine(25, 3.0, 40.0, 250.0, b * 25), sine(25, 11.0, 25.0, 250.0, b * 25, -30.0)});
        writer.engine->stopRecord();
        EDFReader file(base + QStringLiteral(".edf"));
        QVERIFY(file.open());
        QCOMPARE(file.lengthSamples(), qint64(500));
        const QVector<float> o1 = file.getChannelDataFloat(0, 0, 500);
        const QVector<float> o2 = file.getChannelDataFloat(1, 0, 500);
        for (int k = 0; k < 500; k += 37) // the file holds what was fed, at its resolution
            QVERIFY(std::fabs(o1[k] - sine(1, 3.0, 40.0, 250.0, k)[0]) < 0.51);

        EngineFixture player(QStringLiteral("X"), 250);
        player.settings.setEDFPath(base + QStringLiteral(".edf"));
        player.engine->setStorageTimeSeconds(10);
        player.engine->startDeviceSearch();
        DeviceInfo edf;
        for (const DeviceInfo& info : player.engine->getFoundDevices())
            if (info.name.contains(QLatin1String("EDF")))
                edf = info;
        QCOMPARE(edf.model, QStringLiteral("Virtual"));
        QCOMPARE(edf.channelCount, 2);
        QVERIFY(player.engine->startDevice(edf, {}, -1));
        QCOMPARE(player.engine->getCurrentMontageChannelNames(),
                 (QStringList{QStringLiteral("O1"), QStringLiteral("O2")}));
        QCOMPARE(player.engine->getCurrentDeviceFrequency(), 250.0f);
        // More than one pass: the replay wraps to the first sample after the last.
        QTRY_VERIFY_WITH_TIMEOUT(player.engine->getRawDeviceData().value(0).size() >= 700, 10000);
        const QVector<QVector<float>> got = player.engine->getRawDeviceData();
        for (int k = 0; k < got[0].size(); ++k) {
            QCOMPARE(got[0][k], o1[k % 500]);
            QCOMPARE(got[1][k], o2[k % 500]);
        }
    }
};

QTEST_GUILESS_MAIN(TestEnginePlayback)
#include "tst_engineplayback.moc"
