#pragma once

#include "dsp/analysis/custombcialgorithm.h"

#include <QMap>

#include <memory>

class QJSEngine;

// Combines the latest values of other algorithms with an arithmetic formula, e.g.
// "100*beta1/theta1".
//
// Each frame: every whole identifier of the formula text that names a variable (ignoring case) is
// replaced by the variable's value written with 6 significant digits in parentheses, "(-2.5)";
// names inside longer names, Math members and number literals are never touched. The text must
// then pass FormulaValidator (plain arithmetic, Math calls) and is evaluated by a script engine
// kept for the algorithm's life. A refused or failing formula gives 0 (the reason goes to the
// debug output once per distinct reason); so does a result that is not a number (NaN). The
// result is clamped to [min, max] when max > min.
//
// Values the formula needs must be set with setVariableValues() before processing. The script
// engine is created in the thread of the first evaluation; evaluate and delete the algorithm in
// that thread (the engine's data path).
class CustomMathAlgorithm : public CustomBCIAlgorithm
{
    Q_OBJECT
public:
    CustomMathAlgorithm(const QString& name, const QString& color, const QString& formula,
                        QObject* parent = nullptr);
    ~CustomMathAlgorithm() override;

    QString name() const override { return m_name; }
    QString color() const override { return m_color; }
    CustomBCIAlgorithm_DataType dataType() const override { return DataType_Spectrum; }

    QString formula() const { return m_formula; }
    void setVariableValues(const QMap<QString, double>& values) { m_values = values; }
    QMap<QString, double> variableValues() const { return m_values; }

    // The formula text after substitution of the current values.
    QString substitutedFormula() const;
    // Why the last evaluation gave 0 instead of a result; empty after a good one.
    QString lastError() const { return m_lastError; }

protected:
    double internalProcessSpectrum(QVector<QVector<float>>& spectra, float frequencyStep) override;

private:
    double evaluate();
    void reportError(const QString& error);

    QString m_name;
    QString m_color;
    QString m_formula;
    QMap<QString, double> m_values;
    std::unique_ptr<QJSEngine> m_engine;
    QString m_lastError;
    QString m_lastReported;
};
