#pragma once

#include "dsp/analysis/custombcialgorithm.h"

#include <QJSValue>
#include <QMap>
#include <QStringList>

#include <memory>

class QJSEngine;

// Combines the latest values of other algorithms with an arithmetic formula, e.g.
// "100*beta1/theta1".
//
// Variables are the whole identifiers of the formula text that name a value given with
// setVariableValues() (ignoring case; of names that differ only in case, the one first in
// descending order wins); names inside longer names, Math members and number literals are never
// variables. Each value is rounded to 6 significant digits and enters the formula as one operand,
// as if written in parentheses: a-b with b = -5 gives 8.
//
// The formula is compiled once, and again only when the formula's variables (the names of the
// given values) change, into a script function of its variables; each frame calls it with the
// numbers. The text with its variables taken as numbers must pass FormulaValidator (plain
// arithmetic, Math calls). A refused formula, a variable that is not finite, or a result that is
// not a number (NaN) gives 0 (the reason goes to the debug output once per distinct reason). The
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

    // The formula text with the current values written in for its variables, as the function
    // computes it (for messages and inspection; evaluation does not go through the text).
    QString substitutedFormula() const;
    // Why the last evaluation gave 0 instead of a result; empty after a good one.
    QString lastError() const { return m_lastError; }

protected:
    double internalProcessSpectrum(QVector<QVector<float>>& spectra, float frequencyStep) override;

private:
    double evaluate();
    bool variablesChanged() const;
    bool compile();
    void reportError(const QString& error);

    QString m_name;
    QString m_color;
    QString m_formula;
    QMap<QString, double> m_values;
    std::unique_ptr<QJSEngine> m_engine;
    // The compiled formula: the function, the value names it was compiled for and, per argument,
    // the name of the value it takes.
    QJSValue m_function; // declared after the engine: released before it
    QStringList m_compiledNames;
    QStringList m_argumentNames;
    QJSValueList m_arguments; // reused for every call
    bool m_compiled = false;
    QString m_compileError;
    QString m_lastError;
    QString m_lastReported;
};
