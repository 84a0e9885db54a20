// JPEG encoding into memory through libjpeg.
#include "image/JpegEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

// Feeds the rows one at a time, top row first, to a libjpeg compressor that gathers its output in
// a heap buffer, then copies that buffer into the returned vector.
std::vector<uint8_t> encodeJpegRgb(int width, int height, const uint8_t* rgbTopDown, int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    // jpeg_set_defaults() gives the first component factors of 2 by 2, which would halve the
    // colour planes both ways, so this has to follow it.
    for (int c = 0; c < 3; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    const size_t stride = size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        JSAMPROW rows[1] = {const_cast<JSAMPLE*>(rgbTopDown + size_t(y) * stride)};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // The memory destination leaves its buffer to the caller; jpeg_destroy_compress() does not
    // free it.
    std::free(buffer);
    return bytes;
}
