/*
 * Builds a Set-Cookie header value from the fields, adding each optional attribute only when set
 * and always ending with Version.
 */
#include "httpcookie.h"

namespace {

QByteArray clean(QByteArray text)
{
    // Removing ';' as well keeps a value from starting an attribute of its own.
    text.replace('\r', "").replace('\n', "").replace('\0', "").replace(';', "");
    return text;
}

} // namespace

QByteArray HttpCookie::toByteArray() const
{
    QByteArray line = clean(name) + '=' + clean(value);
    if (!comment.isEmpty())
        line += "; Comment=" + clean(comment);
    if (!domain.isEmpty())
        line += "; Domain=" + clean(domain);
    if (maxAge != 0)
        line += "; Max-Age=" + QByteArray::number(maxAge);
    if (!path.isEmpty())
        line += "; Path=" + clean(path);
    if (secure)
        line += "; Secure";
    if (httpOnly)
        line += "; HttpOnly";
    if (!sameSite.isEmpty())
        line += "; SameSite=" + clean(sameSite);
    line += "; Version=" + QByteArray::number(version);
    return line;
}
