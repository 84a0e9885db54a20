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
void buildQuick(DecodeTable& t)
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

} // namespace

void buildDecodeTable(const uint8_t* lengths, DecodeTable& t, int count)
{
    count = std::clamp(count, 0, DecodeTable::maxSymbols);
    uint32_t n[16] = {};
    for (int i = 0; i < count; ++i)
        ++n[lengths[i] & 15];
    n[0] = 0;

    uint32_t next[16] = {};
    uint64_t code = 0;
    t.limits[0] = 0;
    t.starts[0] = 0;
    for (int b = 1; b < 16; ++b) {
        code = 2 * (code + n[b]);
        t.limits[b] = uint32_t(std::min<uint64_t>(code << (15 - b), 0xFFFF));
        t.starts[b] = t.starts[b - 1] + n[b - 1];
        next[b] = t.starts[b];
    }
    std::memset(t.symbols, 0, sizeof t.symbols);
    for (int i = 0; i < count; ++i)
        if (int b = lengths[i] & 15)
            t.symbols[next[b]++] = uint32_t(i);
    t.symbolCount = count;
    buildQuick(t);
}
