/*
 * Estimates the FastICA unmixing matrix for a channels-by-samples matrix. It centres and whitens
 * the data by PCA, then extracts the components one at a time from seeded random starts. The run
 * stores the mean and the per-component iteration counts, and sets the unmixing matrix only when
 * every component converges. On cancellation or too many failures, m_unmixing keeps its previous
 * value.
 */
#include "dsp/recognition/fastica.h"

#include "dsp/recognition/deredoexception.h"

#include <QDebug>

#include <cmath>
#include <random>

FastIca::Outcome FastIca::run(const Eigen::MatrixXd& channels)
{
    const Eigen::Index m = channels.rows();
    const Eigen::Index n = channels.cols();
    // There must be more samples than channels, so 8 channels need at least 9 samples.
    if (m < 1 || n <= m || !channels.allFinite())
        throw DeredoException(DeredoException::DecomposeFailed);

    m_mean = channels.rowwise().mean();
    const Eigen::MatrixXd centered = channels.colwise() - m_mean;
    // Divides by n, not by n - 1.
    const Eigen::MatrixXd cov = centered * centered.transpose() / double(n);
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> pca(cov);
    if (pca.info() != Eigen::Success || !pca.eigenvalues().allFinite())
        throw DeredoException(DeredoException::EigenVectorsFailed);
    // Relative as well as absolute: a duplicated channel leaves an eigenvalue of rounding size
    // next to large ones, which would be amplified to a whole component of noise.
    const double largest = pca.eigenvalues().maxCoeff();
    if (pca.eigenvalues().minCoeff() <= 1e-5 || pca.eigenvalues().minCoeff() <= 1e-12 * largest)
        throw DeredoException(DeredoException::SingularPivot);
    const Eigen::MatrixXd whitening =
        pca.eigenvalues().cwiseSqrt().cwiseInverse().asDiagonal() * pca.eigenvectors().transpose();
    const Eigen::MatrixXd z = whitening * centered;
    qDebug() << "PrinComp done";

    // The same seed and the same data give the same components.
    std::mt19937 generator(m_seed);
    std::uniform_real_distribution<double> start(-1.0, 0.0);
    Eigen::MatrixXd found(m, 0);
    m_iterations = Eigen::VectorXi::Zero(m);
    Eigen::VectorXd y(n);
    int failures = 0;
    for (Eigen::Index p = 0; p < m;) {
        Eigen::VectorXd w(m);
        for (Eigen::Index i = 0; i < m; ++i)
            w(i) = start(generator);
        // Subtracting the projection onto the components already found keeps each new one
        // orthogonal to them.
        w -= found * (found.transpose() * w);
        w.normalize();
        bool converged = false;
        int k = 0;
        for (; k < MaxIterations; ++k) {
            if (m_cancel && m_cancel->load())
                return Outcome::Cancelled;
            y.noalias() = z.transpose() * w;
            y = y.array().cube();
            Eigen::VectorXd next = z * y / double(n) - 3.0 * w;
            next -= found * (found.transpose() * next);
            const double norm = next.norm();
            // A zero or non-finite update ends the attempt as not converged.
            if (!std::isfinite(norm) || norm == 0.0)
                break;
            next /= norm;
            // 1 - |dot| ignores the sign, so a w that only flips sign counts as converged.
            const double change = 1.0 - std::abs(next.dot(w));
            w = next;
            if (change < Epsilon) {
                converged = true;
                break;
            }
        }
        if (!converged) {
            qDebug() << "Component number" << int(p + 1) << "did not converge";
            // failures counts over the whole run, not per component, so the sixth failure ends it.
            // A failure retries the same component from a new start.
            if (++failures > MaxFailures) {
                qDebug() << "Too many failures to converge";
                return Outcome::TooManyFailures;
            }
            continue;
        }
        qDebug().nospace() << "Component " << int(p + 1) << " converged in " << k + 1 << " iterations";
        m_iterations(p) = k + 1;
        found.conservativeResize(Eigen::NoChange, found.cols() + 1);
        found.col(found.cols() - 1) = w;
        ++p;
    }
    m_unmixing = found.transpose() * whitening;
    qDebug() << "Adding the mean back to the data";
    return Outcome::Converged;
}
