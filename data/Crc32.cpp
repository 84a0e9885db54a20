// CRC-32 with tables built at compile time, eight bytes a step (slicing by eight).
#include "data/Crc32.h"

#include <array>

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

} // namespace

const uint32_t* crc32Table() { return table.data(); }

uint32_t crc32Update(uint32_t state, const void* bytes, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // The state affects only the next four bytes, so it is folded into them, lowest byte first
        // on any host.
        uint32_t lo = state ^ (uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 |
                               uint32_t(p[i + 3]) << 24);
        // The first byte has seven after it in this step and so uses slices[7]; the last has none
        // and uses slices[0].
        state = slices[7][lo & 0xFF] ^ slices[6][(lo >> 8) & 0xFF] ^ slices[5][(lo >> 16) & 0xFF] ^
                slices[4][lo >> 24] ^ slices[3][p[i + 4]] ^ slices[2][p[i + 5]] ^ slices[1][p[i + 6]] ^
                slices[0][p[i + 7]];
    }
    // Up to seven bytes remain: of 20, the last four.
    for (; i < count; ++i)
        state = table[(state ^ p[i]) & 0xFF] ^ (state >> 8);
    return state;
}

uint32_t crc32(const void* bytes, size_t count)
{
    return crc32Finish(crc32Update(crc32Start, bytes, count));
}
