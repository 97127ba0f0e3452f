// The mental-state commands end to end: two states recorded from the generator at different
// sine frequencies, the status, training and recognition, the state files downloaded over HTTP
// (curl) and in Base64 over WebSocket (python3-websockets), and erasing. The downloaded files are
// read by MNE, an independent EDF reader, to show that each holds its own state's signal.

#include "controlfixture.h"

#include <QtTest>

#include "files/edfwriter.h"

#include <cmath>
#include <random>

namespace {

// Serializes compactly so the same text serves as a command for ask and, in QVERIFY2, as a
// one-line failure message.
QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The "<missing>" marker is not empty, so an absent file never compares equal to an empty download
// or decoded body.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The frequency of channel 0 of an EDF file as MNE reads it, from its rising zero crossings
// over the first 4 s; -1 when MNE cannot read it.
double mneFrequency(const QByteArray& edf, QString* failure)
{
    // The script takes a path, so the bytes go to a temporary file that is removed with the
    // directory when the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.edf"));
    QFile file(path);
    // A failed or short write returns -1 with failure left empty, so the assertion message then
    // shows only the -1.
    if (!file.open(QIODevice::WriteOnly) || file.write(edf) != edf.size())
        return -1;
    file.close();
    QProcess p;
    // The last argument is the one readWithMne in the record tests passes as maxSamples, so the 4
    // s check below holds only for rates up to 250 Hz; at 125 Hz the window is 500 of the 1000
    // samples.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TALVIMARK_FILES_TESTS "/mne_read.py"), path, QStringLiteral("1000")});
    // A script still running after 120 s also gives -1 with failure left empty.
    if (!p.waitForFinished(120000))
        return -1;
    // Output that is not a JSON object gives an empty object, so rate is 0 and the branch below
    // reports the tail of stderr.
    const QJsonObject mne = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const double rate = mne.value(QStringLiteral("rate")).toDouble();
    const QJsonArray channel = mne.value(QStringLiteral("data")).toArray().at(0).toArray();
    if (rate <= 0 || channel.size() < 4 * rate) {
        *failure = QString::fromUtf8(p.readAllStandardError().right(400));
        return -1;
    }
    // Counts negative-to-nonnegative steps over exactly 4 s and divides by 4; a 10 Hz channel at
    // 125 Hz gives 40 crossings and 10.0, and each crossing missed or gained moves the result by
    // 0.25 Hz.
    const int n = int(4 * rate);
    int rising = 0;
    for (int i = 1; i < n; ++i)
        rising += channel.at(i - 1).toDouble() < 0 && channel.at(i).toDouble() >= 0;
    return rising / 4.0;
}

} // namespace

// QtTest runs these slots in declaration order, and later slots rely on earlier ones: both state
// files come from recordTwoStates, and eraseState runs after recognition has overwritten them.
class TestMentalStateCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void indexRefused_data();
    void indexRefused();
    void statusBeforeRecording();
    void recordTwoStates();
    void stateFileOverHttp_data();
    void stateFileOverHttp();
    void stateFileOverWebSocket();
    void startAndStopRecognition();
    void eraseState();

private:
    // Every command goes through the fixture as JSON text, and the answer comes back as an object.
    QJsonObject ask(const QJsonObject& message) { return m_model->ask(json(message)); }
    QJsonObject status() { return ask({{"command", "MentalStateStatus"}}); }
    bool recordState(int index);
    void writeNoisyState(const QString& path, double hz);

    // The fixture is owned here; the server and portal pointers are taken from it in initTestCase
    // and used only while it lives.
    std::unique_ptr<ControlModelFixture> m_model;
    HTWSServer* m_server = nullptr;
    Portal* m_portal = nullptr;
};

void TestMentalStateCommands::initTestCase()
{
    // One engine, as in the record tests, where the argument is the engine count; its generator is
    // engine 0 and its portal is portal 0.
    m_model = std::make_unique<ControlModelFixture>(1);
    m_server = m_model->startServer();
    QVERIFY(m_server);
    QVERIFY(m_model->startGenerator(0));
    m_portal = m_model->portal(0);
}

// Three commands times six indexes gives 18 rows; 0 and 3 sit just outside the range 1 to 2, the
// rest are negative, empty, words or fractions.
void TestMentalStateCommands::indexRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("index");
    for (const char* command : {"RecordMentalState", "EraseMentalState", "GetMentalStateFile"})
        for (const char* index : {"0", "3", "-1", "", "one", "1.5"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(command, index)))
                << QString::fromLatin1(command) << QString::fromLatin1(index);
}

void TestMentalStateCommands::indexRefused()
{
    QFETCH(QString, command);
    QFETCH(QString, index);
    // The index is sent as a string, as the other commands here send it.
    const QJsonObject answer = ask({{"command", command}, {"index", index}});
    QCOMPARE(answer.value(QStringLiteral("result")).toBool(), false);
    QCOMPARE(answer.value(QStringLiteral("error")).toString(),
             QStringLiteral("Provide 'index' of state between 1 and 2"));
    QCoreApplication::processEvents(); // a queued recording would start here
    QCOMPARE(m_portal->recognitionState(), Portal::NotRecognizing);
}

// Runs before recordTwoStates, so no state is recorded yet, lastState is 0 and training is refused
// for want of two states.
void TestMentalStateCommands::statusBeforeRecording()
{
    const QJsonObject s = status();
    QVERIFY2(s.value(QStringLiteral("result")).toBool(), qPrintable(json(s)));
    QCOMPARE(s.value(QStringLiteral("recognitionState")).toString(), QStringLiteral("NotRecognizing"));
    QCOMPARE(s.value(QStringLiteral("isRecognizing")), QJsonValue(false));
    QCOMPARE(s.value(QStringLiteral("canBeTrained")), QJsonValue(false));
    QCOMPARE(s.value(QStringLiteral("maxStates")).toInt(), 2);
    QCOMPARE(s.value(QStringLiteral("recordedStates")).toArray(), (QJsonArray{false, false}));
    QCOMPARE(s.value(QStringLiteral("lastState")).toInt(), 0);
    QVERIFY(s.value(QStringLiteral("trainingError"))
                .toArray()
                .contains(QStringLiteral("At least 2 states are required for recognition")));
}

// Returns false at the first step that fails; true only when the finished signal names the same
// index and reports success.
bool TestMentalStateCommands::recordState(int index)
{
    // The spy exists before the command is sent, so a recording that ends quickly is not missed.
    QSignalSpy finished(m_portal, &Portal::recordingFinished);
    const QJsonObject answer = ask({{"command", "RecordMentalState"}, {"index", QString::number(index)}});
    if (!answer.value(QStringLiteral("result")).toBool())
        return false;
    // The recording starts queued, after the answer.
    if (!QTest::qWaitFor([&] { return m_portal->recognitionState() == Portal::Recording; }, 5000))
        return false;
    // The status command must agree with the portal while the recording runs.
    if (status().value(QStringLiteral("recognitionState")).toString() != QLatin1String("Recording"))
        return false;
    if (!finished.wait(60000))
        return false;
    // The first emission carries the index as argument 0 and the success flag as argument 1.
    return finished.first().at(0).toInt() == index && finished.first().at(1).toBool();
}

// 12 s of the generator's four sines (hz, hz + 1, ...) with white noise, random phases.
void TestMentalStateCommands::writeNoisyState(const QString& path, double hz)
{
    // Seeding with the frequency makes each file's noise and phases repeat from run to run, and
    // differ between the 10 Hz and 20 Hz states.
    std::mt19937 gen{unsigned(hz)};
    // Noise with standard deviation 8 against a sine of amplitude 50.
    std::normal_distribution<double> noise(0, 8);
    std::uniform_real_distribution<double> phase(0, 2 * M_PI);
    // 125 Hz is the rate the record tests read back from the generator's EDF.
    const int rate = 125;
    // Four channels of 12 s, 1500 samples each.
    QVector<QVector<float>> data(4, QVector<float>(12 * rate));
    for (int c = 0; c < 4; ++c) {
        const double p = phase(gen);
        for (int i = 0; i < data[c].size(); ++i)
            data[c][i] = float(50 * std::sin(2 * M_PI * (hz + c) * i / rate + p) + noise(gen));
    }
    EDFWriter writer(path, 4, rate, {});
    // A failed QVERIFY returns from this helper only; the test is marked failed but the caller
    // goes on.
    QVERIFY(writer.open());
    QVERIFY(writer.writeData(data));
    QVERIFY(writer.close());
}

void TestMentalStateCommands::recordTwoStates()
{
    QVERIFY(recordState(1)); // the generator's 10 Hz (and 11, 12, 13 Hz on the other channels)
    // Moving the generator to 20 Hz gives state 2 a signal different from state 1.
    QVERIFY(ask({{"command", "SetSettings"},
                 {"type", "virtualdevices"},
                 {"key", "GeneratorBaseFrequency"},
                 {"value", "20"}})
                .value(QStringLiteral("result"))
                .toBool());
    QTest::qWait(3000); // the filters settle on the new signal
    QVERIFY(recordState(2));
    const QJsonObject s = status();
    // Both states recorded makes training possible, and the training error disappears from the
    // status.
    QCOMPARE(s.value(QStringLiteral("recordedStates")).toArray(), (QJsonArray{true, true}));
    QCOMPARE(s.value(QStringLiteral("canBeTrained")), QJsonValue(true));
    QVERIFY2(!s.contains(QStringLiteral("trainingError")), qPrintable(json(s)));
}

void TestMentalStateCommands::stateFileOverHttp_data()
{
    // The expected frequency is that of channel 0 in each state: the generator's base frequency
    // when it was recorded.
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("frequency");
    QTest::newRow("state 1") << 1 << 10.0;
    QTest::newRow("state 2") << 2 << 20.0;
}

// A download: the file's own bytes as an attachment, which MNE reads as its state's signal.
void TestMentalStateCommands::stateFileOverHttp()
{
    QFETCH(int, index);
    QFETCH(double, frequency);
    const auto answer =
        ClientRun::curl(m_server->portHTTP(), QStringLiteral("/GetMentalStateFile?index=%1").arg(index));
    // The plain request must answer 200 with the file as an attachment named after its index.
    QCOMPARE(answer.status, 200);
    QVERIFY2(
        answer.headers.contains(
            QStringLiteral("Content-Disposition: attachment; filename=\"%1.edf\"").arg(index).toLatin1()),
        answer.headers.constData());
    const QByteArray onDisk = readAll(m_portal->stateFilePath(index));
    // Sizes first, so a length mismatch reports two numbers rather than failing a byte comparison
    // with no detail.
    QCOMPARE(answer.body.size(), onDisk.size());
    QVERIFY(answer.body == onDisk);
    QString failure;
    const double seen = mneFrequency(answer.body, &failure);
    // Allows half a hertz, two crossings over the 4 s window.
    QVERIFY2(std::abs(seen - frequency) <= 0.5,
             qPrintable(QStringLiteral("%1 Hz %2").arg(seen).arg(failure)));

    // Asked for Base64, HTTP answers JSON like WebSocket.
    const auto encoded = ClientRun::curl(m_server->portHTTP(),
                                         QStringLiteral("/getmentalstatefile?index=%1&Base64=1").arg(index));
    // The lower-case path is also accepted, and the Base64 answer names the file with an added
    // .b64.
    const QJsonObject json = encoded.json();
    QCOMPARE(json.value(QStringLiteral("filename")).toString(), QStringLiteral("%1.edf.b64").arg(index));
    QVERIFY(QByteArray::fromBase64(json.value(QStringLiteral("file")).toString().toLatin1()) == onDisk);
}

void TestMentalStateCommands::stateFileOverWebSocket()
{
    // Both messages go over one connection: the JSON form asks for state 2, the query form for
    // state 3, outside the range.
    const QList<QJsonObject> answers = ClientRun::webSocket(
        m_server->portWebSocket(), {QStringLiteral("{\"command\":\"GetMentalStateFile\",\"index\":\"2\"}"),
                                    QStringLiteral("GetMentalStateFile?index=3")});
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers[0].value(QStringLiteral("result")), QJsonValue(true));
    // The Base64 answer does not carry an "asfile" key.
    QVERIFY(!answers[0].contains(QStringLiteral("asfile")));
    QCOMPARE(answers[0].value(QStringLiteral("filename")).toString(), QStringLiteral("2.edf.b64"));
    QVERIFY(QByteArray::fromBase64(answers[0].value(QStringLiteral("file")).toString().toLatin1()) ==
            readAll(m_portal->stateFilePath(2)));
    QCOMPARE(answers[1].value(QStringLiteral("error")).toString(),
             QStringLiteral("Provide 'index' of state between 1 and 2"));
}

// Starting trains on the recorded states; the answer leaves at once and the status follows the
// training to its outcome.
void TestMentalStateCommands::startAndStopRecognition()
{
    // The generator's recordings: whatever the validation decides, the status reports it.
    QSignalSpy finished(m_portal, &Portal::trainingFinished);
    // The answer comes before training ends, so the outcome is read from the trainingFinished
    // signal, up to 180 s later.
    QVERIFY(ask({{"command", "StartMentalStateRecognition"}}).value(QStringLiteral("result")).toBool());
    QVERIFY(finished.wait(180000));
    QJsonObject s = status();
    // Validation rates for both states appear whether the training succeeded or not.
    const QJsonObject rates = s.value(QStringLiteral("validationRates")).toObject();
    QVERIFY2(rates.contains(QStringLiteral("rate_0")) && rates.contains(QStringLiteral("rate_1")),
             qPrintable(json(s)));
    // Argument 0 of trainingFinished is the outcome; each outcome has its own recognition state
    // and training error.
    if (finished.first().at(0).toBool()) {
        QCOMPARE(s.value(QStringLiteral("recognitionState")).toString(), QStringLiteral("Recognizing"));
        QVERIFY(!s.contains(QStringLiteral("trainingError")));
    } else {
        QCOMPARE(s.value(QStringLiteral("recognitionState")).toString(), QStringLiteral("NotRecognizing"));
        QVERIFY2(!s.value(QStringLiteral("trainingError")).toArray().isEmpty(), qPrintable(json(s)));
    }
    // Stopping is checked with QTRY because the state may change after the answer.
    QVERIFY(ask({{"command", "StopMentalStateRecognition"}}).value(QStringLiteral("result")).toBool());
    QTRY_COMPARE(status().value(QStringLiteral("recognitionState")).toString(),
                 QStringLiteral("NotRecognizing"));

    // Noisy recordings of the two sines, as a headset would give them, train for certain.
    writeNoisyState(m_portal->stateFilePath(1), 10.0);
    writeNoisyState(m_portal->stateFilePath(2), 20.0);
    // Cleared so that first() below is the second training's emission.
    finished.clear();
    QVERIFY(ask({{"command", "StartMentalStateRecognition"}}).value(QStringLiteral("result")).toBool());
    // Seeing the state leave NotRecognizing shows the start took effect before waiting for
    // training to finish.
    QVERIFY(QTest::qWaitFor([this] { return m_portal->recognitionState() != Portal::NotRecognizing; }, 5000));
    QVERIFY(finished.wait(180000));
    s = status();
    QVERIFY2(finished.first().at(0).toBool(), qPrintable(json(s)));
    QCOMPARE(s.value(QStringLiteral("recognitionState")).toString(), QStringLiteral("Recognizing"));
    QCOMPARE(s.value(QStringLiteral("isRecognizing")), QJsonValue(true));
    QVERIFY(!s.contains(QStringLiteral("trainingError")));
    // The generator still plays the 20 Hz of state 2.
    QTRY_COMPARE_WITH_TIMEOUT(status().value(QStringLiteral("lastState")).toInt(), 2, 20000);

    // The second stop must leave both the state name and the isRecognizing flag showing no
    // recognition.
    QVERIFY(ask({{"command", "StopMentalStateRecognition"}}).value(QStringLiteral("result")).toBool());
    QTRY_COMPARE(status().value(QStringLiteral("recognitionState")).toString(),
                 QStringLiteral("NotRecognizing"));
    QCOMPARE(status().value(QStringLiteral("isRecognizing")), QJsonValue(false));
}

// Runs after recognition, so both state files exist and state 2 is left intact while state 1 goes.
void TestMentalStateCommands::eraseState()
{
    const QString path = m_portal->stateFilePath(1);
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(ask({{"command", "EraseMentalState"}, {"index", "1"}}).value(QStringLiteral("result")).toBool());
    // QTRY because the file may be removed after the answer.
    QTRY_VERIFY(!QFileInfo::exists(path));
    QVERIFY(QFileInfo::exists(m_portal->stateFilePath(2)));
    const QJsonObject s = status();
    QCOMPARE(s.value(QStringLiteral("recordedStates")).toArray(), (QJsonArray{false, true}));
    // One remaining state is not enough to train.
    QCOMPARE(s.value(QStringLiteral("canBeTrained")), QJsonValue(false));
    const QJsonObject missing = ask({{"command", "GetMentalStateFile"}, {"index", "1"}});
    QCOMPARE(missing.value(QStringLiteral("result")).toBool(), false);
    // Asking for the erased state fails with an error naming its file.
    QCOMPARE(missing.value(QStringLiteral("error")).toString(), QStringLiteral("Unable to open file 1.edf"));
}

// Runs with a QCoreApplication; these tests need no GUI.
QTEST_GUILESS_MAIN(TestMentalStateCommands)
#include "tst_mentalstatecommands.moc"
