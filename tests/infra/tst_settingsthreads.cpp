// Settings changed from several threads at once (the window, the command server's workers and the
// engines all hold the same settings objects): every change is kept, announced once to a
// receiver in another thread, and the file written by the concurrent saves is complete.
// Run it under ThreadSanitizer too (scripts/test.sh --tsan): races show there even when the
// values happen to come out right.
#include "infra/settings/virtualdevicessettings.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kChanges = 150;

QString names(int i)
{
    return QStringLiteral("ch%1,Cz").arg(i);
}

} // namespace

class TestSettingsThreads : public QObject
{
    Q_OBJECT
private slots:
    void concurrentSettersAndSaves();
};

void TestSettingsThreads::concurrentSettersAndSaves()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("VirtualDevices.xml"));
    VirtualDevicesSettings settings(path, nullptr); // saves after every change
    QVERIFY(settings.reload());

    // A receiver in this thread: changes made elsewhere arrive queued.
    QObject receiver;
    QMap<QString, int> announced;
    float lastAmplitude = 0.0f;
    connect(&settings, &AbstractSettings::propertyChanged, &receiver,
            [&](const QString& name) { ++announced[name]; });
    connect(&settings, &VirtualDevicesSettings::changedGeneratorAmplitude, &receiver,
            [&](float value) { lastAmplitude = value; });

    // Each writer owns one key and reads the others while it writes.
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    std::vector<std::function<void(int)>> writers{
        [&](int i) { settings.setGeneratorAmplitude(float(i + 1)); },
        [&](int i) { settings.setGeneratorBaseFrequency(float(i) / 4.0f); },
        [&](int i) { settings.setGeneratorChannelNames(names(i)); },
        // through the name-based path the command server uses
        [&](int i) { settings.setValue(QStringLiteral("GeneratorECGbpm"), 30.0 + i); },
    };
    auto check = [&] {
        const QString n = settings.getGeneratorChannelNames();
        if (!n.endsWith(QLatin1String(",Cz")) && n != QLatin1String("O1,T3,Fp1,Fp2,T4,O2"))
            ++badReads;
        if (settings.getValue(QStringLiteral("GeneratorAmplitude")).toFloat() <= 0.0f)
            ++badReads;
    };
    std::vector<std::thread> threads;
    for (const auto& write : writers) {
        threads.emplace_back([&, write] {
            for (int i = 0; i < kChanges; ++i) {
                write(i);
                check();
            }
        });
    }
    // Explicit saves and whole-object reads on top of the automatic ones.
    std::thread saver([&] {
        while (!stop.load()) {
            if (!settings.save())
                ++badReads;
            if (!settings.saveToString().contains(QLatin1String("GeneratorAmplitude")))
                ++badReads;
        }
    });
    for (std::thread& t : threads)
        t.join();
    stop.store(true);
    saver.join();
    QCOMPARE(badReads.load(), 0);

    QCOMPARE(settings.getGeneratorAmplitude(), float(kChanges));
    QCOMPARE(settings.getGeneratorBaseFrequency(), float(kChanges - 1) / 4.0f);
    QCOMPARE(settings.getGeneratorChannelNames(), names(kChanges - 1));
    QCOMPARE(settings.getGeneratorECGbpm(), 30.0f + float(kChanges - 1));

    // Every change announced exactly once, in this thread.
    QTRY_COMPARE(announced.value(QStringLiteral("GeneratorChannelNames")), kChanges);
    QTRY_COMPARE(announced.value(QStringLiteral("GeneratorECGbpm")), kChanges);
    QTRY_COMPARE(announced.value(QStringLiteral("GeneratorAmplitude")), kChanges);
    QTRY_COMPARE(announced.value(QStringLiteral("GeneratorBaseFrequency")), kChanges);
    QCOMPARE(lastAmplitude, float(kChanges));

    // The file holds the final values: read with an independent parser, then by a fresh object.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    QVERIFY(doc.setContent(&file));
    QCOMPARE(doc.documentElement().firstChildElement(QStringLiteral("GeneratorChannelNames")).text(),
             names(kChanges - 1));
    VirtualDevicesSettings reread(path, nullptr);
    QVERIFY(reread.reload());
    QCOMPARE(reread.getQVariantMap(), settings.getQVariantMap());
    QVERIFY(!QFile::exists(path + QStringLiteral(".bad")));
}

QTEST_GUILESS_MAIN(TestSettingsThreads)
#include "tst_settingsthreads.moc"
