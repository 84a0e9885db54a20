// Writing pictures as baseline JPEG files with libjpeg-turbo.
#pragma once

#include "tools/assets/Image.h"

#include <cstdint>
#include <string>
#include <vector>

// Channels are clamped to 0 ... 1 and dithered by a fixed pattern before rounding,
// so the same picture always gives the same bytes.
std::vector<uint8_t> encodeJpeg(const Image& image, int quality);
bool writeJpeg(const std::string& path, const Image& image, int quality, std::string* error);
