// The LZ mode's symbol alphabet and value tables, shared by the unpack decoder and the encoder.
#pragma once

#include <cstdint>

namespace lz {

constexpr int literalSymbols = 256;
constexpr int repeatLast = 256;       // the last match again
constexpr int repeatOlder = 257;      // 257..260: the 1st..4th most recent distance
constexpr int shortMatch = 261;       // 261..268: length 2, distance up to 256
constexpr int tableSwitch = 269;
constexpr int newMatch = 270;         // 270..297: length slot, then a distance
constexpr int mainSymbols = 298;
constexpr int distanceSymbols = 48;
constexpr int repeatLengthSymbols = 28;

constexpr uint8_t lengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
constexpr uint16_t lengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                     24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
constexpr uint8_t distanceBits[48] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                      7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14,
                                      15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
constexpr uint32_t distanceBase[48] = {
    0,      1,      2,      3,      4,      6,      8,      12,     16,     24,     32,     48,
    64,     96,     128,    192,    256,    384,    512,    768,    1024,   1536,   2048,   3072,
    4096,   6144,   8192,   12288,  16384,  24576,  32768,  49152,  65536,  98304,  131072, 196608,
    262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
constexpr uint8_t shortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};
constexpr uint16_t shortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};

constexpr uint32_t windowSize = 1u << 20; // bytes
// Farthest distance the encoder uses: a little inside the window, so a match never
// reaches the byte being written.
constexpr uint32_t maxDistance = windowSize - 512;
constexpr uint32_t maxMatch = 257; // longest length every match kind can carry

// Extra length the decoder adds for far distances.
constexpr uint32_t newMatchBonus(uint32_t distance)
{
    return (distance >= 0x2000) + (distance >= 0x40000);
}
constexpr uint32_t repeatBonus(uint32_t distance)
{
    return (distance >= 0x101) + (distance >= 0x2000) + (distance >= 0x40000);
}

int lengthSlot(uint32_t value);   // value = length minus base and bonus, 0..255
int distanceSlot(uint32_t value); // value = distance - 1, below windowSize
int shortSlot(uint32_t value);    // value = distance - 1, 0..255

} // namespace lz
