// Writes a table set: the mode header, the 19-symbol code-length code and the
// code lengths, sent as differences from the previous set when that is smaller.
#pragma once

#include "data/BitWriter.h"

#include <cstdint>
#include <vector>

constexpr int lzTableSize = 298 + 48 + 28; // literal/length, distance, repeat-length codes
constexpr int audioTableSize = 257;          // per channel
constexpr int maxTableSize = audioTableSize * 4;

struct TableSetHistory {
    uint8_t oldLengths[maxTableSize] = {}; // the previous set's lengths, as the decoder keeps them
    int oldSize = 0;                       // size of the previous set, 0 before the first
};

// Bits the table set would take after the header (the cheapest form).
uint64_t tableSetBits(const TableSetHistory& history, const std::vector<uint8_t>& lengths);

// Writes the whole table set (header included). channels 0 = LZ mode, 1..4 = multimedia.
void writeTableSet(BitWriter& out, TableSetHistory& history, int channels, const std::vector<uint8_t>& lengths);
