// JPEG pictures into image textures: decode, reorder to RGB, hand the buffer over.
#include "assets/JpegLoader.h"

#include "assets/JpegDecoder.h"
#include "platform/Desktop.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

JpegColour pictureColourFor(int channels)
{
    if (channels == 1)
        return JpegColour::grey;
    if (channels == 3)
        return JpegColour::ycbcr;
    return JpegColour::other;
}

bool decodeInto(JpegProperties& record, const char* path, int& width, int& height, uint8_t*& buffer)
{
    if (jpegInitialise(record) != 0)
        return false;
    record.inputPath = path;
    if (jpegRead(record, JpegReadMode::parameters) != 0)
        return false;
    width = record.pictureWidth;
    height = record.pictureHeight;
    // GL reads rows at its default 4-byte alignment; the slack keeps a width whose
    // rows are not a multiple of 4 bytes from reading past the buffer.
    size_t bytes = size_t(width) * size_t(height) * 3;
    size_t slack = size_t(height) * 3;
    buffer = new (std::nothrow) uint8_t[bytes + slack];
    if (!buffer)
        return false;
    std::memset(buffer + bytes, 0, slack);
    record.outputBuffer = buffer;
    record.outputWidth = width;
    record.outputHeight = height;
    record.outputChannels = 3;
    record.outputColour = JpegColour::bgr;
    record.outputPadding = 0;
    record.pictureColour = pictureColourFor(record.pictureChannels);
    if (record.pictureColour == JpegColour::other)
        record.outputColour = JpegColour::other;
    return jpegRead(record, JpegReadMode::wholePicture) == 0;
}

} // namespace

bool decodeJpeg(const char* path, int& width, int& height, uint8_t*& pixels)
{
    JpegProperties record;
    int w = 0, h = 0;
    uint8_t* buffer = nullptr;
    bool success = decodeInto(record, path, w, h, buffer);
    if (!success) {
        delete[] buffer;
        buffer = nullptr;
    }
    jpegRelease(record);
    width = w;
    height = h;
    pixels = buffer;
    return success;
}

Texture* loadJpeg(RefString path, int filterLevel)
{
    int width = 0, height = 0;
    uint8_t* pixels = nullptr;
    if (!decodeJpeg(path.cStr(), width, height, pixels)) {
        RefString message = path;
        message.append(" error loading jpeg.");
        reportJpegError(message);
        return nullptr;
    }
    size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i)
        std::swap(pixels[i * 3], pixels[i * 3 + 2]);
    Texture* texture = new (std::nothrow) Texture(pixels, width, height, 24, filterLevel);
    if (!texture)
        delete[] pixels;
    return texture;
}

void reportJpegError(RefString message)
{
    desktop().showCursor(true);
    desktop().messageBox(message.cStr(), "Error", BoxIcon::error);
    desktop().postQuitMessage(0);
}
