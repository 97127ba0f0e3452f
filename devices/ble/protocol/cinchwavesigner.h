#pragma once

#include "devices/ble/protocol/cinchwavekeys.h"

#include <QByteArray>

// Signs the belt's configuration commands: the signature is the SHA-256 digest of the message,
// encrypted with AES-128-CBC (zero IV, zero padding) under the model's key, 32 bytes. On the wire
// every byte of message and signature travels as a sign-extended 4-byte big-endian integer.
class CinchwaveSigner
{
public:
    static constexpr int SignatureSize = 32;

    // Empty when the key for the type is not configured.
    static QByteArray signData(const QByteArray& message, const QByteArray& key);
    // The transmitted form of message + signature; empty when the key is not configured.
    static QByteArray signedMessageBytes(const QByteArray& message, const QByteArray& key);
    // Every byte as a sign-extended 32-bit big-endian integer (7F -> 00 00 00 7F, 80 -> FF FF FF 80).
    static QByteArray widen(const QByteArray& bytes);
    // The inverse of widen for the device side; empty unless every group is a valid widened byte.
    static QByteArray narrow(const QByteArray& wide);
};
