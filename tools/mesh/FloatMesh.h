// A triangle mesh in real coordinates, with texture coordinates per corner, and
// its conversion into the 16-bit .ob3 form.
#pragma once

#include "tools/mesh/Ob3.h"

#include <array>
#include <string>
#include <vector>

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

struct Corner {
    int vertex = 0;
    double s = 0, t = 0; // GL convention: t = 1 at the top of a picture
};

struct FloatMesh {
    std::vector<Vec3> positions;
    std::vector<std::array<Corner, 3>> triangles;

    int addVertex(Vec3 p);
    void addTriangle(Corner a, Corner b, Corner c);
};

struct QuantiseOptions {
    double scale = 1;        // applied to every coordinate before rounding
    bool fit = false;        // choose the scale so the largest |coordinate| becomes fitSize
    double fitSize = 32767;  // format units
};

// Rounds coordinates to 16 bits and texture coordinates to 1/256; fails with one
// line in *error when a count, a coordinate or a texture value does not fit.
bool quantise(const FloatMesh& mesh, const QuantiseOptions& options, Ob3Mesh* out, std::string* error);
