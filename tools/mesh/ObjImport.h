// Reading Wavefront OBJ meshes: positions, texture coordinates and polygons,
// which are cut into triangle fans.
#pragma once

#include "tools/mesh/FloatMesh.h"

#include <string>

// False with one line in *error (naming the line number) on malformed input.
bool parseObj(const std::string& text, FloatMesh* mesh, std::string* error);
bool readObjFile(const std::string& path, FloatMesh* mesh, std::string* error);
