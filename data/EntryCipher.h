// The archive's version 2.0 entry cipher: a 128-bit block cipher on 16-byte
// blocks whose keys move on after every block with the ciphertext just handled.
#pragma once

#include <cstdint>

class EntryCipher {
public:
    static constexpr int blockSize = 16;      // bytes
    static constexpr int maxPassphrase = 255; // characters taken by setKey

    EntryCipher();
    ~EntryCipher();
    EntryCipher(const EntryCipher&) = delete;
    EntryCipher& operator=(const EntryCipher&) = delete;

    // Keys the cipher from a zero-terminated passphrase (null counts as empty);
    // characters beyond maxPassphrase are ignored.
    void setKey(const char* passphrase);
    void encryptBlock(uint8_t* block);
    void decryptBlock(uint8_t* block);
    void updateKeys(const uint8_t* ciphertext);
    // Clears the key material.
    void wipe();

    uint32_t key[4];          // running key words K0..K3
    uint8_t substitution[256]; // S, a permutation of 0..255

private:
    uint32_t substitute(uint32_t x) const;
    void rounds(uint8_t* block, bool forward) const;
};
