// The archive format's CRC-32: reflected polynomial 0xEDB88320, initial value
// 0xFFFFFFFF, result complemented (the same CRC as zip and PNG).
#pragma once

#include <cstddef>
#include <cstdint>

// The 256-entry byte table; the entry cipher mixes its values into its keys.
const uint32_t* crc32Table();

// Continues a running CRC: start with crc32Start, finish with crc32Finish.
constexpr uint32_t crc32Start = 0xFFFFFFFFu;
uint32_t crc32Update(uint32_t state, const void* bytes, size_t count);
constexpr uint32_t crc32Finish(uint32_t state) { return ~state; }

// The CRC-32 of a whole buffer.
uint32_t crc32(const void* bytes, size_t count);
