/*
 * Fits Fisher's linear discriminant to labelled rows and projects vectors with it. fit()
 * accumulates the class means, then the within-class scatter Sw and the count-weighted
 * between-class scatter Sb. It turns Sb w = lambda Sw w into an ordinary symmetric eigenproblem
 * through the Cholesky factor L of Sw. It keeps the strongest min(classes - 1, d) directions in
 * m_projection, which project() and projectRows() then apply.
 */
#include "dsp/recognition/fisherdiscriminant.h"

#include "dsp/recognition/deredoexception.h"

#include <QDebug>

void FisherDiscriminant::fit(const Eigen::MatrixXd& observations, const QVector<int>& labels, int classCount)
{
    const Eigen::Index n = observations.rows();
    const Eigen::Index d = observations.cols();
    // Validates the inputs before any accumulation, so a throw leaves m_projection as it was.
    if (classCount < 2 || labels.size() != n || d < 1)
        throw DeredoException(DeredoException::FisherFailed);
    if (!observations.allFinite())
        throw DeredoException(DeredoException::DecomposeFailed);

    Eigen::MatrixXd means = Eigen::MatrixXd::Zero(classCount, d);
    Eigen::VectorXd counts = Eigen::VectorXd::Zero(classCount);
    for (Eigen::Index i = 0; i < n; ++i) {
        const int c = labels[int(i)];
        if (c < 0 || c >= classCount)
            throw DeredoException(DeredoException::FisherFailed);
        means.row(c) += observations.row(i);
        counts(c) += 1;
    }
    // Every class needs at least one row, otherwise its mean would divide by zero.
    if ((counts.array() < 1).any())
        throw DeredoException(DeredoException::FisherFailed);
    // Divides row c of the sums by counts(c), giving each class mean.
    means.array().colwise() /= counts.array();
    const Eigen::RowVectorXd total = observations.colwise().mean();

    Eigen::MatrixXd within = Eigen::MatrixXd::Zero(d, d);
    Eigen::MatrixXd between = Eigen::MatrixXd::Zero(d, d);
    for (Eigen::Index i = 0; i < n; ++i) {
        const Eigen::RowVectorXd r = observations.row(i) - means.row(labels[int(i)]);
        within.noalias() += r.transpose() * r;
    }
    for (int c = 0; c < classCount; ++c) {
        const Eigen::RowVectorXd r = means.row(c) - total;
        // Weighted by class size, so a class of 30 rows pulls the directions three times as hard
        // as one of 10.
        between.noalias() += counts(c) * r.transpose() * r;
    }

    Eigen::LLT<Eigen::MatrixXd> llt(within);
    // The squared diagonal of L holds the Cholesky pivots. A ratio of smallest to largest at or
    // below 1e-12 means Sw has a direction with next to no within-class spread.
    const Eigen::VectorXd pivots = Eigen::MatrixXd(llt.matrixL()).diagonal().cwiseAbs2();
    if (llt.info() != Eigen::Success || !pivots.allFinite() ||
        pivots.minCoeff() <= 1e-12 * pivots.maxCoeff()) {
        qDebug() << "DimReduction::ProcessFLD: within-class scatter is singular";
        throw DeredoException(DeredoException::SingularPivot);
    }

    // L^-1 Sb L^-T y = lambda y, w = L^-T y.
    const auto L = llt.matrixL();
    Eigen::MatrixXd m = L.solve(between);
    // Sb is symmetric, so solving against the transpose of L^-1 Sb gives L^-1 Sb L^-T.
    m = L.solve(Eigen::MatrixXd(m.transpose()));
    // Averaging with the transpose removes the rounding asymmetry that the solver would otherwise
    // ignore.
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(0.5 * (m + m.transpose()));
    if (solver.info() != Eigen::Success)
        throw DeredoException(DeredoException::FisherFailed);
    // Example: 3 classes in 5 dimensions keep 2 directions.
    const int keep = int(std::min<Eigen::Index>(classCount - 1, d));
    // The largest eigenvalues come last, so they are taken from the right and reversed to put the
    // strongest first.
    const Eigen::MatrixXd y = solver.eigenvectors().rightCols(keep).rowwise().reverse();
    // U is L^T, so this gives w = L^-T y. With unit y, w^T Sw w = y^T y = 1.
    m_projection = llt.matrixU().solve(y);
    if (!m_projection.allFinite())
        throw DeredoException(DeredoException::FisherFailed);
}

void FisherDiscriminant::project(const Eigen::Ref<const Eigen::VectorXd>& x,
                                 Eigen::Ref<Eigen::VectorXd> out) const
{
    out.noalias() = m_projection.transpose() * x;
}

Eigen::MatrixXd FisherDiscriminant::projectRows(const Eigen::MatrixXd& observations) const
{
    return observations * m_projection;
}
