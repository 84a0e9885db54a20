// Canonical prefix codes of the unpack decoder: built from code lengths, decoded
// by comparing a 16-bit peek against the left-aligned limit of each length.
#pragma once

#include "data/BitInput.h"

#include <cstdint>

struct DecodeTable {
    static constexpr int maxSymbols = 298; // the largest alphabet (literals, matches, controls)
    static constexpr int quickBits = 10;   // peeks resolved by one lookup

    int symbolCount = 0;
    uint32_t limits[16] = {}; // per length b: end of the 16-bit values of codes up to b bits
    uint32_t starts[16] = {}; // per length b: index in symbols of its first symbol
    uint32_t symbols[maxSymbols] = {}; // by code length, then by value; unset ones are 0
    // Per top quickBits of a peek whose code is that short: symbol << 4 | length; else 0.
    uint16_t quick[1 << quickBits] = {};
};

// lengths: count values, each taken modulo 16; count <= DecodeTable::maxSymbols.
void buildDecodeTable(const uint8_t* lengths, DecodeTable& table, int count);

// The code length a peek (lowest bit cleared) falls in: the smallest b in 1..14 whose
// limit is above it, else 15.
inline int codeLength(const DecodeTable& t, uint32_t v)
{
    const uint32_t* l = t.limits;
    if (v < l[8]) {
        if (v < l[4])
            return v < l[2] ? (v < l[1] ? 1 : 2) : (v < l[3] ? 3 : 4);
        return v < l[6] ? (v < l[5] ? 5 : 6) : (v < l[7] ? 7 : 8);
    }
    if (v < l[12])
        return v < l[10] ? (v < l[9] ? 9 : 10) : (v < l[11] ? 11 : 12);
    return v < l[13] ? 13 : (v < l[14] ? 14 : 15);
}

inline uint32_t decodeSymbol(const DecodeTable& t, BitInput& in)
{
    uint32_t v = in.peek() & 0xFFFE;
    if (uint32_t q = t.quick[v >> (16 - DecodeTable::quickBits)]) {
        in.skip(int(q & 15));
        return q >> 4;
    }
    int b = codeLength(t, v);
    in.skip(b);
    uint32_t idx = ((v - t.limits[b - 1]) >> (16 - b)) + t.starts[b];
    if (idx >= uint32_t(t.symbolCount))
        idx = 0;
    return t.symbols[idx];
}
