// CRC-32 with tables built at compile time, eight bytes a step (slicing by eight),
// and on x86-64 processors with carry-less multiplication, 64 bytes a step by folding.
#include "data/Crc32.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Folds input into a running 32-bit state, eight bytes at a time through eight tables and the rest
// singly. The state passes between updates uncomplemented, so a buffer fed in pieces gives the
// same CRC as in one go.
constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> table = makeTable();

// slices[k][b]: the CRC of byte b followed by k zero bytes.
constexpr std::array<std::array<uint32_t, 256>, 8> makeSlices()
{
    std::array<std::array<uint32_t, 256>, 8> s{};
    s[0] = table;
    for (int k = 1; k < 8; ++k)
        for (int b = 0; b < 256; ++b)
            s[k][b] = (s[k - 1][b] >> 8) ^ table[s[k - 1][b] & 0xFF];
    return s;
}

constexpr auto slices = makeSlices();

uint32_t sliced(uint32_t state, const uint8_t* p, size_t count);

#if defined(__x86_64__)
// Folding by carry-less multiplication: four 128-bit lanes are folded forward 512
// bits at a time, then into one, then reduced to 32 bits (Barrett). The constants
// are powers of x modulo the polynomial, bit-reflected, for those fold distances.
__attribute__((target("pclmul,sse2"))) inline __m128i load(const uint8_t* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

__attribute__((target("pclmul,sse2"))) uint32_t folded(uint32_t state, const uint8_t* p, size_t count)
{
    const __m128i by4 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i by1 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i to32 = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i barrett = _mm_set_epi64x(0x1F7011641, 0x1DB710641);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(state)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    p += 64;
    count -= 64;
    for (; count >= 64; p += 64, count -= 64) {
        x1 = fold(x1, by4, load(p));
        x2 = fold(x2, by4, load(p + 16));
        x3 = fold(x3, by4, load(p + 32));
        x4 = fold(x4, by4, load(p + 48));
    }
    x1 = fold(fold(fold(x1, by1, x2), by1, x3), by1, x4);
    for (; count >= 16; p += 16, count -= 16)
        x1 = fold(x1, by1, load(p));
    // 128 bits to 64, then to 32 and the Barrett reduction.
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, by1, 0x10), _mm_srli_si128(x1, 8));
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), to32, 0x00), _mm_srli_si128(x1, 4));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return sliced(uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4))), p, count);
}

bool canFold()
{
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return can;
}
#endif

} // namespace

const uint32_t* crc32Table() { return table.data(); }

uint32_t crc32Update(uint32_t state, const void* bytes, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
#if defined(__x86_64__)
    if (count >= 64 && canFold())
        return folded(state, p, count);
#endif
    return sliced(state, p, count);
}

namespace {

uint32_t sliced(uint32_t state, const uint8_t* p, size_t count)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint32_t lo = state ^ (uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 |
                               uint32_t(p[i + 3]) << 24);
        state = slices[7][lo & 0xFF] ^ slices[6][(lo >> 8) & 0xFF] ^ slices[5][(lo >> 16) & 0xFF] ^
                slices[4][lo >> 24] ^ slices[3][p[i + 4]] ^ slices[2][p[i + 5]] ^ slices[1][p[i + 6]] ^
                slices[0][p[i + 7]];
    }
    for (; i < count; ++i)
        state = table[(state ^ p[i]) & 0xFF] ^ (state >> 8);
    return state;
}

} // namespace

uint32_t crc32(const void* bytes, size_t count)
{
    return crc32Finish(crc32Update(crc32Start, bytes, count));
}
