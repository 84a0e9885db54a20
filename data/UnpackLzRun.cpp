// The decoder's fast path for LZ symbols: each decoded from one 64-bit load, with
// the checks of the main loop made before every symbol as there.
#include "data/UnpackDecoder.h"

#include "data/LzSymbols.h"

#include <algorithm>
#include <cstring>

namespace {

// Bits of one load, taken from its top; a load holds every bit one LZ symbol can
// need (15 + 5 + 15 + 16).
struct LoadedBits {
    uint64_t w;
    uint32_t used = 0;

    uint32_t take(uint32_t n)
    {
        if (n == 0)
            return 0;
        uint32_t v = uint32_t((w << used) >> (64 - n));
        used += n;
        return v;
    }

    uint32_t symbol(const DecodeTable& t)
    {
        uint32_t v = uint32_t((w << used) >> 48) & 0xFFFE;
        if (uint32_t q = t.quick[v >> (16 - DecodeTable::quickBits)]) {
            used += q & 15;
            return q >> 4;
        }
        int b = codeLength(t, v);
        used += uint32_t(b);
        uint32_t idx = ((v - t.limits[b - 1]) >> (16 - b)) + t.starts[b];
        return t.symbols[idx < uint32_t(t.symbolCount) ? idx : 0];
    }
};

constexpr uint32_t longestSymbolOutput = 262; // bytes: the longest match with its additions

template <size_t n>
[[gnu::always_inline]] inline void move(uint8_t* dst, const uint8_t* src, uint32_t at)
{
    std::memcpy(dst + at, src + at, n);
}

// Copies in steps of `step` bytes, the last step ending at the length: each step
// reads only bytes written before it, since the distance is at least the step.
template <size_t step>
[[gnu::always_inline]] inline void copySteps(uint8_t* dst, const uint8_t* src, uint32_t length)
{
    uint32_t i = 0;
    for (; i + step < length; i += step)
        move<step>(dst, src, i);
    move<step>(dst, src, length - step);
}

// A match inside the window as a byte-by-byte copy leaves it (src = dst - distance,
// length >= 2), but in a few wide moves: where the length is within the distance
// source and destination are apart, so two moves that overlap each other cover it.
[[gnu::always_inline]] inline void copyMatch(uint8_t* dst, const uint8_t* src, uint32_t length, uint32_t distance)
{
    if (length <= distance && length <= 16) {
        if (length >= 8) {
            move<8>(dst, src, 0);
            move<8>(dst, src, length - 8);
        } else if (length >= 4) {
            move<4>(dst, src, 0);
            move<4>(dst, src, length - 4);
        } else {
            move<2>(dst, src, 0);
            move<2>(dst, src, length - 2);
        }
    } else if (distance >= 16) {
        copySteps<16>(dst, src, length);
    } else if (distance >= 8) {
        copySteps<8>(dst, src, length);
    } else if (distance == 1) {
        std::memset(dst, src[0], length);
    } else {
        for (uint32_t i = 0; i < length; ++i)
            dst[i] = src[i];
    }
}

} // namespace

// Decodes LZ symbols for as long as none of the checks the main loop makes before
// each symbol can come true, and no write can reach the window's end; false when it
// decoded none. A table switch it meets is left for the caller (tableSwitch).
bool UnpackDecoder::decodeLzRun(bool& tableSwitch)
{
    // 64 bits short of the end, so that no symbol of the run can read past it.
    const int64_t stop = std::min<int64_t>(int64_t(mainRefillAt) * 8 + 7, int64_t(in.inEnd) * 8 - 64);
    tableSwitch = false;
    if (stop < 0)
        return false;
    const uint32_t stopBit = uint32_t(stop);
    uint32_t bitPos = uint32_t(in.inPos * 8 + in.inBit);
    uint32_t pos = writePos;
    int64_t left = remaining;
    // Locals, as the byte stores below could otherwise alias any member.
    uint8_t* const out = window;
    const DecodeTable& literals = ld;
    // The last position a symbol may start at: the longest symbol still fits the
    // window, and stops short of the undelivered bytes by the flush margin (the main
    // loop's flush check, which cannot come true before it).
    const uint32_t gap = (flushPos - pos) & windowMask;
    const int64_t posLimit = std::min<int64_t>(windowSize - longestSymbolOutput,
                                               int64_t(pos) + (gap == 0 ? windowSize : gap) - flushMargin);
    bool any = false;
    while (left >= 0 && bitPos <= stopBit && pos <= posLimit) {
        LoadedBits b{loadBits(in.bytes, bitPos)};
        uint32_t s = b.symbol(literals);
        any = true;
        if (s < 256) {
            out[pos++] = uint8_t(s);
            --left;
            // More literals from the same load while it holds a peek's 16 bits, each
            // within the bounds of a symbol of its own; the load is kept shifted to the
            // next code, so each literal waits on one lookup and one shift.
            const int64_t lastStart = std::min<int64_t>(posLimit, int64_t(pos) + left);
            const uint32_t lastUsed = std::min<uint32_t>(41, stopBit - bitPos);
            uint64_t rest = b.w << b.used;
            uint32_t used = b.used;
            while (used <= lastUsed && pos <= lastStart) {
                const uint32_t q = literals.quick[rest >> (64 - DecodeTable::quickBits)];
                if (q == 0 || q >= 256u << 4)
                    break;
                rest <<= q & 15;
                used += q & 15;
                out[pos++] = uint8_t(q >> 4);
                --left;
            }
            bitPos += used;
            continue;
        }
        if (s == 269) {
            bitPos += b.used;
            tableSwitch = true;
            break;
        }
        uint32_t length, distance;
        if (s >= 270) {
            uint32_t i = s - 270;
            length = lz::lengthBase[i] + 3 + b.take(lz::lengthBits[i]);
            uint32_t d = b.symbol(dd);
            distance = lz::distanceBase[d] + 1 + b.take(lz::distanceBits[d]);
            length += (distance >= 0x40000) + (distance >= 0x2000);
        } else if (s == 256) {
            length = lastLength;
            distance = lastDist;
        } else if (s <= 260) {
            distance = oldDist[(oldDistCount - s) & 3];
            uint32_t r = b.symbol(rd);
            length = lz::lengthBase[r] + 2 + b.take(lz::lengthBits[r]);
            length += (distance >= 0x40000) + (distance >= 0x2000) + (distance >= 0x101);
        } else {
            uint32_t i = s - 261;
            length = 2;
            distance = lz::shortBase[i] + 1 + b.take(lz::shortBits[i]);
        }
        bitPos += b.used;
        lastDist = distance;
        oldDist[oldDistCount & 3] = distance;
        ++oldDistCount;
        lastLength = length;
        left -= length;
        const uint32_t from = (pos - distance) & windowMask;
        if (from < pos && length >= 2 && pos + length <= windowSize) {
            copyMatch(out + pos, out + from, length, distance);
            pos += length;
        } else {
            for (uint32_t i = 0; i < length; ++i) {
                out[pos] = out[(pos - distance) & windowMask];
                pos = (pos + 1) & windowMask;
            }
        }
    }
    in.inPos = int(bitPos >> 3);
    in.inBit = int(bitPos & 7);
    writePos = pos;
    remaining = left;
    return any;
}

