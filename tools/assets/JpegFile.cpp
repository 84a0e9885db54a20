// JPEG encoding into memory through libjpeg, full-resolution colour.
#include "tools/assets/JpegFile.h"

#include "output/StagedOutput.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

uint8_t toByte(double v, int x, int y, int channel)
{
    // A 4×4 ordered dither breaks up banding in the smooth gradients.
    static const int bayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    const double d = (bayer[((y + channel) & 3) * 4 + ((x + 2 * channel) & 3)] + 0.5) / 16.0 - 0.5;
    const double scaled = clamp01(v) * 255 + d;
    return uint8_t(scaled < 0 ? 0 : scaled > 255 ? 255 : scaled + 0.5);
}

} // namespace

std::vector<uint8_t> encodeJpeg(const Image& image, int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    for (int c = 0; c < 3; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(image.width) * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb& p = image.at(x, y);
            row[3 * x] = toByte(p.r, x, y, 0);
            row[3 * x + 1] = toByte(p.g, x, y, 1);
            row[3 * x + 2] = toByte(p.b, x, y, 2);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

bool writeJpeg(const std::string& path, const Image& image, int quality, std::string* error)
{
    // The data set is written over in place: each picture replaces the old one whole.
    const std::vector<uint8_t> bytes = encodeJpeg(image, quality);
    return output::writeWholeFile(path, bytes.data(), bytes.size(), output::Existing::replace, error);
}
