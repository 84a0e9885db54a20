// The .ob3 mesh file: 16-bit little-endian counts, vertices and faces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Ob3Vertex {
    int16_t x, y, z;
};

struct Ob3Face {
    uint16_t vertices[3]; // corner 0, 1, 2
    uint16_t fourth = 0;  // carried by the format, unused by the show
    int16_t texCoords[6]; // s, t per corner in 1/256; t runs opposite to GL's
};

struct Ob3Mesh {
    std::vector<Ob3Vertex> vertices;
    std::vector<Ob3Face> faces;
};

constexpr size_t ob3MaxCount = 65535;
constexpr size_t ob3HeaderBytes = 4;
constexpr size_t ob3VertexBytes = 6;
constexpr size_t ob3FaceBytes = 20;

// False with one line in *error when a count does not fit the format.
bool encodeOb3(const Ob3Mesh& mesh, std::vector<uint8_t>* bytes, std::string* error);
// Reads a whole file image; rejects short data and face indices past the vertices.
bool decodeOb3(const uint8_t* data, size_t size, Ob3Mesh* mesh, std::string* error);
bool readOb3File(const std::string& path, Ob3Mesh* mesh, std::string* error);
