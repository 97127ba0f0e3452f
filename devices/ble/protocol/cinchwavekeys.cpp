/*
 * Loads the two belt signing keys from hex text or a JSON key file, turning each malformed key
 * into an empty key plus an error message that never contains key material.
 */
#include "devices/ble/protocol/cinchwavekeys.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
QByteArray parseKey(const QString& hex, const char* which, QStringList& errors)
{
    // Anchored pattern checked after trimming: exactly 32 hex digits, so 31 or 33 digits, inner
    // spaces or a 0x prefix all fail.
    static const QRegularExpression form(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    const QString text = hex.trimmed();
    if (form.match(text).hasMatch())
        return QByteArray::fromHex(text.toLatin1());
    errors << QStringLiteral("the %1 signing key is not 32 hex digits").arg(QLatin1String(which));
    return {};
}
} // namespace

CinchwaveKeys CinchwaveKeys::fromHex(const QString& eegHex, const QString& emgHex, QString* error)
{
    QStringList errors;
    CinchwaveKeys keys;
    keys.eeg = parseKey(eegHex, "EEG", errors);
    keys.emg = parseKey(emgHex, "EMG", errors);
    // An empty string means both keys parsed; two bad keys give two messages joined by a
    // semicolon.
    if (error)
        *error = errors.join(QStringLiteral("; "));
    return keys;
}

CinchwaveKeys CinchwaveKeys::fromFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open the key file %1").arg(path);
        return {};
    }
    QJsonParseError parseError{};
    // At most 64 KiB is read.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(64 * 1024), &parseError);
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("the key file %1 is not a JSON object").arg(path);
        return {};
    }
    const QJsonObject o = doc.object();
    // A missing or non-string field reads as empty text, which parseKey reports as not 32 hex
    // digits.
    return fromHex(o.value(QStringLiteral("eeg")).toString(), o.value(QStringLiteral("emg")).toString(),
                   error);
}
