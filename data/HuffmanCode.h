// Length-limited Huffman codes from symbol counts, in the canonical order the
// unpack decoder assigns them (by length, then by symbol).
#pragma once

#include <cstdint>
#include <vector>

constexpr int maxCodeLength = 15; // bits

struct HuffmanCode {
    std::vector<uint8_t> lengths; // bits per symbol, 0 = unused
    std::vector<uint16_t> codes;  // right-aligned code of each used symbol
};

// Lengths for counts.size() symbols, none longer than maxLength. The code is always
// complete: fewer than two used symbols are padded to two of length 1, so every
// decoder builds it without complaint.
std::vector<uint8_t> codeLengths(const std::vector<uint32_t>& counts, int maxLength = maxCodeLength);

// Canonical codes for the lengths.
std::vector<uint16_t> canonicalCodes(const std::vector<uint8_t>& lengths);

HuffmanCode buildHuffmanCode(const std::vector<uint32_t>& counts, int maxLength = maxCodeLength);

// Bits the counted symbols take with the lengths; a counted symbol without a code
// makes the result UINT64_MAX.
uint64_t codedBits(const std::vector<uint32_t>& counts, const std::vector<uint8_t>& lengths);
