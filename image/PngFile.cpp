// PNG files through libpng's simplified API, which needs no longjmp handling.
#include "image/PngFile.h"

#include <cerrno>
#include <cstring>
#include <png.h>
#include <vector>

namespace {

// Moves pixels between memory and PNG files. Both writers end in this helper, which expects
// tightly packed rows, top row first: writePng() first flips its picture and drops the alpha into
// a buffer of its own, while writeRgbaPng() passes the caller's pixels straight on. Reading takes
// two steps, the header first and then the pixels into a string sized from it. A failure returns
// false with the path and the reason in *error.
bool writeTopDown(const std::string& path, int width, int height, png_uint_32 format, const uint8_t* pixels,
                  std::string* error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    // Cleared so that the message below cannot blame an error left over from some earlier call.
    errno = 0;
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, nullptr)) {
        // libpng's message says only that a write failed; the system says why.
        *error = path + ": " + image.message + (errno ? std::string(" (") + std::strerror(errno) + ")" : "");
        return false;
    }
    return true;
}

} // namespace

bool writePng(const std::string& path, int width, int height, const uint8_t* rgbaBottomUp, std::string* error)
{
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // Rows are taken from the far end: with a height of 3, output row 0 comes from source row
        // 2 and row 2 from source row 0.
        const uint8_t* src = rgbaBottomUp + size_t(height - 1 - y) * size_t(width) * 4;
        uint8_t* dst = rgb.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, src += 4, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    return writeTopDown(path, width, height, PNG_FORMAT_RGB, rgb.data(), error);
}

bool writeRgbaPng(const std::string& path, int width, int height, const uint8_t* rgbaTopDown, std::string* error)
{
    return writeTopDown(path, width, height, PNG_FORMAT_RGBA, rgbaTopDown, error);
}

bool readPng(const std::string& path, int* width, int* height, std::string* rgbaTopDown, std::string* error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = path + ": " + image.message;
        return false;
    }
    // Set between the two read steps: libpng converts to this format in the second, and
    // PNG_IMAGE_SIZE counts with it, so a 2 by 2 picture needs 16 bytes even when the file has no
    // alpha.
    image.format = PNG_FORMAT_RGBA;
    rgbaTopDown->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgbaTopDown->data(), 0, nullptr)) {
        *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    *width = int(image.width);
    *height = int(image.height);
    return true;
}
