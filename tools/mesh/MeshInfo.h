// A readable summary of a mesh: counts, bounds, texture range; and what drawing it
// costs the show in the slot it takes.
#pragma once

#include "tools/mesh/Ob3.h"

#include <string>

std::string describeMesh(const Ob3Mesh& mesh);

// A one-line note when a mesh of this many triangles is more than the show draws
// smoothly in the slot the file named by `target` fills (by its name; any other name
// is judged as the bar mesh, the costliest slot); empty when it is not.
std::string drawingCostNote(size_t triangles, const std::string& target);
