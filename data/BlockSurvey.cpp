// A byte histogram and a small table of 8-byte strings: both far cheaper than a parse.
#include "data/BlockSurvey.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

bool nearUniform(const uint8_t* bytes, size_t size)
{
    constexpr double uniformShare = 0.995; // of 8 bits a byte
    uint32_t counts[256] = {};
    for (size_t i = 0; i < size; ++i)
        ++counts[bytes[i]];
    const double n = double(size);
    double bits = 0;
    for (uint32_t c : counts)
        if (c)
            bits -= double(c) * std::log2(double(c) / n);
    return size > 0 && bits >= uniformShare * 8 * n;
}

bool repeatsInside(const uint8_t* bytes, size_t size)
{
    constexpr int tableBits = 15;
    constexpr size_t word = 8; // bytes
    std::vector<uint32_t> last(size_t(1) << tableBits, UINT32_MAX); // per hash: the last position
    const size_t allowed = size / 512;
    size_t repeats = 0;
    for (size_t i = 0; i + word <= size; ++i) {
        // Little-endian on every machine: which strings share a slot decides the
        // count, and so the archive's bytes.
        uint64_t v;
        std::memcpy(&v, bytes + i, word);
        if constexpr (std::endian::native == std::endian::big)
            v = __builtin_bswap64(v);
        uint32_t& slot = last[size_t((v * 0x9E3779B97F4A7C15ull) >> (64 - tableBits))];
        if (slot != UINT32_MAX && std::memcmp(bytes + slot, bytes + i, word) == 0 && ++repeats > allowed)
            return true;
        slot = uint32_t(i);
    }
    return false;
}
