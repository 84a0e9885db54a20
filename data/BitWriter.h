// Most-significant-bit-first bit output, the order the unpack decoder reads.
#pragma once

#include <cstdint>
#include <vector>

class BitWriter {
public:
    // Appends the low `count` bits of value (count 0..25), highest first.
    void put(uint32_t value, int count)
    {
        accumulator = (accumulator << count) | (value & ((1u << count) - 1));
        pending += count;
        while (pending >= 8) {
            pending -= 8;
            bytes.push_back(uint8_t(accumulator >> pending));
        }
    }

    // Pads the last byte with zero bits.
    void alignToByte()
    {
        if (pending)
            put(0, 8 - pending);
    }

    uint64_t bitCount() const { return uint64_t(bytes.size()) * 8 + pending; }

    std::vector<uint8_t> bytes;

private:
    uint64_t accumulator = 0;
    int pending = 0; // bits in accumulator not yet in bytes
};
