#include "dsp/analysis/custommathalgorithm.h"

#include "dsp/analysis/formulavalidator.h"

#include <QDebug>
#include <QHash>
#include <QJSEngine>
#include <QJSValue>

#include <cmath>

CustomMathAlgorithm::CustomMathAlgorithm(const QString& name, const QString& color, const QString& formula,
                                         QObject* parent)
    : CustomBCIAlgorithm(parent), m_name(name), m_color(color), m_formula(formula)
{
}

CustomMathAlgorithm::~CustomMathAlgorithm() = default;

namespace {

bool startsIdentifier(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool continuesIdentifier(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The nearest character before `from` (step -1) or from `from` on (step 1) that is not white space.
QChar nearestNonSpace(const QString& text, int from, int step)
{
    for (int i = from; i >= 0 && i < text.size(); i += step) {
        if (!text.at(i).isSpace())
            return text.at(i);
    }
    return QChar();
}

} // namespace

QString CustomMathAlgorithm::substitutedFormula() const
{
    // Names are matched ignoring case. Of names that differ only in case, the one first in
    // descending order wins: walking the ascending map and overwriting keeps the last one.
    QHash<QString, double> values;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
        if (!it.key().isEmpty())
            values.insert(it.key().toCaseFolded(), it.value());
    }

    // Only whole identifiers are variables: "eta1" must not match inside "beta1", nor "a" inside
    // "Math"; member names ("pow" of Math.pow) and number literals ("1e7") are left alone. Each
    // value goes in parentheses so that a negative one stays one operand: a-b with b = -5 is
    // "(3)-(-5)", not the refused "3--5".
    const QString& text = m_formula;
    QString out;
    out.reserve(text.size() + 16);
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const bool number =
            c.isDigit() || (c == QLatin1Char('.') && i + 1 < text.size() && text.at(i + 1).isDigit());
        if (!number && !startsIdentifier(c)) {
            out += c;
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < text.size() &&
               (continuesIdentifier(text.at(end)) || (number && text.at(end) == QLatin1Char('.'))))
            ++end;
        const QString word = text.mid(i, end - i);
        const bool member = nearestNonSpace(text, i - 1, -1) == QLatin1Char('.') ||
                            nearestNonSpace(text, end, 1) == QLatin1Char('.');
        const auto value = number || member ? values.constEnd() : values.constFind(word.toCaseFolded());
        if (value == values.constEnd())
            out += word;
        else
            out += QLatin1Char('(') + QString::number(value.value(), 'g', 6) + QLatin1Char(')');
        i = end;
    }
    return out;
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
