// Keying, block encryption and decryption, and key movement of the entry cipher.
#include "data/EntryCipher.h"

#include "data/Crc32.h"

#include <bit>
#include <cstring>
#include <string.h>

namespace {

constexpr uint8_t initialSubstitution[256] = {
    215, 19,  149, 35,  73,  197, 192, 205, 249, 28,  16,  119, 48,  221, 2,   42,
    232, 1,   177, 233, 14,  88,  219, 25,  223, 195, 244, 90,  87,  239, 153, 137,
    255, 199, 147, 70,  92,  66,  246, 13,  216, 40,  62,  29,  217, 230, 86,  6,
    71,  24,  171, 196, 101, 113, 218, 123, 93,  91,  163, 178, 202, 67,  44,  235,
    107, 250, 75,  234, 49,  167, 125, 211, 83,  114, 157, 144, 32,  193, 143, 36,
    158, 124, 247, 187, 89,  214, 141, 47,  121, 228, 61,  130, 213, 194, 174, 251,
    97,  110, 54,  229, 115, 57,  152, 94,  105, 243, 212, 55,  209, 245, 63,  11,
    164, 200, 31,  156, 81,  176, 227, 21,  76,  99,  139, 188, 127, 17,  248, 51,
    207, 120, 189, 210, 8,   226, 41,  72,  183, 203, 135, 165, 166, 60,  98,  7,
    122, 38,  155, 170, 69,  172, 252, 238, 39,  134, 59,  128, 236, 27,  240, 80,
    131, 3,   85,  206, 145, 79,  154, 142, 159, 220, 201, 133, 74,  64,  20,  129,
    224, 185, 138, 103, 173, 182, 43,  34,  254, 82,  198, 151, 231, 180, 58,  10,
    118, 26,  102, 12,  50,  132, 22,  191, 136, 111, 162, 179, 45,  4,   148, 108,
    161, 56,  78,  126, 242, 222, 15,  175, 146, 23,  33,  241, 181, 190, 77,  225,
    0,   46,  169, 186, 68,  95,  237, 65,  53,  208, 253, 168, 9,   18,  100, 52,
    116, 184, 160, 96,  109, 37,  30,  106, 140, 104, 150, 5,   204, 117, 112, 84,
};

constexpr uint32_t initialKey[4] = {0xD3A3B879u, 0x3F6D12F7u, 0x7515A235u, 0xA4E7F123u};

// Byte-wise assembly gives the same little-endian word on any host and needs no alignment: 01 02
// 03 04 loads as 0x04030201. The casts come before the shifts so that the top byte is never
// shifted into the sign bit of an int.
uint32_t loadWord(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void storeWord(uint8_t* p, uint32_t w)
{
    p[0] = uint8_t(w);
    p[1] = uint8_t(w >> 8);
    p[2] = uint8_t(w >> 16);
    p[3] = uint8_t(w >> 24);
}

} // namespace

// Key and table start zeroed, so setKey has to run before a block is processed.
EntryCipher::EntryCipher() { wipe(); }

EntryCipher::~EntryCipher() { wipe(); }

void EntryCipher::wipe()
{
    // Unlike a plain memset, explicit_bzero is not dropped as a dead store, which matters in the
    // destructor.
    explicit_bzero(key, sizeof key);
    explicit_bzero(substitution, sizeof substitution);
}

uint32_t EntryCipher::substitute(uint32_t x) const
{
    return uint32_t(substitution[x & 0xFF]) | uint32_t(substitution[(x >> 8) & 0xFF]) << 8 |
           uint32_t(substitution[(x >> 16) & 0xFF]) << 16 | uint32_t(substitution[x >> 24]) << 24;
}

void EntryCipher::setKey(const char* passphrase)
{
    const uint32_t* crc = crc32Table();
    // Both are reloaded from the constants, so the result depends on the passphrase alone and not
    // on an earlier keying.
    std::memcpy(key, initialKey, sizeof key);
    std::memcpy(substitution, initialSubstitution, sizeof substitution);
    // One byte more than maxPassphrase, and zeroed: with an odd length p[i + 1] reads a zero, and
    // the last block encrypted below is zero-padded and stays inside the buffer.
    uint8_t p[256] = {};
    size_t length = passphrase ? strnlen(passphrase, maxPassphrase) : 0;
    std::memcpy(p, passphrase, length);

    for (uint32_t j = 0; j < 256; ++j) {
        for (size_t i = 0; i < length; i += 2) {
            uint32_t s1 = crc[(p[i] - j) & 0xFF] & 0xFF;
            uint32_t s2 = crc[(p[i + 1] + j) & 0xFF] & 0xFF;
            // s1 walks up to s2, wrapping at 256, so there are at most 255 swaps. Its partner
            // gains two per step, as both s1 and k grow: from s1 = 10 with i = 0 the swaps are 10
            // with 11, 11 with 13, 12 with 15. Swapping only reorders the table.
            for (uint32_t k = 1; s1 != s2; ++k) {
                uint8_t& a = substitution[s1];
                uint8_t& b = substitution[(s1 + i + k) & 0xFF];
                uint8_t t = a;
                a = b;
                b = t;
                s1 = (s1 + 1) & 0xFF;
            }
        }
    }
    // The encrypted passphrase is thrown away; what counts is that each encryptBlock moves the key
    // words on. The table must be finished first, since the rounds read it.
    for (size_t i = 0; i < length; i += blockSize)
        encryptBlock(p + i);
    explicit_bzero(p, sizeof p);
}

// One routine serves both directions: decryption only takes the key words in reverse order, from
// key[3] down.
void EntryCipher::rounds(uint8_t* block, bool forward) const
{
    uint32_t a = loadWord(block) ^ key[0];
    uint32_t b = loadWord(block + 4) ^ key[1];
    uint32_t c = loadWord(block + 8) ^ key[2];
    uint32_t d = loadWord(block + 12) ^ key[3];
    for (int n = 0; n < 32; ++n) {
        uint32_t k = key[(forward ? n : 31 - n) & 3];
        uint32_t ta = a ^ substitute((c + std::rotl(d, 11)) ^ k);
        uint32_t tb = b ^ substitute((d ^ std::rotl(c, 17)) + k);
        a = c;
        b = d;
        c = ta;
        d = tb;
    }
    // Storing c, d, a, b undoes the last round's swap of halves, which is what lets the same loop
    // invert itself.
    storeWord(block, c ^ key[0]);
    storeWord(block + 4, d ^ key[1]);
    storeWord(block + 8, a ^ key[2]);
    storeWord(block + 12, b ^ key[3]);
}

void EntryCipher::encryptBlock(uint8_t* block)
{
    rounds(block, true);
    updateKeys(block);
}

void EntryCipher::decryptBlock(uint8_t* block)
{
    // The rounds overwrite the block in place, but the keys must move with the ciphertext, as they
    // did in encryptBlock; hence the copy.
    uint8_t ciphertext[blockSize];
    std::memcpy(ciphertext, block, blockSize);
    rounds(block, false);
    updateKeys(ciphertext);
}

// Each key word takes every fourth byte: key[0] uses bytes 0, 4, 8 and 12. Blocks must therefore
// be handled in the order they were encrypted.
void EntryCipher::updateKeys(const uint8_t* c)
{
    const uint32_t* crc = crc32Table();
    for (int g = 0; g < 4; ++g) {
        key[0] ^= crc[c[4 * g]];
        key[1] ^= crc[c[4 * g + 1]];
        key[2] ^= crc[c[4 * g + 2]];
        key[3] ^= crc[c[4 * g + 3]];
    }
}
