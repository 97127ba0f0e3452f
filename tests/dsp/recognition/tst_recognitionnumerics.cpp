/*
 * Tests the recognition routines with QtTest. Several tests come as a pair: a `_data` slot
 * supplies rows, and the matching slot fetches them, often as an integer `kind` that picks one way
 * to spoil otherwise valid input. Failures are checked through `failureOf`, which turns a thrown
 * `DeredoException` into its message so a row can compare it with one of the exception's message
 * constants. Reference answers are worked out inside each test, either in closed form or by plain
 * loops over the same data. Gaussian data come from `std::mt19937` with fixed seeds, while
 * `Eigen::MatrixXd::Random` serves where only genericity of the data matters.
 */
#include "dsp/recognition/deredoexception.h"
#include "dsp/recognition/fastica.h"
#include "dsp/recognition/fisherdiscriminant.h"
#include "dsp/recognition/knnvoter.h"
#include "dsp/recognition/pca.h"
#include "dsp/recognition/spectrumfeatures.h"
#include "dsp/recognition/stateclassifier.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

// The numeric routines of the mental-state recognition, each against a result known without
// them: analytic eigenvalues, known sources, a hand-made neighbour set, a hand-solved
// discriminant, and the failures of singular or non-finite data.
class TestRecognitionNumerics : public QObject
{
    Q_OBJECT

private:
    // Runs `f` and returns the `DeredoException` message, or an empty string if nothing was
    // thrown, so a test expecting an exception fails on a normal return. Exceptions of any other
    // type are not caught here.
    static QString failureOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const DeredoException& e) {
            return e.message();
        }
        return QString();
    }

    // Pearson correlation: both vectors are centred, then their dot product is divided by the
    // product of the norms. A constant input has zero norm after centring and gives NaN.
    static double correlation(const Eigen::VectorXd& a, const Eigen::VectorXd& b)
    {
        const Eigen::VectorXd x = a.array() - a.mean();
        const Eigen::VectorXd y = b.array() - b.mean();
        return x.dot(y) / (x.norm() * y.norm());
    }

private slots:
    // Four points (+-a along u, +-b along v) for orthonormal u, v have the covariance
    // (2a^2/3) u u^T + (2b^2/3) v v^T exactly (n - 1 = 3); embedded in 2 or 6 dimensions so that
    // both the covariance and the Gram path are taken.
    void pcaEigenvaluesOfKnownMatrix_data()
    {
        QTest::addColumn<int>("dims");
        // With 2 dimensions there are 4 points for 2 features; with 6 dimensions there are 4
        // points for 6 features, which is the case the row name calls the Gram path.
        QTest::newRow("covariance path") << 2;
        QTest::newRow("gram path (fewer points than features)") << 6;
    }
    void pcaEigenvaluesOfKnownMatrix()
    {
        QFETCH(int, dims);
        // `s` = 1/sqrt(2), so `u` and `v` are orthonormal. With a = 3 the first eigenvalue is
        // 2*9/3 = 6; with b = 1.5 the second is 2*2.25/3 = 1.5.
        const double a = 3.0, b = 1.5, s = std::sqrt(0.5);
        Eigen::VectorXd u = Eigen::VectorXd::Zero(dims), v = Eigen::VectorXd::Zero(dims);
        u(0) = s, u(1) = s;
        v(0) = -s, v(1) = s;
        Eigen::MatrixXd x(4, dims);
        x.row(0) = a * u.transpose();
        x.row(1) = -a * u.transpose();
        x.row(2) = b * v.transpose();
        x.row(3) = -b * v.transpose();
        x.rowwise() += Eigen::RowVectorXd::Constant(dims, 7.0); // the mean must not matter

        Pca pca;
        // With a second argument of 0, both non-zero eigenvalues are kept; fitting with 1 below
        // leaves one dimension.
        pca.fit(x, 0);
        // In the 6-dimensional case the four zero eigenvalues must not be reported, so the count
        // stays 2.
        QCOMPARE(int(pca.eigenvalues().size()), 2);
        QVERIFY(std::abs(pca.eigenvalues()(0) - 2 * a * a / 3) < 1e-9);
        QVERIFY(std::abs(pca.eigenvalues()(1) - 2 * b * b / 3) < 1e-9);
        QCOMPARE(pca.dimensions(), 2);
        // An eigenvector's sign is arbitrary, so only |dot(u)| = 1 is required.
        QVERIFY(std::abs(std::abs(pca.basis().col(0).dot(u)) - 1.0) < 1e-9);
        // The first point lies at distance a along the first component.
        Eigen::VectorXd out(2);
        pca.project(x.row(0).transpose(), out);
        // Row 0 is a*u plus the offset of 7, so a projection of exactly (+-a, 0) shows that the
        // mean is removed before projecting.
        QVERIFY(std::abs(std::abs(out(0)) - a) < 1e-9 && std::abs(out(1)) < 1e-9);

        Pca one;
        one.fit(x, 1);
        QCOMPARE(one.dimensions(), 1);
    }

    void pcaFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("all eigenvalues below 1e-5") << 0 << DeredoException::EigenVectorsFailed;
        QTest::newRow("NaN feature") << 1 << DeredoException::DecomposeFailed;
        QTest::newRow("infinite feature") << 2 << DeredoException::DecomposeFailed;
        QTest::newRow("one observation") << 3 << DeredoException::DecomposeFailed;
    }
    void pcaFailures()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        Eigen::MatrixXd x = Eigen::MatrixXd::Random(20, 5);
        if (kind == 0)
            x = Eigen::MatrixXd::Constant(20, 5, 4.0) + 1e-4 * Eigen::MatrixXd::Random(20, 5);
        if (kind == 1)
            x(3, 2) = std::numeric_limits<double>::quiet_NaN();
        if (kind == 2)
            x(0, 0) = std::numeric_limits<double>::infinity();
        if (kind == 3)
            x = x.topRows(1).eval();
        Pca pca;
        QCOMPARE(failureOf([&] { pca.fit(x, 0); }), message);
    }

    void pcaDropsDuplicatedAndFlatFeatures()
    {
        Eigen::MatrixXd x = 10 * Eigen::MatrixXd::Random(50, 4);
        // Column 2 copies column 0 and column 3 is constant, so the data have rank 2 and only two
        // dimensions may remain.
        x.col(2) = x.col(0);     // duplicated
        x.col(3).setConstant(3); // flat
        Pca pca;
        pca.fit(x, 0);
        QCOMPARE(pca.dimensions(), 2);
    }

    // Two sub-Gaussian sources (a sine and a square wave of unrelated periods) mixed into two
    // channels must come back, each with |correlation| > 0.95 to one source.
    void fastIcaUnmixesKnownSources()
    {
        const int n = 5000;
        Eigen::MatrixXd s(2, n);
        for (int i = 0; i < n; ++i) {
            // Sine of period 97 samples and square wave of period 61 samples. The square is +1 for
            // the first 30.5 samples of each period and -1 for the rest.
            s(0, i) = std::sin(2 * M_PI * i / 97.0);
            s(1, i) = std::fmod(i, 61.0) < 30.5 ? 1.0 : -1.0;
        }
        Eigen::Matrix2d mix;
        // Determinant 1 - 0.4*0.6 = 0.76, so the mixing is invertible.
        mix << 1.0, 0.6, 0.4, 1.0;
        // Per-channel offsets of 50 and -20 are added, so the unmixing must not depend on the
        // channel means.
        const Eigen::MatrixXd x = (mix * s).colwise() + Eigen::Vector2d(50, -20);

        FastIca ica;
        QCOMPARE(ica.run(x), FastIca::Outcome::Converged);
        const Eigen::MatrixXd y = ica.apply(x);
        QCOMPARE(int(y.rows()), 2);
        for (int k = 0; k < 2; ++k) {
            // ICA recovers sources only up to order, sign and scale, so each component is matched
            // by absolute correlation against both sources.
            const double c0 = std::abs(correlation(y.row(k).transpose(), s.row(0).transpose()));
            const double c1 = std::abs(correlation(y.row(k).transpose(), s.row(1).transpose()));
            QVERIFY2(std::max(c0, c1) > 0.95,
                     qPrintable(QString("component %1: %2 %3").arg(k).arg(c0).arg(c1)));
        }
        // The two components are different sources.
        const double cross = std::abs(correlation(y.row(0).transpose(), y.row(1).transpose()));
        QVERIFY(cross < 0.1);
    }

    void fastIcaRefusesSingularOrBadData_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("flat channel") << 0 << DeredoException::SingularPivot;
        QTest::newRow("duplicated channel") << 1 << DeredoException::SingularPivot;
        QTest::newRow("NaN sample") << 2 << DeredoException::DecomposeFailed;
        QTest::newRow("fewer samples than channels") << 3 << DeredoException::DecomposeFailed;
    }
    void fastIcaRefusesSingularOrBadData()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        // Rows are channels: 3 channels of 2000 samples, scaled by 20.
        Eigen::MatrixXd x = 20 * Eigen::MatrixXd::Random(3, 2000);
        if (kind == 0)
            x.row(1).setConstant(5.0);
        if (kind == 1)
            x.row(2) = x.row(0);
        if (kind == 2)
            x(1, 100) = std::numeric_limits<double>::quiet_NaN();
        if (kind == 3)
            x = x.leftCols(3).eval();
        FastIca ica;
        QCOMPARE(failureOf([&] { ica.run(x); }), message);
    }

    void fastIcaStopsWhenCancelled()
    {
        // The flag is already set before `run`, so the expected outcome is `Cancelled`.
        std::atomic_bool cancel{true};
        FastIca ica;
        ica.setCancelFlag(&cancel);
        QCOMPARE(ica.run(Eigen::MatrixXd::Random(3, 500)), FastIca::Outcome::Cancelled);
    }

    // Class 0 at 0, 1, 2 and class 1 at 10, 11, 12 on a line (second coordinate 0).
    void knnVotesOnHandMadeSet_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("k");
        QTest::addColumn<bool>("excludeFirstThree");
        QTest::addColumn<int>("expected");
        // From 1.5 the three nearest points are 1, 2 and 0, all class 0.
        QTest::newRow("near class 0") << 1.5 << 3 << false << 0;
        QTest::newRow("near class 1") << 10.4 << 3 << false << 1;
        // From 5 the distances are 3 (point 2), 4 (point 1), 5 (points 0 and 10) and 6 (point 11).
        // Class 0 holds at least three of the five nearest.
        QTest::newRow("majority of 5 nearest") << 5.0 << 5 << false << 0;
        // k = 6 takes every point, giving 3 votes against 3, and the tie must go to state 0.
        QTest::newRow("tie goes to the first state") << 6.0 << 6 << false << 0;
        // k above the set size behaves like k = 6: a 3-3 tie, so 0, even though the nearest point
        // to 8 is class 1.
        QTest::newRow("k larger than the set") << 8.0 << 50 << false << 0;
        // The mask is true for the class-0 points, and true means excluded: only 10, 11 and 12
        // vote, so 1 wins even from x = 1.
        QTest::newRow("excluded vectors do not vote") << 1.0 << 3 << true << 1;
    }
    void knnVotesOnHandMadeSet()
    {
        QFETCH(double, x);
        QFETCH(int, k);
        QFETCH(bool, excludeFirstThree);
        QFETCH(int, expected);
        Eigen::MatrixXd rows = Eigen::MatrixXd::Zero(6, 2);
        rows.col(0) << 0, 1, 2, 10, 11, 12;
        KnnVoter knn;
        knn.setTrainingSet(rows, {0, 0, 0, 1, 1, 1}, 2);
        knn.setNeighbours(k);
        const std::vector<bool> mask{true, true, true, false, false, false};
        QCOMPARE(knn.classify(Eigen::Vector2d(x, 0), excludeFirstThree ? &mask : nullptr), expected);
    }

    void knnRefusesWrongLength()
    {
        KnnVoter knn;
        knn.setTrainingSet(Eigen::MatrixXd::Zero(2, 2), {0, 1}, 2);
        // A 3-element query against 2-column training rows is refused with -1.
        QCOMPARE(knn.classify(Eigen::Vector3d(1, 2, 3)), -1);
        // `eucDist` gives infinity for vectors of different lengths, and the 3-4-5 triangle gives
        // exactly 5.
        QVERIFY(std::isinf(KnnVoter::eucDist(Eigen::Vector2d(0, 0), Eigen::Vector3d(0, 0, 0))));
        QCOMPARE(KnnVoter::eucDist(Eigen::Vector2d(0, 0), Eigen::Vector2d(3, 4)), 5.0);
    }

    // Two classes whose means differ along y while the largest spread is along x: the
    // discriminant must point along Sw^-1 (m1 - m0), solved here by the 2 x 2 inverse by hand.
    void fisherFindsDiscriminantDirection()
    {
        std::mt19937 gen(7);
        std::normal_distribution<double> g(0, 1);
        const int n = 400;
        Eigen::MatrixXd x(n, 2);
        QVector<int> labels;
        for (int i = 0; i < n; ++i) {
            const int c = i % 2;
            const double e1 = g(gen), e2 = g(gen);
            // x has a spread of about 10 and is shared with y through `e1`; only y carries the
            // class shift of 3. Labels alternate 0, 1.
            x(i, 0) = 10 * e1 + 0.5 * e2;
            x(i, 1) = 0.5 * e1 + 1 * e2 + (c ? 3.0 : 0.0);
            labels.append(c);
        }
        double m[2][2] = {{0, 0}, {0, 0}};
        int cnt[2] = {0, 0};
        for (int i = 0; i < n; ++i) {
            m[labels[i]][0] += x(i, 0);
            m[labels[i]][1] += x(i, 1);
            ++cnt[labels[i]];
        }
        for (int c = 0; c < 2; ++c)
            m[c][0] /= cnt[c], m[c][1] /= cnt[c];
        // Within-class scatter is summed over both classes about their own means and not divided
        // by n; the final check relies on this scaling.
        double s00 = 0, s01 = 0, s11 = 0;
        for (int i = 0; i < n; ++i) {
            const double a = x(i, 0) - m[labels[i]][0], b = x(i, 1) - m[labels[i]][1];
            s00 += a * a, s01 += a * b, s11 += b * b;
        }
        const double det = s00 * s11 - s01 * s01;
        const double d0 = m[1][0] - m[0][0], d1 = m[1][1] - m[0][1];
        // Sw^-1 (m1 - m0) from the 2x2 inverse [[s11, -s01], [-s01, s00]] / det.
        const Eigen::Vector2d expected((s11 * d0 - s01 * d1) / det, (-s01 * d0 + s00 * d1) / det);

        FisherDiscriminant fld;
        fld.fit(x, labels, 2);
        QCOMPARE(fld.dimensions(), 1);
        const Eigen::Vector2d w = fld.projection().col(0);
        // The sign and length of `w` are free, so only the direction is compared: |cos| > 0.9999.
        QVERIFY(std::abs(w.normalized().dot(expected.normalized())) > 0.9999);
        // Unit within-class spread along the projection.
        QVERIFY(std::abs(w.dot(Eigen::Vector2d(s00 * w(0) + s01 * w(1), s01 * w(0) + s11 * w(1))) - 1.0) <
                1e-9);
    }

    void fisherFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no spread inside the classes along y") << 0 << DeredoException::SingularPivot;
        QTest::newRow("single class") << 1 << DeredoException::FisherFailed;
        QTest::newRow("empty class") << 2 << DeredoException::FisherFailed;
        QTest::newRow("NaN") << 3 << DeredoException::DecomposeFailed;
    }
    void fisherFailures()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        Eigen::MatrixXd x = Eigen::MatrixXd::Random(10, 2);
        QVector<int> labels{0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
        int classes = 2;
        if (kind == 0)
            for (int i = 0; i < 10; ++i)
                x(i, 1) = labels[i];
        if (kind == 1)
            classes = 1;
        if (kind == 2) {
            // Two classes are declared but every label is 0, so class 1 has no members.
            labels.fill(0);
            classes = 2;
        }
        if (kind == 3)
            x(4, 1) = std::numeric_limits<double>::quiet_NaN();
        FisherDiscriminant fld;
        QCOMPARE(failureOf([&] { fld.fit(x, labels, classes); }), message);
    }

    // A sine of amplitude A on a bin centre gives A at that bin and (almost) nothing elsewhere.
    void spectrumFeaturesMeasureAmplitude()
    {
        // 256 samples at 128 Hz give bins 0.5 Hz wide, and 256 needs no padding.
        const int rate = 128, n = 256; // bin width 0.5 Hz, no padding
        SpectrumFeatures f(1.0f, 45.0f);
        QVERIFY(f.configure(n, rate));
        // 1.0 Hz / 0.5 Hz = bin 2. Bins 2 to 89 run from 1.0 to 44.5 Hz, and 45 Hz itself is
        // excluded, giving 88 bins.
        QCOMPARE(f.firstBin(), 2);
        QCOMPARE(f.binsPerChannel(), 88); // 1.0 .. 44.5 Hz
        std::vector<double> x(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            x[size_t(i)] = 100.0 + 7.0 * std::sin(2 * M_PI * 10.0 * i / rate);
        std::vector<float> out(size_t(f.binsPerChannel()));
        f.channelFeatures(x.data(), out.data());
        // The output index is relative to the first bin: 20 - 2 = 18.
        const int bin10 = 20 - f.firstBin();
        QVERIFY(std::abs(out[size_t(bin10)] - 7.0f) < 1e-3f);
        for (int k = 0; k < f.binsPerChannel(); ++k)
            if (k != bin10)
                QVERIFY(out[size_t(k)] < 1e-3f);

        // 250 samples at 125 Hz pad to 256: bins 0.488 Hz apart, 1 <= f < 45 gives 3 .. 92.
        QVERIFY(f.configure(250, 125));
        // 1 Hz / (125/256 Hz) is about 2.05, so the first bin at or above 1 Hz is 3.
        QCOMPARE(f.firstBin(), 3);
        QCOMPARE(f.binsPerChannel(), 90);
        // A single sample cannot be configured.
        QVERIFY(!f.configure(1, 125));
    }

    // Gaussian clouds around different means in 3 channels x 8 features: both modes recognise
    // fresh vectors of each class; in the channel-wise mode two noisy channels are outvoted.
    void stateClassifierModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("CanyonKnn") << int(StateClassifier::CanyonKnn);
        QTest::newRow("CanyonKnnIndepChan") << int(StateClassifier::CanyonKnnIndepChan);
    }
    void stateClassifierModes()
    {
        QFETCH(int, mode);
        std::mt19937 gen(3);
        std::normal_distribution<double> g(0, 1);
        // 3 channels x 8 bins = 24 features, with 60 training vectors per class and 180 rows in
        // all.
        const int channels = 3, bins = 8, dim = channels * bins, perClass = 60;
        auto sample = [&](int c) {
            Eigen::VectorXd v(dim);
            for (int i = 0; i < dim; ++i)
                v(i) = g(gen) + ((i % bins) == 2 + 3 * c ? 4.0 : 0.0);
            return v;
        };
        Eigen::MatrixXd x(3 * perClass, dim);
        QVector<int> labels;
        for (int i = 0; i < 3 * perClass; ++i) {
            x.row(i) = sample(i % 3).transpose();
            labels.append(i % 3);
        }
        StateClassifier model;
        model.train(StateClassifier::Mode(mode), channels, x, labels, 3, 10);
        int right = 0;
        // 90 fresh vectors, 30 per class; at least 85 must be recognised, about 94%.
        for (int i = 0; i < 90; ++i)
            right += model.classify(sample(i % 3)) == i % 3;
        QVERIFY2(right >= 85, qPrintable(QString::number(right)));
        // A vector one element too long gives -1.
        QCOMPARE(model.classify(Eigen::VectorXd::Zero(dim + 1)), -1);
    }
};

// `QTEST_GUILESS_MAIN` builds a `main` on `QCoreApplication` that runs every private slot.
QTEST_GUILESS_MAIN(TestRecognitionNumerics)
#include "tst_recognitionnumerics.moc"
