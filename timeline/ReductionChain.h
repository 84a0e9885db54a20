// The scene pass copied out and shrunk: slot 2 takes the pass, slot 3 a 256x256 copy
// of it, slots 4-9 reductions of slot 3.
#pragma once

#include "render/FramePaths.h"

class DemoScene;

// Null where the frame drew into the targets as `paths` allows, else why it copied
// them out of the window instead (nothing where it was not allowed to try).
const char* reductionChain(DemoScene& scene, const FramePaths& paths);

// Whether the driver can draw into textures at all.
bool textureTargetsAvailable();
