#pragma once

#include <Eigen/Dense>

// Principal component analysis for dimension reduction of feature vectors.
//
// fit() takes one observation per row. Eigenvalues of the covariance matrix not greater than
// 1e-5 count as zero: their directions carry no signal (a constant feature, a duplicated one)
// and would only amplify rounding. When there are fewer observations than features, the
// eigenvectors come from the small Gram matrix (observations x observations), which has the same
// non-zero eigenvalues, so that thousands of spectral features stay cheap.
//
// Throws DeredoException: "MatrixOperations::MatrixDecompose code: 1000" for non-finite data or
// fewer than two observations, "MatrixOperations::calcEigenVectors code 1004" when the
// eigen-decomposition fails or every eigenvalue is too small.
class Pca
{
public:
    static constexpr double EigenvalueFloor = 1e-5;

    // Keeps the requestedDimensions strongest components; a request outside 1..available keeps
    // every usable component.
    void fit(const Eigen::MatrixXd& observations, int requestedDimensions);

    // (x - mean) projected on the kept components.
    void project(const Eigen::Ref<const Eigen::VectorXd>& x, Eigen::Ref<Eigen::VectorXd> out) const;
    Eigen::MatrixXd projectRows(const Eigen::MatrixXd& observations) const;

    int inputDimension() const { return int(m_mean.size()); }
    int dimensions() const { return int(m_basis.cols()); }
    // Eigenvalues above the floor, strongest first (all of them, not only the kept ones).
    const Eigen::VectorXd& eigenvalues() const { return m_eigenvalues; }
    const Eigen::MatrixXd& basis() const { return m_basis; }

private:
    Eigen::VectorXd m_mean;
    Eigen::MatrixXd m_basis; // features x kept dimensions, orthonormal columns
    Eigen::VectorXd m_eigenvalues;
};
