// The application model over real engines in their own threads: slots and their threads, the
// favourite-device countdown, recommended settings after an update, learned thresholds written
// back, the record's log items, a corrupt settings file and the orderly finish().
#include "app/model/talvimarkmodel.h"
#include "core/deredocore.h"
#include "core/recognition/portal.h"
#include "infra/account/usermanager.h"
#include "infra/settings/talvimarksettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// A model on settings of its own in a temporary folder; the settings are prepared first.
struct ModelFixture
{
    // dir must stay the first member: members are initialized in declaration order, so
    // settingsFile and records can use its path. Members are destroyed in reverse order, so the
    // model goes before the folder is removed.
    QTemporaryDir dir;
    QString settingsFile = dir.filePath(QStringLiteral("data/Settings.xml"));
    QString records = dir.filePath(QStringLiteral("records"));
    TalvimarkModel::StartOptions options;
    std::unique_ptr<TalvimarkModel> model;

    ModelFixture()
    {
        options.settingsFile = settingsFile;
        options.simulateBle = true; // never the machine's radio
    }

    // Settings as a user left them; written through a store of their own, as a previous run would.
    template <typename F> void prepare(F change)
    {
        TalvimarkSettings settings(settingsFile);
        settings.reload();
        change(settings);
        settings.save();
    }

    void prepareQuietStart()
    {
        prepare([](TalvimarkSettings& s) {
            s.setStartDeviceSearchOnStartup(false);
            // Recording the current version as the last one run keeps the recommended-settings
            // question from being asked.
            s.setLastVersion(QCoreApplication::applicationVersion());
        });
    }

    TalvimarkModel* build()
    {
        // Replaces any model built earlier and returns it without giving up ownership; the fixture
        // still deletes it.
        model =
            std::make_unique<TalvimarkModel>(records, 2336, dir.filePath(QStringLiteral("http")), options);
        return model.get();
    }
};

DeviceInfo generatorInfo()
{
    // Name, serial number and second name all equal "GeneratorDevice", which is the favourite the
    // countdown tests set.
    DeviceInfo info(QStringLiteral("GeneratorDevice"), QStringLiteral("Virtual"));
    info.serialNumber = info.secondName = info.name;
    return info;
}

// Collects the first argument of every recorded emission as an int; the countdown tests use it to
// read the values emitted in order.
QList<int> values(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toInt();
    return out;
}

} // namespace

class TestTalvimarkModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Sets the application version to "9.8.7", the current version the recommended-settings
        // question and the record log are checked against.
        QCoreApplication::setApplicationName(QStringLiteral("TalvimarkPro"));
        QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    }

    void slotsAndThreads_data()
    {
        QTest::addColumn<bool>("allow");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        // Without the multiple-devices permission the requested count is ignored; with it the
        // count is kept within 1 to 4, as the last two rows show.
        QTest::newRow("single") << false << 4 << 1;
        QTest::newRow("allowed one") << true << 1 << 1;
        QTest::newRow("allowed two") << true << 2 << 2;
        QTest::newRow("allowed four") << true << 4 << 4;
        QTest::newRow("seven clamped to four") << true << 7 << 4;
        QTest::newRow("zero raised to one") << true << 0 << 1;
    }

    // One engine per slot, each in a running thread of its own named like the engine, with its
    // mental-state controller beside it; finish() leaves no engine and no thread behind.
    void slotsAndThreads()
    {
        QFETCH(bool, allow);
        QFETCH(int, requested);
        QFETCH(int, expected);
        ModelFixture f;
        f.prepareQuietStart();
        f.prepare([&](TalvimarkSettings& s) {
            s.setAllowMultipleDevices(allow);
            s.setMultipleDevices(requested);
        });
        TalvimarkModel* model = f.build();
        QVERIFY(model->isReady());
        QCOMPARE(model->engineCount(), expected);
        QCOMPARE(model->threads().size(), expected);
        // The spy exists only after build returns, so enginesReady must arrive later through the
        // event loop that wait() runs, within 10 seconds.
        QSignalSpy ready(model, &TalvimarkModel::enginesReady);
        QVERIFY(ready.wait(10000));

        // QPointer turns null once its object is deleted, which lets the checks after finish() see
        // that engines and threads are gone.
        QList<QPointer<QThread>> threads;
        QList<QPointer<DeredoCore>> engines;
        for (int k = 0; k < expected; ++k) {
            const QString name = QStringLiteral("C%1").arg(k + 1);
            DeredoCore* engine = model->engine(k);
            QThread* thread = model->threads().at(k);
            QCOMPARE(engine->engineName(), name);
            QCOMPARE(thread->objectName(), name);
            QVERIFY(thread->isRunning());
            QCOMPARE(engine->thread(), thread);
            QVERIFY(thread != QThread::currentThread());
            Portal* portal = model->portal(k);
            QVERIFY(portal);
            QCOMPARE(portal->parent(), engine);
            QCOMPARE(portal->thread(), thread);
            // Slot 0 uses ".../records/MentalStates/" and slot k uses the number k+1 as a suffix,
            // so slot 2 gets ".../records/MentalStates3/".
            QCOMPARE(portal->folder(), QDir(f.records).absolutePath() + QStringLiteral("/MentalStates") +
                                           (k == 0 ? QString() : QString::number(k + 1)) + QLatin1Char('/'));
            threads << thread;
            engines << engine;
        }
        // Indexes outside 0 to count-1, including -1, return null instead of an engine or portal.
        QVERIFY(!model->engine(expected));
        QVERIFY(!model->engine(-1));
        QVERIFY(!model->portal(expected));

        // finish() works synchronously: right after it returns, with no event loop run, every
        // QPointer must already be null.
        model->finish();
        QCOMPARE(model->engineCount(), 0);
        for (int k = 0; k < expected; ++k) {
            QVERIFY2(threads.at(k).isNull(), "a thread outlived finish()");
            QVERIFY2(engines.at(k).isNull(), "an engine outlived finish()");
        }
        model->finish(); // twice is harmless
        QCOMPARE(model->engineCount(), 0);
    }

    // The favourite found during a search counts down 4, 3, 2, 1, 0 and starts on the first engine.
    void favoriteStartsAfterCountdown()
    {
        ModelFixture f;
        f.prepare([](TalvimarkSettings& s) {
            s.setLastVersion(QCoreApplication::applicationVersion());
            s.setDeviceDebug(true); // the generator is offered
            s.setStartDeviceSearchOnStartup(true);
            s.setFavoriteDevice(QStringLiteral("GeneratorDevice"));
        });
        TalvimarkModel* model = f.build();
        // After the trigger the countdown reads 5, and one value is emitted per tick, from 4 down
        // to 0.
        QSignalSpy countdown(model, &TalvimarkModel::favoriteDeviceTimeout);
        DeredoCore* engine = model->engine(0);
        QTRY_VERIFY_WITH_TIMEOUT(engine->isDeviceStarted(), 15000);
        QCOMPARE(values(countdown), (QList<int>{4, 3, 2, 1, 0}));
        QCOMPARE(engine->getCurrentDevice().name, QStringLiteral("GeneratorDevice"));
        // Once the favourite has started, auto-start is disarmed, so finding it again does not
        // start a second countdown.
        QVERIFY(!model->isAutoStartArmed());
    }

    // A new search during the countdown cancels it (-1) and nothing starts; the favourite found
    // again by that search is ignored because the auto-start has disarmed; re-armed, it counts again.
    void favoriteCancelledAndDisarmed()
    {
        ModelFixture f;
        f.prepareQuietStart();
        f.prepare([](TalvimarkSettings& s) {
            s.setDeviceDebug(true);
            s.setFavoriteDevice(QStringLiteral("GeneratorDevice"));
        });
        TalvimarkModel* model = f.build();
        QSignalSpy countdown(model, &TalvimarkModel::favoriteDeviceTimeout);
        QSignalSpy found(model, &TalvimarkModel::foundDevicesChanged);

        DeviceInfo other = generatorInfo();
        other.name = other.serialNumber = QStringLiteral("SomeoneElse");
        // A device that is not the favourite leaves the countdown at -1 and keeps auto-start
        // armed.
        model->favoriteDeviceTriggerAutoStart(other);
        QCOMPARE(model->favoriteCountdown(), -1); // not the favourite: nothing happens
        QVERIFY(model->isAutoStartArmed());

        model->favoriteDeviceTriggerAutoStart(generatorInfo());
        QCOMPARE(model->favoriteCountdown(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(values(countdown), (QList<int>{4}), 3000);

        // Starting a new search cancels the running countdown, which is reported as an emission of
        // -1.
        model->startDeviceSearch(0);
        QTRY_VERIFY_WITH_TIMEOUT(values(countdown).contains(-1), 5000);
        // The search offers the generator again: found, but no new countdown.
        QTRY_VERIFY_WITH_TIMEOUT(!model->foundDevices().isEmpty(), 5000);
        QTest::qWait(1500); // longer than one tick: a running countdown would show
        QCOMPARE(values(countdown), (QList<int>{4, -1}));
        QCOMPARE(model->favoriteCountdown(), -1);
        QVERIFY(!model->engine(0)->isDeviceStarted());

        // Re-arming lets the next sighting of the favourite start a countdown from 5 again.
        model->armFavoriteAutoStart();
        model->favoriteDeviceTriggerAutoStart(generatorInfo());
        QCOMPARE(model->favoriteCountdown(), 5);
        // A manual cancel emits -1 at once, checked without waiting, and leaves exactly one new
        // value in the spy.
        model->manualCancelFavoriteDeviceAutoStart();
        QCOMPARE(values(countdown), (QList<int>{4, -1, -1}));
        // The spy on foundDevicesChanged only has to record an emission from the search above; the
        // count itself is not checked.
        QVERIFY(found.count() > 0);
    }

    void recommendedSettings_data()
    {
        QTest::addColumn<QString>("lastVersion");
        QTest::addColumn<float>("hpf");
        QTest::addColumn<int>("meditationLowHistory");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<float>("expectedHpf");
        QTest::addColumn<int>("expectedMeditationLowHistory");
        // Recommended values: high-pass 2 Hz, low histories 1000, top histories 100.
        QTest::newRow("same version, nothing asked") << "9.8.7" << 0.5f << 50 << true << false << 0.5f << 50;
        QTest::newRow("update, all at defaults") << "1.0.0" << 2.0f << 1000 << true << false << 2.0f << 1000;
        QTest::newRow("update, two differ, yes") << "1.0.0" << 0.5f << 50 << true << true << 2.0f << 1000;
        QTest::newRow("update, two differ, no") << "1.0.0" << 0.5f << 50 << false << true << 0.5f << 50;
        // An empty last version, as on a first start, is treated like an update, so one differing
        // value is enough to ask.
        QTest::newRow("first start, one differs") << "" << 0.1f << 1000 << true << true << 2.0f << 1000;
    }

    void recommendedSettings()
    {
        QFETCH(QString, lastVersion);
        QFETCH(float, hpf);
        QFETCH(int, meditationLowHistory);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(float, expectedHpf);
        QFETCH(int, expectedMeditationLowHistory);
        ModelFixture f;
        f.prepare([&](TalvimarkSettings& s) {
            s.setStartDeviceSearchOnStartup(false);
            s.setLastVersion(lastVersion);
            s.setHPF(hpf);
            s.setMeditationLowThresholdHistory(meditationLowHistory);
            // The interface language follows an English process language; keep it out of the way.
            s.setLanguage(BaseTalvimarkSettings::en_US);
        });
        QVariantMap before;
        {
            // Takes a snapshot of the file's values before the model exists; the block ends this
            // store first, so it cannot save over the model's changes.
            TalvimarkSettings s(f.settingsFile);
            s.reload();
            before = s.getQVariantMap();
        }
        QStringList questions;
        // The callback must be set before build, since the question is asked while the model is
        // being built. It records title and text joined by '|' and returns the row's answer.
        f.options.ask = [&](const QString& title, const QString& text) {
            questions << title + QLatin1Char('|') + text;
            return answer;
        };
        TalvimarkModel* model = f.build();
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked) {
            // The title and the question text are fixed strings that name the current version
            // 9.8.7.
            QVERIFY(questions.first().startsWith(QStringLiteral("Рекомендованные настройки|")));
            QVERIFY2(
                questions.first().contains(QStringLiteral("Применить настройки, рекомендованные для версии "
                                                          "9.8.7?\n\n")),
                qPrintable(questions.first()));
            if (hpf != 2.0f)
                QVERIFY(questions.first().contains(QStringLiteral("HPF = ")));
            // The top histories are left untouched by this test, so they are not listed among the
            // values that differ.
            QVERIFY(!questions.first().contains(QStringLiteral("TopThresholdHistory")));
        }
        TalvimarkSettings* s = model->settings();
        QCOMPARE(s->getHPF(), expectedHpf);
        QCOMPARE(s->getMeditationLowThresholdHistory(), expectedMeditationLowHistory);
        QCOMPARE(s->getLastVersion(), QStringLiteral("9.8.7"));

        // Reread from the file: what else changed on the way.
        TalvimarkSettings after(f.settingsFile);
        after.reload();
        const QVariantMap now = after.getQVariantMap();
        QStringList changed;
        for (auto it = now.begin(); it != now.end(); ++it)
            if (before.value(it.key()) != it.value())
                changed << it.key();
        // Beyond the recommended values, only the last version and the user's GUID may change
        // along the way.
        QStringList allowed{QStringLiteral("LastVersion"), QStringLiteral("UserGuid")};
        if (asked && answer)
            allowed << QStringLiteral("HPF") << QStringLiteral("MeditationLowThresholdHistory");
        for (const QString& key : changed)
            QVERIFY2(allowed.contains(key), qPrintable(key));
        // LastVersion changes exactly when the stored version differed from 9.8.7, which covers
        // the empty first-start row.
        QCOMPARE(changed.contains(QStringLiteral("LastVersion")), lastVersion != QLatin1String("9.8.7"));
    }

    void thresholdsWrittenBack_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("meditationValid");
        QTest::addColumn<bool>("concentrationValid");
        QTest::newRow("slot 1, both") << 0 << true << true;
        QTest::newRow("slot 3, meditation only") << 2 << true << false;
        QTest::newRow("slot 2, concentration only") << 1 << false << true;
    }

    // Every 100th result that completed a spectrum frame stores the thresholds it carries under
    // the slot's own keys; results without a new frame do not count.
    void thresholdsWrittenBack()
    {
        QFETCH(int, slot);
        QFETCH(bool, meditationValid);
        QFETCH(bool, concentrationValid);
        ModelFixture f;
        f.prepareQuietStart();
        f.prepare([](TalvimarkSettings& s) {
            s.setAllowMultipleDevices(true);
            s.setMultipleDevices(3);
        });
        TalvimarkModel* model = f.build();
        DeredoCore* engine = model->engine(slot);
        TalvimarkSettings* s = model->settings();
        // Settings keys are numbered from 1, so slot 2 stores under keys ending in "3".
        const QString node = QString::number(slot + 1);
        // A key that was never written reads as an invalid QVariant, whose toFloat() is 0, so 0.0f
        // means "not stored".
        auto stored = [&](const char* name) { return s->getValue(QLatin1String(name) + node).toFloat(); };

        DeredoDataResult result;
        result.newSpectrum = true;
        result.meditationPresent = true;
        result.meditation.valid = meditationValid;
        result.meditation.low = 12.5f;
        result.meditation.top = 61.0f;
        result.concentrationPresent = true;
        result.concentration.valid = concentrationValid;
        result.concentration.low = 7.5f;
        result.concentration.top = 44.0f;
        DeredoDataResult noFrame = result;
        noFrame.newSpectrum = false;

        // 99 framed results interleaved with 99 unframed ones make 198 results, none of which may
        // store thresholds yet.
        for (int k = 0; k < 99; ++k) {
            emit engine->newDeredoDataResult(result);
            emit engine->newDeredoDataResult(noFrame);
        }
        QCOMPARE(stored("MeditationLowThreshold"), 0.0f);
        QCOMPARE(stored("ConcentrationTopThreshold"), 0.0f);
        // The 100th framed result triggers the write, and the checks right after the emit show the
        // values are stored before emit returns.
        emit engine->newDeredoDataResult(result);
        // Only the parts marked valid are stored; an invalid part leaves its keys at 0.
        QCOMPARE(stored("MeditationLowThreshold"), meditationValid ? 12.5f : 0.0f);
        QCOMPARE(stored("MeditationTopThreshold"), meditationValid ? 61.0f : 0.0f);
        QCOMPARE(stored("ConcentrationLowThreshold"), concentrationValid ? 7.5f : 0.0f);
        QCOMPARE(stored("ConcentrationTopThreshold"), concentrationValid ? 44.0f : 0.0f);
        // Other slots' keys untouched.
        const QString otherNode = QString::number(slot == 0 ? 2 : 1);
        // The keys of another slot stay at 0.
        QCOMPARE(s->getValue(QStringLiteral("MeditationLowThreshold") + otherNode).toFloat(), 0.0f);

        // Stored in the file, so that the next start seeds the metering with them.
        TalvimarkSettings reread(f.settingsFile);
        reread.reload();
        QCOMPARE(reread.getValue(QStringLiteral("MeditationTopThreshold") + node).toFloat(),
                 meditationValid ? 61.0f : 0.0f);
    }

    // A record started on a running device carries the settings, the system, the version and the
    // user's GUID in its log.
    void recordLogItems()
    {
        ModelFixture f;
        f.prepareQuietStart();
        // Sets distinct meditation channels so their appearance in the log can be checked.
        f.prepare([](TalvimarkSettings& s) { s.setMeditationChannels(QStringLiteral("O1,O2,Pz")); });
        // The demo source gives a running device and recordFolder a known place for the record, so
        // recording starts without a search.
        f.options.demo = true;
        f.options.recordFolder = f.dir.filePath(QStringLiteral("session"));
        TalvimarkModel* model = f.build();
        DeredoCore* engine = model->engine(0);
        QTRY_VERIFY_WITH_TIMEOUT(engine->isRecording(), 15000);
        const QString base = engine->lastRecordFileName();
        QString logText;
        const QStringList keys{QStringLiteral("MeditationChannels"),
                               QStringLiteral("MeditationTopThresholdHistory"),
                               QStringLiteral("MeditationLowThresholdHistory"),
                               QStringLiteral("MeditationSmoothing"),
                               QStringLiteral("ConcentrationChannels"),
                               QStringLiteral("ConcentrationTopThresholdHistory"),
                               QStringLiteral("ConcentrationLowThresholdHistory"),
                               QStringLiteral("ConcentrationSmoothing"),
                               QStringLiteral("OS"),
                               QStringLiteral("Version"),
                               QStringLiteral("GUID")};
        QMap<QString, QString> items;
        // Reads every log file in the record folder and returns true only once all expected keys
        // are present; QTRY repeats it until then or the 10-second timeout.
        auto readLog = [&] {
            items.clear();
            const QDir folder(f.options.recordFolder);
            for (const QString& name : folder.entryList({QStringLiteral("*.log")})) {
                QFile file(folder.filePath(name));
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                for (const QByteArray& line : file.readAll().split('\n')) {
                    // trimmed() removes the '\r' that remains from "\r\n" line endings after
                    // splitting on '\n'. Fields are tab-separated, with the key second and the
                    // value third.
                    const QList<QByteArray> parts = line.trimmed().split('\t');
                    if (parts.size() >= 3)
                        items.insert(QString::fromUtf8(parts.at(1)), QString::fromUtf8(parts.at(2)));
                }
            }
            for (const QString& key : keys)
                if (!items.contains(key))
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(readLog(), 10000);
        QCOMPARE(items.value(QStringLiteral("MeditationChannels")), QStringLiteral("O1,O2,Pz"));
        // This history was not set by the test, so the log shows the value the settings store
        // holds when left alone.
        QCOMPARE(items.value(QStringLiteral("MeditationLowThresholdHistory")), QStringLiteral("1000"));
        QCOMPARE(items.value(QStringLiteral("Version")), QStringLiteral("9.8.7"));
        QCOMPARE(items.value(QStringLiteral("GUID")), model->userManager()->guid());
        QVERIFY(!items.value(QStringLiteral("OS")).isEmpty());
        Q_UNUSED(base);
        // finish() ends the record, after which at least one EDF file must be in the folder.
        model->finish();
        QVERIFY(!QDir(f.options.recordFolder).entryList({QStringLiteral("*.edf")}).isEmpty());
    }

    // A settings file that cannot be parsed is kept aside, untouched, and the model starts on the
    // defaults without saving over the user's file.
    void corruptSettingsKeptAside()
    {
        ModelFixture f;
        QDir().mkpath(QFileInfo(f.settingsFile).absolutePath());
        // The XML breaks off in the middle of an element, so the file cannot be parsed.
        const QByteArray garbage = "<?xml version=\"1.0\"?><Settings><HPF>0.5</HPF><Broken";
        {
            QFile file(f.settingsFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        TalvimarkModel* model = f.build();
        QVERIFY(model->isReady());
        QCOMPARE(model->engineCount(), 1);
        // The model runs on the default 2.0 Hz instead of the 0.5 Hz the broken file holds.
        QCOMPARE(model->settings()->getHPF(), 2.0f);
        // The unreadable file is kept byte for byte under the same name with ".bad" added.
        QFile aside(f.settingsFile + QStringLiteral(".bad"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), garbage);
    }
};

// A core application with an event loop, with no GUI, is needed for the engine threads, timers and
// queued signals.
QTEST_GUILESS_MAIN(TestTalvimarkModel)
#include "tst_talvimarkmodel.moc"
