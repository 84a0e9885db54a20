// Building the limits, starts and symbol order of a prefix code, and its quick table.
#include "data/DecodeTable.h"

#include <algorithm>
#include <cstring>

namespace {

// The smallest length whose limit lies above v, as codeLength finds it, but moving
// on from the last answer: the limits only grow, and v grows from call to call.
struct LengthWalk {
    const DecodeTable& t;
    int b = 1;
    int at(uint32_t v)
    {
        while (b <= 14 && v >= t.limits[b])
            ++b;
        return b;
    }
};

// The slow path's result for every short peek, so the quick table changes nothing.
void walkQuick(DecodeTable& t)
{
    constexpr int shift = 16 - DecodeTable::quickBits;
    LengthWalk first{t}, last{t};
    for (uint32_t top = 0; top < (1u << DecodeTable::quickBits); ++top) {
        uint32_t v = top << shift;
        int b = first.at(v);
        uint32_t vLast = (v | ((1u << shift) - 1)) & 0xFFFE;
        // Only when every peek with these top bits decodes the same way.
        if (b > DecodeTable::quickBits || last.at(vLast) != b) {
            t.quick[top] = 0;
            continue;
        }
        uint32_t idx = ((v - t.limits[b - 1]) >> (16 - b)) + t.starts[b];
        uint32_t idxLast = ((vLast - t.limits[b - 1]) >> (16 - b)) + t.starts[b];
        if (idx != idxLast)
            t.quick[top] = 0;
        else {
            if (idx >= uint32_t(t.symbolCount))
                idx = 0;
            t.quick[top] = t.symbols[idx] < 4096 ? uint16_t(t.symbols[idx] << 4 | b) : 0;
        }
    }
}

// A code that fits its 16 bits (as every sound encoder's does) gives each short
// code the aligned run of tops it covers, the walk's answer at a fraction of its cost.
void fillQuick(DecodeTable& t, const uint32_t (&n)[16])
{
    constexpr int shift = 16 - DecodeTable::quickBits;
    std::memset(t.quick, 0, sizeof t.quick);
    for (int b = 1; b <= DecodeTable::quickBits; ++b) {
        const uint32_t span = 1u << (DecodeTable::quickBits - b);
        uint32_t top = t.limits[b - 1] >> shift;
        for (uint32_t k = 0; k < n[b]; ++k, top += span) {
            const uint16_t q = uint16_t(t.symbols[t.starts[b] + k] << 4 | b);
            std::fill_n(t.quick + top, span, q);
        }
    }
}

} // namespace

void buildDecodeTable(const uint8_t* lengths, DecodeTable& t, int count)
{
    count = std::clamp(count, 0, DecodeTable::maxSymbols);
    uint32_t n[16] = {};
    for (int i = 0; i < count; ++i)
        ++n[lengths[i] & 15];
    n[0] = 0;

    uint32_t next[16] = {};
    uint64_t code = 0, end = 0; // end: the codes' reach in 16 bits, unclamped
    t.limits[0] = 0;
    t.starts[0] = 0;
    for (int b = 1; b < 16; ++b) {
        code = 2 * (code + n[b]);
        end = code << (15 - b);
        t.limits[b] = uint32_t(std::min<uint64_t>(end, 0xFFFF));
        t.starts[b] = t.starts[b - 1] + n[b - 1];
        next[b] = t.starts[b];
    }
    std::memset(t.symbols, 0, sizeof t.symbols);
    for (int i = 0; i < count; ++i)
        if (int b = lengths[i] & 15)
            t.symbols[next[b]++] = uint32_t(i);
    t.symbolCount = count;
    if (end <= 0x10000)
        fillQuick(t, n);
    else
        walkQuick(t);
}
