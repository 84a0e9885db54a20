// The unpack decoder's input: a block of packed bytes read most significant bit first.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

struct BitInput {
    static constexpr int bufferSize = 8192; // bytes read at the first fill
    static constexpr int keptBytes = 32;    // bytes carried to the start at a refill
    static constexpr int slack = 32;        // zero bytes past the end: peeks and part blocks

    uint8_t bytes[bufferSize + slack];
    int inPos = 0; // byte index
    int inBit = 0; // bit index in the byte, 0 = most significant
    int inTop = 0; // valid bytes as the format counts them (see UnpackDecoder::refill)
    int inEnd = 0; // valid bytes in fact: reading past them means the data ran out

    uint32_t peek() const
    {
        uint32_t v = uint32_t(bytes[inPos]) << 16 | uint32_t(bytes[inPos + 1]) << 8 | bytes[inPos + 2];
        return (v >> (8 - inBit)) & 0xFFFF;
    }

    void skip(int n)
    {
        inBit += n;
        inPos += inBit >> 3;
        inBit &= 7;
    }

    uint32_t getBits(int n)
    {
        uint32_t v = peek() >> (16 - n);
        skip(n);
        return v;
    }

    bool overrun() const { return int64_t(inPos) * 8 + inBit > int64_t(inEnd) * 8; }
};

// The next 57 or more bits at bitPos of bytes, left-aligned in 64 bits; reads 8 bytes.
inline uint64_t loadBits(const uint8_t* bytes, uint32_t bitPos)
{
    uint64_t w;
    std::memcpy(&w, bytes + (bitPos >> 3), sizeof w);
    if constexpr (std::endian::native == std::endian::little)
        w = __builtin_bswap64(w);
    return w << (bitPos & 7);
}
