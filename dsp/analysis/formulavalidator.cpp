/*
 * Checks formula text in two passes before it reaches the script engine. tokenize() splits the
 * text into numbers, identifiers and a small set of punctuation, refusing anything outside that
 * set. Parser then walks the tokens by recursive descent through the conditional, comparison,
 * additive, multiplicative, unary and primary levels. Identifiers pass only as given variable
 * names, compared case-folded, or as Math constants and Math function calls. validate() caps the
 * length, runs both passes and reports the first refusal with a one-based position or "at the
 * end".
 */
#include "dsp/analysis/formulavalidator.h"

#include <QSet>
#include <QVector>

namespace {

// End is always appended last on success, so the parser can look at the token after any real token
// without a bounds check.
enum class Tok {
    Number,
    Identifier,
    Operator, // + - * / % < > <= >= == != === !==
    LParen,
    RParen,
    Question,
    Colon,
    Comma,
    Dot,
    End,
};

struct Token
{
    Tok type;
    QString text;
    // The zero-based offset of the token's first character; messages add 1 to it.
    int position;
};

// The only Math functions a call may name; any other member is refused by mathMember().
const QSet<QString>& mathFunctions()
{
    static const QSet<QString> names{
        QStringLiteral("abs"),    QStringLiteral("acos"),  QStringLiteral("acosh"),  QStringLiteral("asin"),
        QStringLiteral("asinh"),  QStringLiteral("atan"),  QStringLiteral("atanh"),  QStringLiteral("atan2"),
        QStringLiteral("cbrt"),   QStringLiteral("ceil"),  QStringLiteral("clz32"),  QStringLiteral("cos"),
        QStringLiteral("cosh"),   QStringLiteral("exp"),   QStringLiteral("expm1"),  QStringLiteral("floor"),
        QStringLiteral("fround"), QStringLiteral("hypot"), QStringLiteral("imul"),   QStringLiteral("log"),
        QStringLiteral("log10"),  QStringLiteral("log1p"), QStringLiteral("log2"),   QStringLiteral("max"),
        QStringLiteral("min"),    QStringLiteral("pow"),   QStringLiteral("random"), QStringLiteral("round"),
        QStringLiteral("sign"),   QStringLiteral("sin"),   QStringLiteral("sinh"),   QStringLiteral("sqrt"),
        QStringLiteral("tan"),    QStringLiteral("tanh"),  QStringLiteral("trunc"),
    };
    return names;
}

const QSet<QString>& mathConstants()
{
    static const QSet<QString> names{
        QStringLiteral("E"),     QStringLiteral("LN10"), QStringLiteral("LN2"),     QStringLiteral("LOG10E"),
        QStringLiteral("LOG2E"), QStringLiteral("PI"),   QStringLiteral("SQRT1_2"), QStringLiteral("SQRT2"),
    };
    return names;
}

// Accepts ASCII digits only, unlike QChar::isDigit, so digits of other scripts never start a
// number.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Letters beyond ASCII too: a variable may be named in the user's language. Such a name never
// reaches the script engine (the formula's variables become arguments of generated names).
bool isIdentStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_') ||
           c == QLatin1Char('$') || (c.unicode() > 127 && c.isLetter());
}

// isIdentStart already covers non-ASCII letters; the last clause adds non-ASCII numbers, so a name
// may continue with digits from other scripts.
bool continuesIdent(QChar c)
{
    return isIdentStart(c) || isDigit(c) || (c.unicode() > 127 && c.isLetterOrNumber());
}

bool tokenize(const QString& s, QVector<Token>* tokens, QString* error)
{
    const int n = s.size();
    int i = 0;
    // Positions in messages are one-based, so a fault at index 0 reads "position 1".
    auto fail = [&](const QString& what, int at) {
        *error = QStringLiteral("%1 at position %2").arg(what).arg(at + 1);
        return false;
    };
    while (i < n) {
        const QChar c = s[i];
        // Only these four white-space characters are skipped; any other, such as a form feed,
        // falls to the default case below and is refused.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r')) {
            ++i;
            continue;
        }
        const int start = i;
        // A number starts with a digit, or with a dot followed by a digit. So ".5" is a number,
        // while the dot in "Math.PI", which is followed by a letter, becomes a Dot token.
        if (isDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isDigit(s[i + 1]))) {
            // "010" is octal to the script engine and "01.5" no number at all.
            if (c == QLatin1Char('0') && i + 1 < n && isDigit(s[i + 1]))
                return fail(QStringLiteral("number with a leading zero"), start);
            while (i < n && isDigit(s[i]))
                ++i;
            if (i < n && s[i] == QLatin1Char('.')) {
                ++i;
                while (i < n && isDigit(s[i]))
                    ++i;
            }
            // The exponent is taken only when digits follow its optional sign; otherwise i stays
            // on the "e". For example, "1e" is then refused by the check below as the malformed
            // number "1e".
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && isDigit(s[j])) {
                    i = j;
                    while (i < n && isDigit(s[i]))
                        ++i;
                }
            }
            // "2x" or "1.5.3" is no number the script engine would read either.
            if (i < n && (isIdentStart(s[i]) || isDigit(s[i]) || s[i] == QLatin1Char('.')))
                return fail(QStringLiteral("malformed number \"%1\"").arg(s.mid(start, i - start + 1)),
                            start);
            tokens->append({Tok::Number, s.mid(start, i - start), start});
            continue;
        }
        if (isIdentStart(c)) {
            while (i < n && continuesIdent(s[i]))
                ++i;
            tokens->append({Tok::Identifier, s.mid(start, i - start), start});
            continue;
        }
        // Up to three characters are examined so that the longest operator wins: "===" before
        // "==", and "==" before "=".
        const QString rest = s.mid(i, 3);
        // Refused wherever it appears, because the script engine reads "a--b" as a decrement. With
        // a space between the signs, "a- -b" passes as two operators.
        if (rest.startsWith(QLatin1String("++")) || rest.startsWith(QLatin1String("--")))
            return fail(QStringLiteral("increment or decrement \"%1\"").arg(rest.left(2)), start);
        if (rest == QLatin1String("===") || rest == QLatin1String("!==")) {
            tokens->append({Tok::Operator, rest, start});
            i += 3;
            continue;
        }
        const QString two = rest.left(2);
        if (two == QLatin1String("<=") || two == QLatin1String(">=") || two == QLatin1String("==") ||
            two == QLatin1String("!=")) {
            tokens->append({Tok::Operator, two, start});
            i += 2;
            continue;
        }
        // Single-character operators. The checks below refuse compound forms that the script
        // engine would read as assignment, exponentiation, shifts or comments.
        switch (c.unicode()) {
        case '+':
        case '-':
        case '*':
        case '/':
        case '%':
        case '<':
        case '>':
            // For example, "a+=1" fails at the "+", reported as position 2.
            if (i + 1 < n && s[i + 1] == QLatin1Char('='))
                return fail(QStringLiteral("assignment \"%1=\"").arg(c), start);
            if (c == QLatin1Char('*') && i + 1 < n && s[i + 1] == QLatin1Char('*'))
                return fail(QStringLiteral("operator \"**\""), start);
            // "<<" and ">>" (and therefore ">>>") are refused here. "<>" is two different
            // characters, so it tokenizes as two operators and the parser later refuses the ">".
            if ((c == QLatin1Char('<') || c == QLatin1Char('>')) && i + 1 < n && s[i + 1] == c)
                return fail(QStringLiteral("shift operator"), start);
            if (c == QLatin1Char('/') && i + 1 < n &&
                (s[i + 1] == QLatin1Char('/') || s[i + 1] == QLatin1Char('*')))
                return fail(QStringLiteral("comment"), start);
            tokens->append({Tok::Operator, QString(c), start});
            break;
        case '(': tokens->append({Tok::LParen, QString(c), start}); break;
        case ')': tokens->append({Tok::RParen, QString(c), start}); break;
        case '?': tokens->append({Tok::Question, QString(c), start}); break;
        case ':': tokens->append({Tok::Colon, QString(c), start}); break;
        case ',': tokens->append({Tok::Comma, QString(c), start}); break;
        case '.': tokens->append({Tok::Dot, QString(c), start}); break;
        // Only a lone "=" reaches this case, because "==" and "===" were matched above.
        case '=': return fail(QStringLiteral("assignment \"=\""), start);
        default: return fail(QStringLiteral("character \"%1\" not allowed").arg(c), start);
        }
        ++i;
    }
    // End carries the text length as its position, so faults at the end can still be located.
    tokens->append({Tok::End, QString(), n});
    return true;
}

// Recursive descent over the accepted grammar; builds nothing, only checks.
class Parser
{
public:
    // Keeps references to the tokens, the error string and the variable set, so all three must
    // outlive the parser. validate() ensures this by using it as a temporary.
    Parser(const QVector<Token>& tokens, QString* error, const QSet<QString>& variables)
        : m_tokens(tokens), m_error(error), m_variables(variables)
    {
    }

    bool parseAll()
    {
        // Starts at depth 0. A token left over after a complete expression fails; for example, "1
        // 2" gives unexpected "2" at position 3.
        if (!conditional(0))
            return false;
        if (peek().type != Tok::End)
            return fail(QStringLiteral("unexpected \"%1\"").arg(peek().text));
        return true;
    }

private:
    // m_pos never passes End: each step that consumes a token first checks the current token's
    // type, and End is never consumed.
    const Token& peek() const { return m_tokens[m_pos]; }
    bool isOperator(std::initializer_list<const char*> ops) const
    {
        if (peek().type != Tok::Operator)
            return false;
        for (const char* op : ops) {
            if (peek().text == QLatin1String(op))
                return true;
        }
        return false;
    }
    // Always returns false, so callers can write return fail(...); the message is stored through
    // m_error.
    bool fail(const QString& what)
    {
        if (peek().type == Tok::End)
            *m_error = QStringLiteral("%1 at the end").arg(what);
        else
            *m_error = QStringLiteral("%1 at position %2").arg(what).arg(peek().position + 1);
        return false;
    }

    // Depth rises by one per parenthesis, conditional branch and Math argument, not per binary
    // operator. So "a+b+c+..." of any length stays at depth 0 and is bounded only by the length
    // cap.
    bool conditional(int depth)
    {
        if (depth > FormulaValidator::kMaxDepth)
            return fail(QStringLiteral("nesting too deep"));
        if (!comparison(depth))
            return false;
        // Both branches are parsed one level deeper, so a?b:c?d:e groups to the right, as the
        // script language reads it.
        if (peek().type == Tok::Question) {
            ++m_pos;
            if (!conditional(depth + 1))
                return false;
            if (peek().type != Tok::Colon)
                return fail(QStringLiteral("\":\" expected"));
            ++m_pos;
            return conditional(depth + 1);
        }
        return true;
    }

    bool comparison(int depth)
    {
        if (!additive(depth))
            return false;
        // Comparisons chain left to right, so "1<2<3" passes here, just as the script engine
        // accepts it.
        while (isOperator({"<", ">", "<=", ">=", "==", "!=", "===", "!=="})) {
            ++m_pos;
            if (!additive(depth))
                return false;
        }
        return true;
    }

    bool additive(int depth)
    {
        if (!multiplicative(depth))
            return false;
        while (isOperator({"+", "-"})) {
            ++m_pos;
            if (!multiplicative(depth))
                return false;
        }
        return true;
    }

    bool multiplicative(int depth)
    {
        if (!unary(depth))
            return false;
        while (isOperator({"*", "/", "%"})) {
            ++m_pos;
            if (!unary(depth))
                return false;
        }
        return true;
    }

    bool unary(int depth)
    {
        int signs = 0;
        // Signs are looped over rather than recursed into, but they are still counted; for
        // example, "- -a" passes, and a run of more than kMaxDepth signs fails.
        while (isOperator({"+", "-"})) {
            ++m_pos;
            if (++signs > FormulaValidator::kMaxDepth)
                return fail(QStringLiteral("nesting too deep"));
        }
        return primary(depth);
    }

    bool primary(int depth)
    {
        const Token& t = peek();
        switch (t.type) {
        case Tok::Number: ++m_pos; return true;
        case Tok::LParen:
            ++m_pos;
            if (!conditional(depth + 1))
                return false;
            if (peek().type != Tok::RParen)
                return fail(QStringLiteral("\")\" expected"));
            ++m_pos;
            return true;
        // A variable named "math" does not shadow Math.PI, because isVariable refuses any
        // identifier next to a dot, and the token then goes to mathMember().
        case Tok::Identifier:
            if (isVariable()) {
                ++m_pos;
                return true;
            }
            return mathMember(depth);
        // Reached for input such as "1+", which yields "value expected at the end". By contrast,
        // "()" fails as an unexpected ")" in the default case.
        case Tok::End: return fail(QStringLiteral("value expected"));
        default: return fail(QStringLiteral("unexpected \"%1\"").arg(t.text));
        }
    }

    bool mathMember(int depth)
    {
        const Token& id = peek();
        // Any other identifier fails here, including a Math function written without the prefix,
        // such as "sqrt(2)".
        if (id.text != QLatin1String("Math"))
            return fail(QStringLiteral("unknown name \"%1\"").arg(id.text));
        ++m_pos;
        if (peek().type != Tok::Dot)
            return fail(QStringLiteral("\"Math\" may only be used as Math.function(...) or a Math constant"));
        ++m_pos;
        if (peek().type != Tok::Identifier)
            return fail(QStringLiteral("Math member expected"));
        const QString member = peek().text;
        // Constants are checked first. In "Math.PI(2)" the "(" is left for the callers, and
        // parseAll() then fails on it as unexpected.
        if (mathConstants().contains(member)) {
            ++m_pos;
            return true;
        }
        if (!mathFunctions().contains(member))
            return fail(QStringLiteral("unknown Math member \"%1\"").arg(member));
        ++m_pos;
        if (peek().type != Tok::LParen)
            return fail(QStringLiteral("\"(\" expected after Math.%1").arg(member));
        ++m_pos;
        // Any number of arguments passes, zero included, as in Math.random().
        if (peek().type != Tok::RParen) {
            for (;;) {
                if (!conditional(depth + 1))
                    return false;
                // A trailing comma, as in Math.max(1,), fails because the next conditional meets
                // ")" where a value is expected.
                if (peek().type == Tok::Comma) {
                    ++m_pos;
                    continue;
                }
                break;
            }
        }
        if (peek().type != Tok::RParen)
            return fail(QStringLiteral("\")\" expected"));
        ++m_pos;
        return true;
    }

    // The identifier at the current position is a variable: a given name, not a member (next to
    // a ".").
    bool isVariable() const
    {
        // The set is compared with the case-folded token text, so "Beta1" matches an entry
        // "beta1". An empty set refuses every name.
        if (m_variables.isEmpty() || !m_variables.contains(peek().text.toCaseFolded()))
            return false;
        const bool afterDot = m_pos > 0 && m_tokens[m_pos - 1].type == Tok::Dot;
        // Reading m_pos + 1 is in range because the current token is an identifier, so End still
        // follows it.
        const bool beforeDot = m_tokens[m_pos + 1].type == Tok::Dot;
        return !afterDot && !beforeDot;
    }

    const QVector<Token>& m_tokens;
    QString* m_error;
    const QSet<QString>& m_variables;
    int m_pos = 0;
};

} // namespace

bool FormulaValidator::validate(const QString& text, QString* error, const QSet<QString>& variables)
{
    QString message;
    bool ok = false;
    // The length is checked before tokenizing, so an oversized text is never scanned.
    if (text.size() > kMaxLength) {
        message = QStringLiteral("formula longer than %1 characters").arg(kMaxLength);
    } else {
        QVector<Token> tokens;
        if (tokenize(text, &tokens, &message)) {
            // A single token can only be End, meaning the text was empty or held only white space.
            if (tokens.size() == 1)
                message = QStringLiteral("empty formula");
            else
                ok = Parser(tokens, &message, variables).parseAll();
        }
    }
    // The error pointer may be null. On success the string is cleared rather than left as it was.
    if (error)
        *error = ok ? QString() : message;
    return ok;
}
