// The picture decoder the loader asks for pixels: a properties record worked on by
// three calls (initialise, read, release), over libjpeg-turbo.
#pragma once

#include <cstdint>

enum class JpegColour : int32_t { bgr = 2, ycbcr = 3, grey = 4, other = 255 };

enum class JpegReadMode : int32_t {
    parameters = 0, // size and channel count only
    wholePicture = 2,
};

struct JpegState;

struct JpegProperties {
    uint8_t* outputBuffer = nullptr; // outputHeight rows of outputWidth pixels, bottom row first
    int32_t outputWidth = 0;         // pixels; must equal the picture's
    int32_t outputHeight = 0;        // pixels; must equal the picture's
    int32_t outputPadding = 0;       // bytes after each row
    int32_t outputChannels = 0;      // 3: the only output there is
    JpegColour outputColour = JpegColour::bgr;
    const char* inputPath = nullptr; // a show path, opened through the host file access
    int32_t pictureWidth = 0;        // pixels, after a parameter read
    int32_t pictureHeight = 0;       // pixels, after a parameter read
    int32_t pictureChannels = 0;     // after a parameter read
    JpegColour pictureColour = JpegColour::other;
    JpegState* state = nullptr;      // the decoder's own, between initialise and release
};

// Each returns 0 on success and non-zero on any failure; nothing ever ends the process.
int jpegInitialise(JpegProperties& properties);
int jpegRead(JpegProperties& properties, JpegReadMode mode);
void jpegRelease(JpegProperties& properties);
