#pragma once

#include <QSet>
#include <QString>

// Guard in front of the script engine that evaluates custom formulas. Formulas come from settings
// that the command API can write, so only plain arithmetic is let through:
//   numbers (decimal without leading zeros, optional fraction and exponent), + - * / % (binary), unary + and
//   -, parentheses, comparisons (< > <= >= == != === !==), the conditional a ? b : c, calls of the Math
//   functions (Math.max(...), Math.sqrt(...), ...) and the Math constants (Math.PI, ...), white space,
//   and the names of the variables given (whole identifiers matched ignoring case, not next to a
//   "."), each one operand.
// Everything else is refused: other identifiers, assignments, ++ and --, property access other than the Math
// members, brackets, strings, semicolons, commas outside a call. Texts longer than kMaxLength or nested
// deeper than kMaxDepth are refused too. What passes contains no loop and no user function, so its evaluation
// time is bounded by its length; no watchdog is needed.
class FormulaValidator
{
public:
    static constexpr int kMaxLength = 4096;
    static constexpr int kMaxDepth = 64;

    // True when the text is an acceptable formula; otherwise false and *error (when given) says
    // what was refused and where. variables: the accepted variable names, case-folded
    // (QString::toCaseFolded()).
    static bool validate(const QString& text, QString* error = nullptr,
                         const QSet<QString>& variables = QSet<QString>());
};
