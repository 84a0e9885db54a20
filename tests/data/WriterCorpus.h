// Deterministic sample data of the kinds archives carry: text, machine code,
// 16-bit audio, mesh coordinates and noise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// The parts the benchmarks' corpus is made of too.
void put16(std::vector<uint8_t>& out, int value); // little-endian
// A side x side grid as the mesh format lays it out: the vertex count, each vertex's
// x y z from `vertex`, the face count, two triangles a cell.
void appendGridMesh(std::vector<uint8_t>& out, int side, const std::function<std::array<int, 3>(int x, int y)>& vertex);

} // namespace corpus
