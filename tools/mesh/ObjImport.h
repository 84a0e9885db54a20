// Reading Wavefront OBJ meshes: positions, texture coordinates and polygons,
// which are cut into triangle fans.
#pragma once

#include "tools/mesh/FloatMesh.h"

#include <istream>
#include <string>

// False with one line in *error (naming the line number) on malformed input, on a
// mesh without faces, and as soon as a count passes the mesh format's limit, so an
// input of any size is read in bounded memory.
bool parseObj(std::istream& lines, FloatMesh* mesh, std::string* error);
bool parseObj(const std::string& text, FloatMesh* mesh, std::string* error);
bool readObjFile(const std::string& path, FloatMesh* mesh, std::string* error);
