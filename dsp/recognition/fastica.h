#pragma once

#include <Eigen/Dense>

#include <atomic>
#include <cstdint>

// FastICA in deflation form with the cubic non-linearity (kurtosis), after principal-component
// whitening.
//
// run() takes one channel per row and one sample per column. The data is centred and whitened
// (z = D^-1/2 E^T (x - mean)), then each component w is found by w <- E{z (w^T z)^3} - 3 w,
// kept orthogonal to the components found before and normalised, until |w_new . w_old| is within
// epsilon of 1. unmixing() maps channels to components; apply() adds the mean back, so the
// components of the training data are unmixing() x (not of x - mean).
//
// Start vectors have entries uniform in [-1, 0), the range the classic rand()/32767 - 1 has with
// a 15-bit rand(); they come from a generator owned by the run (seeded by setSeed()), not from
// the process-wide rand(), so that runs in several threads neither race nor depend on each other.
//
// Throws DeredoException "MatrixOperations::MatrixDecompose code: 1000" for non-finite data or
// fewer samples than channels, "MatrixOperations::MatrixDecompose code: 1001" when the channel
// covariance is singular (a flat or duplicated channel: it cannot be whitened), and
// "MatrixOperations::calcEigenVectors code 1004" when its eigen-decomposition fails.
class FastIca
{
public:
    static constexpr double Epsilon = 0.0001;
    static constexpr int MaxIterations = 1000;
    static constexpr int MaxFailures = 5;

    enum class Outcome { Converged, TooManyFailures, Cancelled };

    void setSeed(std::uint32_t seed) { m_seed = seed; }
    // Checked between iterations; a set flag ends the run with Outcome::Cancelled.
    void setCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }

    Outcome run(const Eigen::MatrixXd& channels);

    const Eigen::MatrixXd& unmixing() const { return m_unmixing; }
    const Eigen::VectorXd& mean() const { return m_mean; }
    Eigen::MatrixXd apply(const Eigen::MatrixXd& channels) const { return m_unmixing * channels; }
    int iterationsOf(int component) const
    {
        return component < m_iterations.size() ? m_iterations(component) : 0;
    }

private:
    std::uint32_t m_seed = 1;
    const std::atomic_bool* m_cancel = nullptr;
    Eigen::MatrixXd m_unmixing;
    Eigen::VectorXd m_mean;
    Eigen::VectorXi m_iterations;
};
