// What a renderer process sends its parent down a pipe: one report once the show has
// started, then one record a frame, in the order of its chunks.
#pragma once

#include <cstdint>

constexpr uint32_t reportMagic = 0x54524f58; // "TROX"
constexpr uint32_t reportPathLimit = 4096;   // bytes of the music path, at most

// Followed by pathBytes bytes of the music path. A frame record is then the frame's
// RGBA pixels, bottom row first, or one byte when the renderer wrote it as a PNG itself.
struct ReportHeader {
    uint32_t magic;
    int32_t width, height;
    uint32_t pathBytes;
};
