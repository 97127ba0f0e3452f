/*
 * Produces the signature for belt commands and converts bytes to and from the widened wire form.
 * signData hashes the message with SHA-256 and encrypts the digest block by block in CBC chaining.
 * signedMessageBytes appends that signature and widens the result, and narrow reverses widen for
 * the receiving side.
 */
#include "devices/ble/protocol/cinchwavesigner.h"

#include "devices/ble/protocol/aes128.h"

#include <QCryptographicHash>

#include <cstdint>

QByteArray CinchwaveSigner::signData(const QByteArray& message, const QByteArray& key)
{
    // Any key that is not 16 bytes long gives an empty signature, which signedMessageBytes passes
    // on as an empty result.
    if (key.size() != 16)
        return {};
    Aes128::Key k{};
    std::copy(key.begin(), key.end(), reinterpret_cast<char*>(k.data()));
    const Aes128 aes(k);
    // The local key copy is cleared once the cipher has been constructed from it.
    k.fill(0);

    QByteArray plain = QCryptographicHash::hash(message, QCryptographicHash::Sha256);
    // A SHA-256 digest is 32 bytes, so this padding does not add bytes and the loop encrypts
    // exactly two blocks.
    if (plain.size() % 16 != 0)
        plain.append(16 - plain.size() % 16, '\0'); // zero padding
    QByteArray out;
    out.reserve(plain.size());
    Aes128::Block chain{}; // zero IV
    for (int at = 0; at < plain.size(); at += 16) {
        Aes128::Block block;
        for (int i = 0; i < 16; ++i)
            block[i] = uint8_t(uint8_t(plain[at + i]) ^ chain[i]);
        chain = aes.encryptBlock(block);
        out.append(reinterpret_cast<const char*>(chain.data()), 16);
    }
    return out;
}

QByteArray CinchwaveSigner::signedMessageBytes(const QByteArray& message, const QByteArray& key)
{
    const QByteArray signature = signData(message, key);
    if (signature.isEmpty())
        return {};
    // An 18-byte message plus its 32-byte signature gives 50 bytes, which widen to 200.
    return widen(message + signature);
}

QByteArray CinchwaveSigner::widen(const QByteArray& bytes)
{
    QByteArray out(bytes.size() * 4, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        // char may be unsigned on some targets; the sign is that of the byte as int8.
        const char fill = int8_t(bytes[i]) < 0 ? char(0xFF) : char(0x00);
        out[4 * i] = fill;
        out[4 * i + 1] = fill;
        out[4 * i + 2] = fill;
        out[4 * i + 3] = bytes[i];
    }
    return out;
}

QByteArray CinchwaveSigner::narrow(const QByteArray& wide)
{
    if (wide.size() % 4 != 0)
        return {};
    QByteArray out(wide.size() / 4, '\0');
    for (int i = 0; i < out.size(); ++i) {
        const char b = wide[4 * i + 3];
        const char fill = int8_t(b) < 0 ? char(0xFF) : char(0x00);
        // A group whose top three bytes disagree with the sign of its last byte, such as 00 00 00
        // 80, makes the whole result empty.
        if (wide[4 * i] != fill || wide[4 * i + 1] != fill || wide[4 * i + 2] != fill)
            return {};
        out[i] = b;
    }
    return out;
}
