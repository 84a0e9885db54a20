// Pictures from JPEG files into image textures, read straight from their paths
// (never from the data archive); failures are reported to the viewer.
#pragma once

#include "assets/Texture.h"
#include "base/RefString.h"

#include <cstdint>

// A new mipmapped-or-not texture of the picture at `path`, or null after the error box.
Texture* loadJpeg(RefString path, int filterLevel);

// width x height pixels of blue, green, red bytes, rows tightly packed and the
// bottom row first, in a new[] buffer. On failure `pixels` is null.
bool decodeJpeg(const char* path, int& width, int& height, uint8_t*& pixels);

void reportJpegError(RefString message);
