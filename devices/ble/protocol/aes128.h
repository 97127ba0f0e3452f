#pragma once

#include <array>
#include <cstdint>

// AES-128 block encryption (FIPS-197), the cipher of the belt's command signature. Only the
// forward direction is needed: the host signs, the device verifies.
class Aes128
{
public:
    using Block = std::array<uint8_t, 16>;
    using Key = std::array<uint8_t, 16>;

    explicit Aes128(const Key& key);
    ~Aes128();
    Aes128(const Aes128&) = delete;
    Aes128& operator=(const Aes128&) = delete;

    Block encryptBlock(const Block& plain) const;

private:
    std::array<uint8_t, 176> m_roundKeys{}; // 11 round keys; wiped on destruction
};
