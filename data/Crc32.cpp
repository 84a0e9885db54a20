// CRC-32 with a table built at compile time, processed a byte at a time.
#include "data/Crc32.h"

#include <array>

namespace {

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

} // namespace

const uint32_t* crc32Table() { return table.data(); }

uint32_t crc32Update(uint32_t state, const void* bytes, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
        state = table[(state ^ p[i]) & 0xFF] ^ (state >> 8);
    return state;
}

uint32_t crc32(const void* bytes, size_t count)
{
    return crc32Finish(crc32Update(crc32Start, bytes, count));
}
