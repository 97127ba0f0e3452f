/*
 * Fits the principal components of the rows and projects onto the strongest of them. fit() centres
 * the data and eigen-decomposes either the covariance or, with fewer rows than columns, the Gram
 * matrix. It keeps the components above EigenvalueFloor and, when the Gram route was taken, maps
 * the basis back to feature space. It then checks that the basis is orthonormal. project() and
 * projectRows() subtract the stored mean and multiply by that basis.
 */
#include "dsp/recognition/pca.h"

#include "dsp/recognition/deredoexception.h"

#include <QDebug>

void Pca::fit(const Eigen::MatrixXd& observations, int requestedDimensions)
{
    qDebug() << "Train PCA init";
    const Eigen::Index n = observations.rows();
    const Eigen::Index d = observations.cols();
    if (n < 2 || d < 1 || !observations.allFinite())
        throw DeredoException(DeredoException::DecomposeFailed);

    m_mean = observations.colwise().mean().transpose();
    const Eigen::MatrixXd centered = observations.rowwise() - m_mean.transpose();

    qDebug() << "Train PCA Covariance";
    // Example: 30 observations of 2000 features decompose a 30 x 30 matrix instead of a 2000 x
    // 2000 one.
    const bool gram = n < d;
    const Eigen::MatrixXd cov = gram ? Eigen::MatrixXd(centered * centered.transpose() / double(n - 1))
                                     : Eigen::MatrixXd(centered.transpose() * centered / double(n - 1));
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(cov);
    if (solver.info() != Eigen::Success || !solver.eigenvalues().allFinite())
        throw DeredoException(DeredoException::EigenVectorsFailed);

    // Eigen sorts ascending; the usable ones are the largest, at the end.
    const Eigen::VectorXd& values = solver.eigenvalues();
    Eigen::Index usable = 0;
    // Counts down from the largest eigenvalue, so the usable ones form the contiguous top block.
    while (usable < values.size() && values(values.size() - 1 - usable) > EigenvalueFloor)
        ++usable;
    if (usable == 0) {
        qDebug() << "Eigenvalues of the covariance matrix are too small. Try rescaling the data matrix";
        throw DeredoException(DeredoException::EigenVectorsFailed);
    }
    // Centring leaves the Gram matrix at most n - 1 non-zero eigenvalues, so only fewer than that
    // counts as a reduction.
    if (usable < (gram ? std::min(n - 1, d) : d))
        qDebug().nospace() << "WARNING: Dimension reduced to " << usable
                           << " due to singularity of covariance matrix";
    else
        qDebug() << "Dimension not reduced";

    m_eigenvalues = values.tail(usable).reverse();
    int keep = int(usable);
    // A request of 0 keeps every usable component without a warning; any other out-of-range
    // request warns, then does the same.
    if (requestedDimensions < 1 || requestedDimensions > usable) {
        if (requestedDimensions != 0)
            qDebug() << "WARNING! Wrong number of dimensions";
    } else {
        keep = requestedDimensions;
    }

    qDebug() << "Reducing dimension...";
    const Eigen::MatrixXd vectors = solver.eigenvectors().rightCols(keep).rowwise().reverse();
    if (gram) {
        // Covariance eigenvector = centered^T u / sqrt(lambda (n - 1)) for Gram eigenvector u.
        m_basis = centered.transpose() * vectors;
        for (int k = 0; k < keep; ++k)
            m_basis.col(k) /= std::sqrt(m_eigenvalues(k) * double(n - 1));
    } else {
        m_basis = vectors;
    }
    // Each column must be unit length and orthogonal to the others within 1e-6, which catches a
    // tiny eigenvalue blowing up the Gram conversion.
    const Eigen::MatrixXd check = m_basis.transpose() * m_basis - Eigen::MatrixXd::Identity(keep, keep);
    if (!check.allFinite() || check.cwiseAbs().maxCoeff() > 1e-6) {
        qDebug() << "ERROR! Bad eigenvectors in PCA!";
        throw DeredoException(DeredoException::EigenVectorsFailed);
    }
    qDebug().nospace() << "Selected " << keep << " dimensions";
}

void Pca::project(const Eigen::Ref<const Eigen::VectorXd>& x, Eigen::Ref<Eigen::VectorXd> out) const
{
    out.noalias() = m_basis.transpose() * (x - m_mean);
}

Eigen::MatrixXd Pca::projectRows(const Eigen::MatrixXd& observations) const
{
    return (observations.rowwise() - m_mean.transpose()) * m_basis;
}
