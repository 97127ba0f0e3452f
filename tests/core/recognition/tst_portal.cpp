/*
 * Builds synthetic multichannel recordings from one seeded generator and writes them as EDF state
 * files, one fresh folder per case. It then drives a Portal set up for a 4-channel 125 Hz device.
 * Training starts with startRecognition and is awaited through a trainingFinished spy, whose
 * arguments are read as the accepted flag, the rates map and the message. Live data then goes in
 * through addFilteredBlock in small blocks. The generator and the folder counter are shared by
 * every test function, so each signal depends on the order in which functions and data rows run.
 */
#include "core/recognition/portal.h"
#include "dsp/recognition/deredoexception.h"
#include "files/edf/edffilewriter.h"
#include "files/edfreader.h"
#include "files/edfwriter.h"
#include "infra/console/globalconsole.h"

#include <QtTest>

#include <cmath>
#include <random>

// The mental-state controller end to end on files written by our EDF writer: the training-set
// checks with their exact messages, training in its own thread on separable and on
// indistinguishable synthetic states, live recognition, numeric failures, cancellation and the
// recording of state files.
class TestPortal : public QObject
{
    Q_OBJECT

private:
    // The device format that configure gives every Portal and the default shape of signal();
    // recordedLengthTrains sets its own instead.
    static constexpr int Channels = 4;
    // At this rate recognise's block of Rate / 20 truncates to 6 samples, 48 ms rather than 50.
    static constexpr int Rate = 125;

    // Every state folder is made below this directory, which is removed together with the test
    // object.
    QTemporaryDir m_dir;
    // One generator with a fixed seed feeds every signal of the run. A file comes out the same
    // only while the earlier draws stay the same, so adding or reordering cases changes the noise
    // of later ones.
    std::mt19937 m_gen{17};

    // Channel-wise microvolts: a sine at hz (amplitude amp, random phase per channel) plus white
    // noise of standard deviation 8; a flat channel when flatChannel >= 0.
    QVector<QVector<float>> signal(double seconds, double hz, double amp, int channels = Channels,
                                   int rate = Rate, int flatChannel = -1)
    {
        // Standard deviation of 8 uV. With amp 0 the channels hold only this noise, which the
        // tests use to make indistinguishable states.
        std::normal_distribution<double> noise(0, 8);
        std::uniform_real_distribution<double> phase(0, 2 * M_PI);
        // Rounded to the nearest sample: 10.5 s at 125 Hz gives 1312.5, which lround makes 1313.
        const int n = int(std::lround(seconds * rate));
        QVector<QVector<float>> out(channels, QVector<float>(n));
        for (int c = 0; c < channels; ++c) {
            // The phase is drawn for every channel, the flat one too, but a flat channel draws no
            // noise, so it advances the generator less than the others.
            const double p = phase(m_gen);
            for (int i = 0; i < n; ++i)
                out[c][i] = c == flatChannel
                                ? 0.0f
                                : float(amp * std::sin(2 * M_PI * hz * i / rate + p) + noise(m_gen));
        }
        return out;
    }

    // QVERIFY returns only from this helper, so after a failed write the calling test goes on,
    // already marked failed.
    static void writeEdf(const QString& path, const QVector<QVector<float>>& data, int rate)
    {
        EDFWriter writer(path, data.size(), rate, {});
        QVERIFY(writer.open());
        QVERIFY(writer.writeData(data));
        QVERIFY(writer.close());
    }

    // An EDF file of 0.5 s records (our writer writes whole seconds), to get 9.5 s exactly.
    static void writeHalfSecondRecords(const QString& path, int channels, int rate, int records)
    {
        // Every channel maps the full 16-bit digital range onto ±3000 uV.
        QVector<EdfSignalHeader> signalHeaders(channels);
        for (int c = 0; c < channels; ++c) {
            EdfSignalHeader& s = signalHeaders[c];
            s.label = QStringLiteral("EEG %1").arg(c + 1);
            s.dimension = QStringLiteral("uV");
            s.physicalMin = -3000;
            s.physicalMax = 3000;
            s.digitalMin = -32768;
            s.digitalMax = 32767;
            // Integer halving: at 125 Hz each record holds 62 samples, so the file carries 124
            // samples per second.
            s.samplesPerRecord = rate / 2;
        }
        EdfFileWriter file;
        QString error;
        // The fourth argument sets the record duration to half a second in EdfTime ticks. On
        // failure the writer's error text is printed with the check.
        QVERIFY2(file.open(path, false, signalHeaders, EdfTime::TicksPerSecond / 2, 256,
                           QDateTime::currentDateTime(), &error),
                 qPrintable(error));
        // One buffer of channels × samplesPerRecord values, written with the same content for
        // every record.
        QVector<double> record(channels * (rate / 2));
        for (int r = 0; r < records; ++r) {
            for (int i = 0; i < record.size(); ++i)
                record[i] = std::sin(i * 0.3) * 50;
            QVERIFY(file.writeRecord(record.constData()));
        }
        QVERIFY(file.close());
    }

    // The static counter makes each call, across all test functions and data rows, return a new
    // empty folder "setN".
    QString freshFolder()
    {
        static int n = 0;
        const QString folder = m_dir.filePath(QStringLiteral("set%1").arg(++n));
        QDir().mkpath(folder);
        return folder;
    }

    // States are numbered 1 to maxStates, as recordState and the validation rows show.
    static void configure(Portal& portal, const QString& folder, int maxStates = 2)
    {
        portal.setFolder(folder);
        portal.setMaxStates(maxStates);
        portal.setDeviceFormat(Channels, Rate);
    }

    // Trains and waits for the outcome; returns the trainingFinished arguments.
    static QList<QVariant> train(Portal& portal)
    {
        // The spy exists before startRecognition so that an outcome emitted during that call is
        // still caught.
        QSignalSpy finished(&portal, &Portal::trainingFinished);
        // An empty list means the training did not start or did not finish within two minutes, so
        // callers check isEmpty first.
        if (!portal.startRecognition())
            return {};
        if (!finished.wait(120000))
            return {};
        // The arguments in order: the accepted flag, a map holding rate_0 and rate_1, and the
        // message text.
        return finished.takeFirst();
    }

    // Feeds a recording in 50 ms blocks; returns the share of decisions that named `state`.
    double recognise(Portal& portal, const QVector<QVector<float>>& data, int state)
    {
        // stateRecognized carries the recognised state number as its first argument.
        QSignalSpy recognised(&portal, &Portal::stateRecognized);
        const int block = Rate / 20;
        // A trailing part shorter than one block is dropped: 15 s at 125 Hz is 1875 samples, and
        // 312 blocks of 6 use 1872 of them.
        for (int from = 0; from + block <= data.first().size(); from += block) {
            QVector<QVector<float>> part(data.size());
            for (int c = 0; c < data.size(); ++c)
                part[c] = data[c].mid(from, block);
            portal.addFilteredBlock(part);
        }
        // When there is no decision at all the result is 0 rather than a division by zero.
        if (recognised.isEmpty())
            return 0;
        int right = 0;
        for (const auto& args : recognised)
            right += args.at(0).toInt() == state;
        return double(right) / recognised.size();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Files as "name:channels:rate:seconds" ("garbage" writes bytes that are no EDF file, a
    // duration of 9.5 writes 0.5 s records).
    void trainingSetValidation_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("messages");
        // Every refused set ends with these two messages, and a set with fewer than two usable
        // states gives only them.
        const QStringList twoStates{"At least 2 states are required for recognition",
                                    "Press on a state circle to start recording"};
        QTest::newRow("two files of 12 s") << QStringList{"1:4:125:12", "2:4:125:12"} << QStringList{};
        // With two states configured only states 1 and 2 are read, so the short file of state 3
        // raises no message.
        QTest::newRow("state 3 of 2 ignored")
            << QStringList{"1:4:125:12", "2:4:125:12", "3:4:125:9.5"} << QStringList{};
        // Files whose names are not plain numbers are skipped; with its 3 channels, "1a" would
        // otherwise fail the channel check.
        QTest::newRow("non-numeric name ignored")
            << QStringList{"1:4:125:12", "2:4:125:12", "calm:4:125:9.5", "1a:3:125:12"} << QStringList{};
        QTest::newRow("9.5 s") << QStringList{"1:4:125:12", "2:4:125:9.5"}
                               << (QStringList{"Duration should be at least 10 seconds: 9.5 s"} + twoStates);
        // A rate one hertz off is accepted and two hertz off is refused, as the next row shows.
        QTest::newRow("126 Hz on a 125 Hz device")
            << QStringList{"1:4:125:12", "2:4:126:12"} << QStringList{};
        QTest::newRow("127 Hz on a 125 Hz device")
            << QStringList{"1:4:125:12", "2:4:127:12"}
            << (QStringList{"Sampling rate should be the same as in current device: 127 Hz"} + twoStates);
        QTest::newRow("single state") << QStringList{"1:4:125:12"} << twoStates;
        QTest::newRow("no files") << QStringList{} << twoStates;
        QTest::newRow("channel count")
            << QStringList{"1:4:125:12", "2:3:125:12"}
            << (QStringList{"Channel amount doesn't match other files: 2.edf (3 channels, "
                            "the device has 4)"} +
                twoStates);
        QTest::newRow("not an EDF file") << QStringList{"1:4:125:12", "2:garbage"}
                                         << (QStringList{"Cannot open file for reading: 2.edf"} + twoStates);
    }
    void trainingSetValidation()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, messages);
        const QString folder = freshFolder();
        for (const QString& entry : files) {
            const QStringList f = entry.split(':');
            const QString path = QDir(folder).filePath(f[0] + ".edf");
            // A garbage entry has no rate or duration fields, so it is handled before f[3] is
            // read.
            if (f[1] == "garbage") {
                QFile g(path);
                QVERIFY(g.open(QIODevice::WriteOnly));
                g.write(QByteArray(300, 'x'));
                continue;
            }
            // 19 half-second records give the 9.5 s that one-second records cannot. The other
            // files carry a 10 Hz sine of 20 uV over noise in their own channel count and rate.
            if (f[3] == "9.5")
                writeHalfSecondRecords(path, f[1].toInt(), f[2].toInt(), 19);
            else
                writeEdf(path, signal(f[3].toDouble(), 10, 20, f[1].toInt(), f[2].toInt()), f[2].toInt());
        }
        Portal portal;
        configure(portal, folder);
        // The set counts as valid exactly when no message is expected.
        QCOMPARE(portal.validateTrainingSet(), messages.isEmpty());
        QCOMPARE(portal.messages(), messages);
        QCOMPARE(portal.status().canBeTrained, messages.isEmpty());
        // "^[12]:" counts only the entries of states 1 and 2, not "1a" and not state 3.
        if (messages.isEmpty())
            QCOMPARE(portal.acceptedFiles().size(), files.filter(QRegularExpression("^[12]:")).size());
    }

    // Alpha-dominant vs beta-dominant recordings: accepted with high rates, then the live signal
    // of a third recording of each state is recognised. Retrained on indistinguishable files,
    // the refusal keeps the model that was accepted before.
    void separableStatesTrainAndRecognise()
    {
        const QString folder = freshFolder();
        // State 1 is alpha-dominant at 10 Hz and state 2 beta-dominant at 22 Hz, both 20 uV over
        // the same noise level.
        writeEdf(QDir(folder).filePath("1.edf"), signal(12, 10, 20), Rate);
        writeEdf(QDir(folder).filePath("2.edf"), signal(12, 22, 20), Rate);
        Portal portal;
        configure(portal, folder);
        // The spies are set up before training so that every emission of the run is recorded.
        QSignalSpy progress(&portal, &Portal::trainingProgress);
        QSignalSpy running(&portal, &Portal::runningChanged);
        QSignalSpy states(&portal, &Portal::recognitionStateChanged);

        const QList<QVariant> outcome = train(portal);
        QVERIFY(!outcome.isEmpty());
        const QVariantMap rates = outcome.at(1).toMap();
        QVERIFY2(outcome.at(0).toBool(), qPrintable(outcome.at(2).toString()));
        // Both rates are printed when either one is too low.
        QVERIFY2(rates.value("rate_0").toDouble() > 0.9 && rates.value("rate_1").toDouble() > 0.9,
                 qPrintable(QString("%1 %2")
                                .arg(rates.value("rate_0").toDouble())
                                .arg(rates.value("rate_1").toDouble())));
        QCOMPARE(portal.recognitionState(), Portal::Recognizing);
        QCOMPARE(Portal::stateName(portal.status().state), QString("Recognizing"));
        // The diagnostic console followed the stages and the outcome with its rates.
        const QString log = GlobalConsole::currentText();
        QVERIFY2(log.contains("Mental state training: "), qPrintable(log.right(400)));
        QVERIFY2(log.contains("Mental state training accepted (rate_0="), qPrintable(log.right(400)));
        // The stage status line is cleared once training has ended.
        QVERIFY(GlobalConsole::getStatus("Mental state training").isEmpty());
        QVERIFY(!states.isEmpty());
        // The first state change of the run is the one into Training.
        QCOMPARE(states.first().at(0).value<Portal::RecognitionState>(), Portal::Training);
        QVERIFY(running.size() >= 1);
        QVERIFY(!portal.isRunning());
        QStringList stages;
        for (const auto& p : progress)
            stages << p.at(0).toString();
        // Each stage must have been reported at least once, and the last report must be 100
        // percent.
        for (const char* stage : {"ICA", "Features", "Training", "Validation"})
            QVERIFY2(stages.contains(stage), stage);
        QCOMPARE(progress.last().at(1).toInt(), 100);

        // Fresh recordings of each state rather than the training files, and at least 80 percent
        // of the decisions must name that state.
        QVERIFY(recognise(portal, signal(15, 10, 20), 1) > 0.8);
        QVERIFY(recognise(portal, signal(15, 22, 20), 2) > 0.8);
        QVERIFY(portal.status().isRecognizing);
        // The last state fed in was state 2.
        QCOMPARE(portal.status().lastState, 2);

        // Kept to show that the refused run leaves the model in place.
        const auto accepted = portal.model();
        // The same spectrum in both: white noise. (Sines of random phase per channel would not do:
        // the ICA components see the phase relations, which differ between the recordings.)
        writeEdf(QDir(folder).filePath("1.edf"), signal(30, 12, 0), Rate);
        // 30 s each with amplitude 0, so the 12 Hz passed here has no effect.
        writeEdf(QDir(folder).filePath("2.edf"), signal(30, 12, 0), Rate);
        const QList<QVariant> refused = train(portal);
        QVERIFY(!refused.isEmpty());
        QVERIFY(!refused.at(0).toBool());
        const QVariantMap low = refused.at(1).toMap();
        QVERIFY2(
            std::min(low.value("rate_0").toDouble(), low.value("rate_1").toDouble()) < 0.7,
            qPrintable(
                QString("%1 %2").arg(low.value("rate_0").toDouble()).arg(low.value("rate_1").toDouble())));
        // The refused training keeps the earlier model, and recognition goes on.
        QCOMPARE(portal.model(), accepted);
        QCOMPARE(portal.recognitionState(), Portal::Recognizing);
        QVERIFY(!portal.status().trainingErrors.isEmpty());
    }

    // Regression: two states recorded for exactly 10 s (what Record makes) were refused however
    // different they were (rates 1 and 0.625), while the same signals at 11 s were accepted.
    void recordedLengthTrains_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("separable");
        // 16 rows: four durations, two rates, separable or not; 8 channels at 125 Hz and 21 at 250
        // Hz.
        for (int seconds : {10, 11, 12, 30})
            for (int rate : {125, 250})
                for (bool separable : {true, false})
                    QTest::newRow(qPrintable(QString("%1 s, %2 Hz, %3")
                                                 .arg(seconds)
                                                 .arg(rate)
                                                 .arg(separable ? "separable" : "overlapping")))
                        << seconds << rate << (rate == 125 ? 8 : 21) << separable;
    }
    void recordedLengthTrains()
    {
        QFETCH(int, seconds);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(bool, separable);
        const QString folder = freshFolder();
        // Separable: alpha-dominant vs beta-dominant. Overlapping: the same generator (white
        // noise) with fresh noise in each file.
        writeEdf(QDir(folder).filePath("1.edf"), signal(seconds, 10, separable ? 20 : 0, channels, rate),
                 rate);
        writeEdf(QDir(folder).filePath("2.edf"), signal(seconds, 22, separable ? 20 : 0, channels, rate),
                 rate);
        Portal portal;
        // configure is not used here because the channel count and the rate come from the row.
        portal.setFolder(folder);
        portal.setMaxStates(2);
        portal.setDeviceFormat(channels, rate);
        const QList<QVariant> outcome = train(portal);
        QVERIFY(!outcome.isEmpty());
        const QVariantMap rates = outcome.at(1).toMap();
        // The weaker of the two rates decides the check.
        const double low = std::min(rates.value("rate_0").toDouble(), rates.value("rate_1").toDouble());
        const QString text = QString("%1 %2 %3")
                                 .arg(rates.value("rate_0").toDouble())
                                 .arg(rates.value("rate_1").toDouble())
                                 .arg(outcome.at(2).toString());
        // One rate for each state.
        QCOMPARE(rates.size(), 2);
        if (separable)
            QVERIFY2(outcome.at(0).toBool() && low > 0.9, qPrintable(text));
        else
            QVERIFY2(!outcome.at(0).toBool() && low < 0.7, qPrintable(text));
    }

    // A flat channel cannot be whitened: the training ends with the fixed text, no model.
    void flatChannelEndsTrainingWithMessage()
    {
        const QString folder = freshFolder();
        // Channel index 2 is zero in both files.
        writeEdf(QDir(folder).filePath("1.edf"), signal(12, 10, 20, Channels, Rate, 2), Rate);
        writeEdf(QDir(folder).filePath("2.edf"), signal(12, 22, 20, Channels, Rate, 2), Rate);
        Portal portal;
        configure(portal, folder);
        const QList<QVariant> outcome = train(portal);
        QVERIFY(!outcome.isEmpty());
        QVERIFY(!outcome.at(0).toBool());
        // The run ends with the exception's fixed text as its message.
        QCOMPARE(outcome.at(2).toString(), QString(DeredoException::SingularPivot));
        QVERIFY(portal.status().trainingErrors.contains(DeredoException::SingularPivot));
        QVERIFY(!portal.model());
        QCOMPARE(portal.recognitionState(), Portal::NotRecognizing);
    }

    // Training runs beside the controller's thread; stopping the device during a long training
    // ends it at once and cleanly.
    void trainingIsCancellable()
    {
        const QString folder = freshFolder();
        // Two minutes per state, so that the training is still running when it is stopped.
        writeEdf(QDir(folder).filePath("1.edf"), signal(120, 10, 20), Rate);
        writeEdf(QDir(folder).filePath("2.edf"), signal(120, 22, 20), Rate);
        Portal portal;
        configure(portal, folder);
        QSignalSpy finished(&portal, &Portal::trainingFinished);
        QVERIFY(portal.startRecognition());
        // The state turns to Training within startRecognition, before any result arrives.
        QCOMPARE(portal.recognitionState(), Portal::Training);
        // The controller's thread keeps serving events while the training runs.
        bool servedDuringTraining = false;
        // Runs on the portal's thread inside the event loop of qWait. It sees isRunning true only
        // if that thread served it while the training was under way.
        QTimer::singleShot(0, &portal, [&] { servedDuringTraining = portal.isRunning(); });
        QTest::qWait(20);
        QVERIFY(servedDuringTraining);
        // Measures how long deviceStopped takes to end the run; the time is printed, not checked.
        QElapsedTimer t;
        t.start();
        // Checked right after this call: the run is over, exactly one failed outcome was emitted,
        // no error was kept, no model exists, and a cancellation does not count as a training
        // error.
        portal.deviceStopped();
        QVERIFY(!portal.isRunning());
        QCOMPARE(portal.recognitionState(), Portal::NotRecognizing);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!finished.first().at(0).toBool());
        QVERIFY(portal.status().trainingErrors.isEmpty());
        QVERIFY(!portal.model());
        QTest::qWait(50); // queued results of the ended run must find nothing to act on
        QCOMPARE(finished.size(), 1);
        qInfo() << "cancelled training ended after" << t.elapsed() << "ms";
    }

    void recordAndEraseStates()
    {
        const QString folder = freshFolder();
        Portal portal;
        // Three states in this case.
        configure(portal, folder, 3);
        // 0 and 4 lie outside 1 to 3 and are refused.
        QVERIFY(!portal.recordState(0));
        QVERIFY(!portal.recordState(4));
        QSignalSpy recorded(&portal, &Portal::recordingFinished);
        QVERIFY(portal.recordState(2));
        QCOMPARE(portal.recognitionState(), Portal::Recording);
        // 10.5 s gives 1313 samples, and 52 blocks of 25 feed 1300 of them, 10.4 s.
        const QVector<QVector<float>> live = signal(10.5, 10, 20);
        for (int from = 0; from + 25 <= live.first().size(); from += 25) {
            QVector<QVector<float>> part(Channels);
            for (int c = 0; c < Channels; ++c)
                part[c] = live[c].mid(from, 25);
            portal.addFilteredBlock(part);
        }
        // The recording ends at 10 s and is reported once, even though 0.4 s more was fed.
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded.first().at(0).toInt(), 2);
        QVERIFY(recorded.first().at(1).toBool());
        QCOMPARE(portal.recognitionState(), Portal::NotRecognizing);

        EDFReader reader(portal.stateFilePath(2));
        QVERIFY(reader.open());
        QCOMPARE(reader.getSeconds(), 10.0);
        QCOMPARE(reader.channelAmount(), Channels);
        // Channel 1, its first 100 samples, compared with the signal that was fed.
        const QVector<float> back = reader.getChannelDataFloat(1, 0, 100);
        for (int i = 0; i < 100; ++i)
            QVERIFY(std::abs(back[i] - live[1][i]) <= 1.0f); // 1 uV steps in EDF
        // One entry per state, index 0 for state 1: only state 2 is recorded.
        QCOMPARE(portal.status().recordedStates, (QVector<bool>{false, true, false}));

        QByteArray bytes;
        QString error;
        QVERIFY(portal.readStateFile(2, &bytes, &error));
        // An EDF header starts with the version field "0" padded with spaces to 8 bytes.
        QCOMPARE(bytes.left(8), QByteArray("0       "));
        // State 1 was never recorded, so it has no file.
        QVERIFY(!portal.readStateFile(1, &bytes, &error));
        QCOMPARE(error, QString("Unable to open file 1.edf"));

        QVERIFY(portal.eraseState(2));
        QVERIFY(!QFileInfo::exists(portal.stateFilePath(2)));

        // A recording cut short by the device leaves no state file behind.
        QVERIFY(portal.recordState(1));
        // One second of what would be a ten-second recording.
        portal.addFilteredBlock(signal(1, 10, 20));
        portal.deviceStopped();
        // The partial recording was discarded.
        QVERIFY(!QFileInfo::exists(portal.stateFilePath(1)));
        QCOMPARE(portal.recognitionState(), Portal::NotRecognizing);
    }
};

// A QCoreApplication without GUI, whose event loop serves the spies' waits and the training's
// queued signals.
QTEST_GUILESS_MAIN(TestPortal)
#include "tst_portal.moc"
