#pragma once

#include <QByteArray>

// One Set-Cookie line of an answer. Characters that would end the header line are removed when
// the cookie is written, so a value taken from a request cannot add headers of its own.
struct HttpCookie
{
    QByteArray name;
    QByteArray value;
    QByteArray comment;
    QByteArray domain;
    int maxAge = 0; // seconds; 0 leaves the attribute out
    QByteArray path;
    bool secure = false;
    bool httpOnly = false;
    QByteArray sameSite;
    int version = 1;

    // The header value, without "Set-Cookie: ".
    QByteArray toByteArray() const;
};
