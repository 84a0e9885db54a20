// Deterministic sample data of the kinds archives carry: text, machine code,
// 16-bit audio, mesh coordinates and noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corpus {

std::vector<uint8_t> text(size_t bytes, uint32_t seed = 1);
std::vector<uint8_t> noise(size_t bytes, uint32_t seed = 1);
// Interleaved 16-bit little-endian samples of a few mixed tones.
std::vector<uint8_t> audio16(size_t bytes, int channels = 2, uint32_t seed = 1);
// A grid mesh: vertex count, x y z as 16-bit values, then triangle indices.
std::vector<uint8_t> mesh(int side);
// Structured binary records with repeats at long distances.
std::vector<uint8_t> records(size_t bytes, uint32_t seed = 1);

} // namespace corpus
