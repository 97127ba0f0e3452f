#pragma once

#include <Eigen/Dense>

#include <QVector>

// Fisher's linear discriminant: the projection onto (classes - 1) directions that maximise the
// spread of the class means against the spread within the classes, scaled so that the
// within-class spread is one in every direction (distances are then in units of that spread).
//
// Solved as the generalised symmetric problem Sb w = lambda Sw w through the Cholesky factor of
// Sw. Throws DeredoException: "MatrixOperations::MatrixDecompose code: 1000" for non-finite
// data, "MatrixOperations::MatrixDecompose code: 1001" when Sw is singular (a direction without
// any spread inside the classes), "DimReduction::ProcessFLD code: 2000" with fewer than two
// classes, a label outside them or a failed eigen-decomposition.
class FisherDiscriminant
{
public:
    // rows: observations; labels[i]: index (0 .. classCount - 1) of row i's class.
    void fit(const Eigen::MatrixXd& observations, const QVector<int>& labels, int classCount);

    void project(const Eigen::Ref<const Eigen::VectorXd>& x, Eigen::Ref<Eigen::VectorXd> out) const;
    Eigen::MatrixXd projectRows(const Eigen::MatrixXd& observations) const;

    int inputDimension() const { return int(m_projection.rows()); }
    int dimensions() const { return int(m_projection.cols()); }
    const Eigen::MatrixXd& projection() const { return m_projection; }

private:
    Eigen::MatrixXd m_projection; // input dimension x (classes - 1)
};
