// A readable summary of a mesh: counts, bounds, texture range.
#pragma once

#include "tools/mesh/Ob3.h"

#include <string>

std::string describeMesh(const Ob3Mesh& mesh);
