// The data set's pictures as JPEG: dithered to bytes, then encoded.
#include "tools/assets/JpegFile.h"

#include "image/JpegEncoder.h"
#include "output/StagedOutput.h"

namespace {

// Turns floating-point pictures into JPEG bytes in memory and hands them to writeFile. encodeJpeg
// feeds libjpeg one row at a time, each channel rounded by toByte with an offset that depends only
// on pixel position and channel.
uint8_t toByte(double v, int x, int y, int channel)
{
    // A 4×4 ordered dither breaks up banding in the smooth gradients.
    static const int bayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    // The offset stays within ±0.47, so whole levels are unchanged, while 100.3 becomes 101 in 5
    // of the 16 cells and 100 in the others.
    const double d = (bayer[((y + channel) & 3) * 4 + ((x + 2 * channel) & 3)] + 0.5) / 16.0 - 0.5;
    const double scaled = clamp01(v) * 255 + d;
    return uint8_t(scaled < 0 ? 0 : scaled > 255 ? 255 : scaled + 0.5);
}

} // namespace

std::vector<uint8_t> encodeJpeg(const Image& image, int quality)
{
    std::vector<uint8_t> rgb(size_t(image.width) * size_t(image.height) * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x, out += 3) {
            const Rgb& p = image.at(x, y);
            out[0] = toByte(p.r, x, y, 0);
            out[1] = toByte(p.g, x, y, 1);
            out[2] = toByte(p.b, x, y, 2);
        }
    return encodeJpegRgb(image.width, image.height, rgb.data(), quality);
}

bool writeJpeg(const std::string& path, const Image& image, int quality, std::string* error)
{
    // The data set is written over in place: each picture replaces the old one whole.
    const std::vector<uint8_t> bytes = encodeJpeg(image, quality);
    return output::writeWholeFile(path, bytes.data(), bytes.size(), output::Existing::replace, error);
}
