// JPEG pictures into image textures: decode, reorder to RGB, hand the buffer over.
#include "assets/JpegLoader.h"

#include "assets/JpegDecoder.h"
#include "platform/Desktop.h"

#include <cstddef>
#include <new>
#include <utility>

namespace {

// Bigger pictures are refused before their buffer is taken; the mipmap builder
// scales anything within this down to what GL takes.
constexpr size_t maxPicturePixels = size_t(64) << 20;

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
    // The header alone may claim 65500 x 65500 pixels, about 12.9 GB of buffer.
    if (size_t(width) * size_t(height) > maxPicturePixels)
        return false;
    buffer = new (std::nothrow) uint8_t[size_t(width) * size_t(height) * 3];
    if (!buffer)
        return false;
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

namespace {

Texture* reportLoadError(RefString path)
{
    RefString message = path;
    message.append(" error loading jpeg.");
    reportJpegError(message);
    return nullptr;
}

} // namespace

Texture* loadJpeg(RefString path, int filterLevel)
{
    int width = 0, height = 0;
    uint8_t* pixels = nullptr;
    if (!decodeJpeg(path.cStr(), width, height, pixels))
        return reportLoadError(path);
    size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i)
        std::swap(pixels[i * 3], pixels[i * 3 + 2]);
    Texture* texture = new (std::nothrow) Texture(pixels, width, height, 24, filterLevel);
    // Reported like any other failure, so the show quits before a frame meets the empty slot.
    if (!texture) {
        delete[] pixels;
        return reportLoadError(path);
    }
    return texture;
}

void reportJpegError(RefString message)
{
    desktop().showCursor(true);
    desktop().messageBox(message.cStr(), "Error", BoxIcon::error);
    desktop().postQuitMessage(0);
}
