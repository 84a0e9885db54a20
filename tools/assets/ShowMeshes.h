// The show's three meshes, built in the mesh format's units.
#pragma once

#include "tools/mesh/FloatMesh.h"

// A faceted, star-sectioned crystal along y: stretched into the tunnel's bars and
// zoomed as the swarm. About a hundred triangles, as it is drawn hundreds of times.
FloatMesh makeCrystalMesh();
// The tumbling centrepiece: a knotted, ribbed organic tube of a few thousand
// triangles, placed so that it turns about its own middle in front of the lens.
FloatMesh makeKnotMesh();
// A flat square grid.
FloatMesh makeGridMesh();
