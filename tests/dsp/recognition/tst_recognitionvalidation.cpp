#include "dsp/recognition/classificationsm.h"
#include "dsp/recognition/deredoexception.h"
#include "dsp/recognition/liverecognizer.h"
#include "dsp/recognition/portalpreprocessor.h"
#include "dsp/recognition/solvermodel.h"
#include "dsp/recognition/windowbuffer.h"

#include <QtTest>

#include <cmath>
#include <random>

// Training and honest validation on synthetic states, without files: windows of 2 s every
// 0.5 s are turned into features, trained, validated fold by fold and the model then recognises
// fresh signals live.
class TestRecognitionValidation : public QObject
{
    Q_OBJECT

private:
    static constexpr int Rate = 125;
    static constexpr int Channels = 4;

    // Channel-wise microvolts: a sine of amplitude `amp` at `hz` (random phase per channel)
    // plus white noise of standard deviation 5.
    static QVector<QVector<float>> signal(double seconds, double hz, double amp, std::mt19937& gen,
                                          int rate = Rate, int channels = Channels)
    {
        std::normal_distribution<double> noise(0, 5);
        std::uniform_real_distribution<double> phase(0, 2 * M_PI);
        const int n = int(std::lround(seconds * rate));
        QVector<QVector<float>> out(channels, QVector<float>(n));
        for (int c = 0; c < channels; ++c) {
            const double p = phase(gen);
            for (int i = 0; i < n; ++i)
                out[c][i] = float(amp * std::sin(2 * M_PI * hz * i / rate + p) + noise(gen));
        }
        return out;
    }

    struct Run
    {
        SolverModel solver;
        ClassificationSM tally;
        Eigen::MatrixXd unmixing;
        bool solved = false;
    };

    // Feeds each state's recording (one after another, as the training source replays them)
    // through the windows, trains, then validates the same windows against their folds.
    static void train(Run& run, const QVector<QVector<QVector<float>>>& recordings,
                      const QVector<int>& states, PortalPreprocessor::PortalMode mode, int rate = Rate)
    {
        const int channels = recordings.first().size();
        PortalPreprocessor pre(1.0f, 45.0f, mode);
        QVERIFY(pre.configure(channels, 2 * rate, rate));
        WindowBuffer windows;
        windows.configure(channels, 2 * rate, rate / 2);
        run.solver.setStates(states);
        QVector<float> f;
        auto pass = [&](const std::function<void(int state, qint64 start)>& use) {
            windows.reset(true);
            for (int s = 0; s < recordings.size(); ++s) {
                windows.reset(false); // a window never spans two states
                windows.append(recordings[s], [&](const Eigen::MatrixXd& w, qint64 start) {
                    QVERIFY(pre.features(w, f));
                    use(states[s], start);
                });
            }
        };
        pass([&](int state, qint64 start) { run.solver.addVector(f, state, start, start + 2 * rate); });
        run.solved = run.solver.solve(StateClassifier::Mode(mode), channels, 10, nullptr);
        run.tally.reset(states.size());
        pass([&](int state, qint64 start) {
            run.tally.add(run.solver.stateIndex(state), run.solver.classifyHeldOut(f, state, start));
        });
    }

private slots:
    void separableStatesAreAccepted_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("CanyonKnn") << int(PortalPreprocessor::CanyonKnn);
        QTest::newRow("CanyonKnnIndepChan") << int(PortalPreprocessor::CanyonKnnIndepChan);
    }
    void separableStatesAreAccepted()
    {
        QFETCH(int, mode);
        std::mt19937 gen(11);
        // 12 s recordings, as a user would make them: alpha-dominant vs beta-dominant.
        const QVector<QVector<QVector<float>>> rec{signal(12, 10, 10, gen), signal(12, 22, 10, gen)};
        Run run;
        train(run, rec, {1, 2}, PortalPreprocessor::PortalMode(mode));
        QVERIFY(run.solved);
        QVERIFY2(run.tally.rate(0) > 0.9 && run.tally.rate(1) > 0.9,
                 qPrintable(QString("%1 %2").arg(run.tally.rate(0)).arg(run.tally.rate(1))));
        QVERIFY(run.tally.accepted(0.7));
        QCOMPARE(run.tally.rates().value("rate_1").toDouble(), run.tally.rate(1));

        // Live: fresh recordings of each state, delivered in 50 ms blocks.
        auto model = std::make_shared<RecognitionModel>();
        model->states = {1, 2};
        model->channels = Channels;
        model->rate = Rate;
        model->windowSamples = 2 * Rate;
        model->stepSamples = Rate / 2;
        model->mode = PortalPreprocessor::PortalMode(mode);
        model->classifier = run.solver.model();
        LiveRecognizer live;
        QVERIFY(live.setModel(model, 0.5));
        for (int state = 1; state <= 2; ++state) {
            live.reset();
            const QVector<QVector<float>> fresh = signal(20, state == 1 ? 10 : 22, 10, gen);
            int decisions = 0, right = 0;
            for (int from = 0; from + 6 <= fresh.first().size(); from += 6) {
                QVector<QVector<float>> block(Channels);
                for (int c = 0; c < Channels; ++c)
                    block[c] = fresh[c].mid(from, 6);
                if (live.addBlock(block) > 0) {
                    ++decisions;
                    right += live.lastState() == state;
                }
            }
            QVERIFY(decisions >= 30);
            QVERIFY2(right >= decisions * 9 / 10, qPrintable(QString("%1 of %2").arg(right).arg(decisions)));
        }
    }

    // Regression: with recordings of exactly 10 s (what Record makes) the validation refused
    // every pair of states, however different, while 11 s passed.
    void recordingLengthDoesNotDecide_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("separable");
        for (double seconds : {10.0, 10.5, 12.0, 30.0})
            for (int rate : {125, 250})
                for (bool separable : {true, false})
                    QTest::newRow(qPrintable(QString("%1 s, %2 Hz, %3")
                                                 .arg(seconds)
                                                 .arg(rate)
                                                 .arg(separable ? "separable" : "overlapping")))
                        << seconds << rate << (rate == 125 ? 8 : 21) << separable;
    }
    void recordingLengthDoesNotDecide()
    {
        QFETCH(double, seconds);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(bool, separable);
        std::mt19937 gen(17);
        // Separable: alpha-dominant vs beta-dominant. Overlapping: one generator, fresh noise.
        const QVector<QVector<QVector<float>>> rec{
            signal(seconds, separable ? 10 : 12, separable ? 10 : 3, gen, rate, channels),
            signal(seconds, separable ? 22 : 12, separable ? 10 : 3, gen, rate, channels)};
        Run run;
        train(run, rec, {1, 2}, PortalPreprocessor::CanyonKnn, rate);
        QVERIFY(run.solved);
        const QString rates = QString("%1 %2").arg(run.tally.rate(0)).arg(run.tally.rate(1));
        if (separable)
            QVERIFY2(run.tally.rate(0) > 0.9 && run.tally.rate(1) > 0.9 && run.tally.accepted(0.7),
                     qPrintable(rates));
        else
            QVERIFY2(!run.tally.accepted(0.7) && std::min(run.tally.rate(0), run.tally.rate(1)) < 0.7,
                     qPrintable(rates));
    }

    // Regression: validating on the very windows the model was trained with (and on windows
    // sharing 75 % of their samples with them) passed two recordings of the same noise.
    void indistinguishableStatesAreRefused()
    {
        std::mt19937 gen(5);
        const QVector<QVector<QVector<float>>> rec{signal(30, 12, 3, gen), signal(30, 12, 3, gen)};
        Run run;
        train(run, rec, {1, 2}, PortalPreprocessor::CanyonKnn);
        QVERIFY(run.solved);
        QVERIFY2(!run.tally.accepted(0.7) && std::min(run.tally.rate(0), run.tally.rate(1)) < 0.7,
                 qPrintable(QString("%1 %2").arg(run.tally.rate(0)).arg(run.tally.rate(1))));
    }

    // A flat channel makes the channel-wise discriminant singular; a NaN sample poisons the
    // features: both end in the fixed messages, never a crash or a model.
    void degenerateRecordingsFail_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("NaN sample") << 0 << DeredoException::DecomposeFailed;
        QTest::newRow("flat channel, channel-wise") << 1 << DeredoException::EigenVectorsFailed;
    }
    void degenerateRecordingsFail()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        std::mt19937 gen(2);
        QVector<QVector<QVector<float>>> rec{signal(12, 10, 10, gen), signal(12, 22, 10, gen)};
        if (kind == 0)
            rec[1][2][300] = std::numeric_limits<float>::quiet_NaN();
        if (kind == 1)
            for (auto& r : rec)
                r[3].fill(0.0f);
        Run run;
        QString error;
        try {
            train(run, rec, {1, 2},
                  kind == 1 ? PortalPreprocessor::CanyonKnnIndepChan : PortalPreprocessor::CanyonKnn);
        } catch (const DeredoException& e) {
            error = e.message();
        }
        QCOMPARE(error, message);
        QVERIFY(!run.solver.model());
    }

    // A fold model sees only part of the vectors: its neighbours keep their share of them and
    // never outnumber its smallest state, else every training vector votes and the first state
    // wins each tie.
    void foldNeighboursFitTheFold_data()
    {
        QTest::addColumn<QVector<int>>("perState");
        QTest::addColumn<int>("allVectors");
        QTest::addColumn<int>("expected");
        QTest::newRow("10 s, middle fold: 5 + 5 of 34") << QVector<int>{5, 5} << 34 << 3;
        QTest::newRow("share above the smallest state") << QVector<int>{2, 30} << 40 << 2;
        QTest::newRow("whole set keeps 10") << QVector<int>{50, 50} << 100 << 10;
        QTest::newRow("rounds half up") << QVector<int>{9, 9} << 40 << 5;
        QTest::newRow("a state without vectors") << QVector<int>{0, 8} << 30 << 1;
    }
    void foldNeighboursFitTheFold()
    {
        QFETCH(QVector<int>, perState);
        QFETCH(int, allVectors);
        QFETCH(int, expected);
        QVector<int> labels;
        for (int s = 0; s < perState.size(); ++s)
            labels += QVector<int>(perState[s], s);
        QCOMPARE(SolverModel::foldNeighbours(10, labels, perState.size(), allVectors), expected);
    }

    void windowBufferCutsOverlappingWindows()
    {
        WindowBuffer w;
        w.configure(1, 4, 2);
        QVector<QVector<float>> block{{0, 1, 2, 3, 4, 5, 6, 7, 8}};
        QVector<qint64> starts;
        QVector<double> firsts;
        QVERIFY(w.append(block, [&](const Eigen::MatrixXd& m, qint64 s) {
            starts.append(s);
            firsts.append(m(0, 0));
            QCOMPARE(m(0, 3), m(0, 0) + 3);
        }));
        QCOMPARE(starts, (QVector<qint64>{0, 2, 4}));
        QCOMPARE(firsts, (QVector<double>{0, 2, 4}));
        QVERIFY(!w.append(QVector<QVector<float>>{{1}, {2}}, [](const Eigen::MatrixXd&, qint64) {}));
    }
};

QTEST_GUILESS_MAIN(TestRecognitionValidation)
#include "tst_recognitionvalidation.moc"
