#include "dsp/analysis/custommathalgorithm.h"

#include "dsp/analysis/formulavalidator.h"

#include <QDebug>
#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QSet>
#include <QVector>

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

// A run of formula text kept as it is, or one occurrence of a variable (the name of its value).
struct FormulaPiece
{
    QString text;
    QString variable;
};

// The formula split into kept text and variable occurrences. Only whole identifiers are
// variables: "eta1" must not match inside "beta1", nor "a" inside "Math"; member names ("pow" of
// Math.pow) and number literals ("1e7") are left alone.
QVector<FormulaPiece> splitFormula(const QString& text, const QHash<QString, QString>& variables)
{
    QVector<FormulaPiece> pieces;
    QString kept;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const bool number =
            c.isDigit() || (c == QLatin1Char('.') && i + 1 < text.size() && text.at(i + 1).isDigit());
        if (!number && !startsIdentifier(c)) {
            kept += c;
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
        const auto variable =
            number || member ? variables.constEnd() : variables.constFind(word.toCaseFolded());
        if (variable == variables.constEnd()) {
            kept += word;
        } else {
            if (!kept.isEmpty())
                pieces.append({kept, QString()});
            kept.clear();
            pieces.append({QString(), variable.value()});
        }
        i = end;
    }
    if (!kept.isEmpty())
        pieces.append({kept, QString()});
    return pieces;
}

// Case-folded name -> the name of the value it stands for. Of names that differ only in case, the
// one first in descending order wins: walking the ascending map and overwriting keeps the last.
QHash<QString, QString> variableNames(const QMap<QString, double>& values)
{
    QHash<QString, QString> names;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!it.key().isEmpty())
            names.insert(it.key().toCaseFolded(), it.key());
    }
    return names;
}

// A value as the formula sees it: 6 significant digits, as it was when formulas were evaluated as
// text. printf rounds exactly and allocates nothing.
double significant6(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return std::strtod(text, nullptr);
}

} // namespace

QString CustomMathAlgorithm::substitutedFormula() const
{
    QString out;
    for (const FormulaPiece& piece : splitFormula(m_formula, variableNames(m_values))) {
        if (piece.variable.isEmpty())
            out += piece.text;
        else
            out +=
                QLatin1Char('(') + QString::number(m_values.value(piece.variable), 'g', 6) + QLatin1Char(')');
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

bool CustomMathAlgorithm::variablesChanged() const
{
    if (!m_compiled || m_compiledNames.size() != m_values.size())
        return true;
    int i = 0;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it, ++i) {
        if (it.key() != m_compiledNames.at(i))
            return true;
    }
    return false;
}

// Builds the function (v0, v1, ...) => formula for the current value names. The function is
// built from the checked text only, with each variable occurrence written as its argument; the
// values never become text, so nothing new is parsed per frame.
bool CustomMathAlgorithm::compile()
{
    m_compiled = true;
    m_compiledNames = m_values.keys();
    m_compileError.clear();
    m_argumentNames.clear();
    m_arguments.clear();
    m_function = QJSValue();

    const QHash<QString, QString> names = variableNames(m_values);
    QSet<QString> folded;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        folded.insert(it.key());
    QString why;
    if (!FormulaValidator::validate(m_formula, &why, folded)) {
        m_compileError = QStringLiteral("formula \"%1\" refused: %2").arg(m_formula, why);
        return false;
    }

    QString body;
    for (const FormulaPiece& piece : splitFormula(m_formula, names)) {
        if (piece.variable.isEmpty()) {
            body += piece.text;
            continue;
        }
        int argument = m_argumentNames.indexOf(piece.variable);
        if (argument < 0) {
            argument = m_argumentNames.size();
            m_argumentNames << piece.variable;
        }
        body += QStringLiteral("v%1").arg(argument);
    }
    QStringList parameters;
    for (int i = 0; i < m_argumentNames.size(); ++i)
        parameters << QStringLiteral("v%1").arg(i);
    // The line break before the closing parenthesis keeps a formula's trailing line comment (none
    // passes the guard, but the function must not depend on that) from swallowing it.
    const QString source =
        QStringLiteral("(function(%1) { return (%2\n); })").arg(parameters.join(QLatin1Char(',')), body);

    if (!m_engine)
        m_engine = std::make_unique<QJSEngine>();
    const QJSValue function = m_engine->evaluate(source, QString(), 1);
    if (function.isError() || !function.isCallable()) {
        m_compileError =
            QStringLiteral("formula \"%1\" does not compile: %2").arg(m_formula, function.toString());
        return false;
    }
    m_function = function;
    for (int i = 0; i < m_argumentNames.size(); ++i)
        m_arguments.append(QJSValue(0.0));
    return true;
}

double CustomMathAlgorithm::evaluate()
{
    if (variablesChanged())
        compile();
    if (!m_compileError.isEmpty()) {
        reportError(m_compileError);
        return 0.0;
    }
    for (int i = 0; i < m_argumentNames.size(); ++i) {
        const double value = m_values.value(m_argumentNames.at(i));
        // An infinite or undefined input has no meaningful result (it gave a refused text before).
        if (!std::isfinite(value)) {
            reportError(QStringLiteral("value of \"%1\" is not finite").arg(m_argumentNames.at(i)));
            return 0.0;
        }
        m_arguments[i] = QJSValue(significant6(value));
    }
    const QJSValue result = m_function.call(m_arguments);
    if (result.isError()) {
        reportError(QStringLiteral("formula \"%1\" failed: %2").arg(substitutedFormula(), result.toString()));
        return 0.0;
    }
    const double value = result.toNumber();
    // NaN (0/0, Math.sqrt(-1)) has no place in the engine's values or its JSON answers.
    if (std::isnan(value)) {
        reportError(QStringLiteral("formula \"%1\" is not a number").arg(substitutedFormula()));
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
