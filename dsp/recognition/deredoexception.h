#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The failure of a numeric step of the mental-state recognition (a decomposition that cannot be
// done, data that is not finite). Only the recognition numerics throw it; the training pipeline
// catches it, reports message() and keeps the previous model.
class DeredoException : public std::exception
{
public:
    explicit DeredoException(const QString& message) : m_message(message), m_utf8(message.toUtf8()) {}

    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    // The fixed texts, one per place that can fail.
    static constexpr const char* ProcessorRun = "DPortalProcessor::runSlot code: 0001";
    static constexpr const char* FisherFailed = "DimReduction::ProcessFLD code: 2000";
    static constexpr const char* DecomposeFailed = "MatrixOperations::MatrixDecompose code: 1000";
    static constexpr const char* SingularPivot = "MatrixOperations::MatrixDecompose code: 1001";
    static constexpr const char* EigenVectorsFailed = "MatrixOperations::calcEigenVectors code 1004";

private:
    QString m_message;
    QByteArray m_utf8;
};
