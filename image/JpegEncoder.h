// Baseline JPEG encoding of 8-bit RGB pictures with libjpeg-turbo, into memory.
#pragma once

#include <cstdint>
#include <vector>

// Full-resolution colour (no chroma subsampling) and optimised Huffman tables, so
// the same pixels always give the same, smallest baseline bytes.
std::vector<uint8_t> encodeJpegRgb(int width, int height, const uint8_t* rgbTopDown, int quality);
