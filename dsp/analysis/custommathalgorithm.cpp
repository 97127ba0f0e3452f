#include "dsp/analysis/custommathalgorithm.h"

#include "dsp/analysis/formulavalidator.h"

#include <QDebug>
#include <QJSEngine>
#include <QJSValue>

#include <cmath>

CustomMathAlgorithm::CustomMathAlgorithm(const QString& name, const QString& color, const QString& formula,
                                         QObject* parent)
    : CustomBCIAlgorithm(parent), m_name(name), m_color(color), m_formula(formula)
{
}

CustomMathAlgorithm::~CustomMathAlgorithm() = default;

QString CustomMathAlgorithm::substitutedFormula() const
{
    QString text = m_formula;
    // QMap iterates in ascending key order; walking it backwards gives the descending order that
    // replaces "smr1" before its prefix "smr".
    for (auto it = m_values.constEnd(); it != m_values.constBegin();) {
        --it;
        if (it.key().isEmpty())
            continue;
        text.replace(it.key(), QString::number(it.value(), 'g', 6), Qt::CaseInsensitive);
    }
    return text;
}

void CustomMathAlgorithm::reportError(const QString& error)
{
    m_lastError = error;
    if (error != m_lastReported) {
        qDebug().noquote() << QStringLiteral("CustomMathAlgorithm \"%1\": %2").arg(m_name, error);
        m_lastReported = error;
    }
}

double CustomMathAlgorithm::evaluate()
{
    const QString text = substitutedFormula();
    QString why;
    if (!FormulaValidator::validate(text, &why)) {
        reportError(QStringLiteral("formula \"%1\" refused: %2").arg(text, why));
        return 0.0;
    }
    if (!m_engine)
        m_engine = std::make_unique<QJSEngine>();
    const QJSValue result = m_engine->evaluate(text, QString(), 1);
    if (result.isError()) {
        reportError(QStringLiteral("formula \"%1\" failed: %2").arg(text, result.toString()));
        return 0.0;
    }
    const double value = result.toNumber();
    // NaN (0/0, Math.sqrt(-1)) has no place in the engine's values or its JSON answers.
    if (std::isnan(value)) {
        reportError(QStringLiteral("formula \"%1\" is not a number").arg(text));
        return 0.0;
    }
    m_lastError.clear();
    return value;
}

double CustomMathAlgorithm::internalProcessSpectrum(QVector<QVector<float>>&, float)
{
    double value = evaluate();
    if (maximum() > minimum())
        value = std::min(std::max(value, minimum()), maximum());
    return value;
}
