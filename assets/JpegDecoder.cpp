// libjpeg-turbo behind the three-call decoder: errors and corrupt-data warnings
// come back as results instead of ending the process or decoding grey filler.
#include "assets/JpegDecoder.h"

#include "platform/HostFile.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <new>

struct JpegState {
    jpeg_decompress_struct decoder;
    jpeg_error_mgr errors;
    std::jmp_buf failure;
    std::FILE* file = nullptr;
    bool created = false;
};

namespace {

[[noreturn]] void failDecoding(j_common_ptr common)
{
    auto* state = reinterpret_cast<JpegState*>(common->client_data);
    std::longjmp(state->failure, 1);
}

// A warning means damaged data (a truncated file among them): refuse the picture.
void onMessage(j_common_ptr common, int level)
{
    if (level < 0)
        failDecoding(common);
}

void silent(j_common_ptr) {}

// Grey and colour pictures come out as asked; four channels of ink are turned into
// colour here, since the output asked for them is left unconverted.
bool colourIsValid(const JpegProperties& p)
{
    if (p.pictureColour == JpegColour::grey || p.pictureColour == JpegColour::ycbcr)
        return p.outputColour == JpegColour::bgr;
    return p.pictureColour == JpegColour::other && p.outputColour == JpegColour::other && p.pictureChannels == 4;
}

bool shapeIsValid(const JpegProperties& p)
{
    return p.outputBuffer && p.outputChannels == 3 && p.outputPadding >= 0 && p.outputWidth == p.pictureWidth &&
           p.outputHeight == p.pictureHeight && colourIsValid(p);
}

bool holdsInk(const jpeg_decompress_struct& d)
{
    return d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
}

// Ink is stored inverted, as files with the Adobe marker carry it (255: no ink), so
// each colour is its ink value scaled by the black one.
void inkToBgr(const JSAMPLE* ink, uint8_t* bgr, int width)
{
    for (int x = 0; x < width; ++x, ink += 4, bgr += 3) {
        const unsigned k = ink[3];
        bgr[0] = uint8_t((ink[2] * k + 127) / 255);
        bgr[1] = uint8_t((ink[1] * k + 127) / 255);
        bgr[2] = uint8_t((ink[0] * k + 127) / 255);
    }
}

// The steps that may jump back on failure; no object with a destructor lives here.
int readHeader(JpegState& s, JpegProperties& p)
{
    if (setjmp(s.failure))
        return 1;
    jpeg_abort_decompress(&s.decoder);
    std::rewind(s.file);
    jpeg_stdio_src(&s.decoder, s.file);
    jpeg_read_header(&s.decoder, TRUE);
    p.pictureWidth = int32_t(s.decoder.image_width);
    p.pictureHeight = int32_t(s.decoder.image_height);
    p.pictureChannels = s.decoder.num_components;
    return 0;
}

int decodeRows(JpegState& s, JpegProperties& p)
{
    if (setjmp(s.failure))
        return 1;
    const bool ink = holdsInk(s.decoder);
    s.decoder.out_color_space = ink ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&s.decoder);
    if (s.decoder.output_components != (ink ? 4 : 3))
        return 1;
    // The decoder's own row, freed with its image.
    JSAMPARRAY inkRow = ink ? (*s.decoder.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.decoder), JPOOL_IMAGE,
                                                             s.decoder.output_width * 4, 1)
                            : nullptr;
    size_t stride = size_t(p.outputWidth) * 3 + size_t(p.outputPadding);
    while (s.decoder.output_scanline < s.decoder.output_height) {
        // Bottom row first: texture row t = 0 is the bottom of the picture.
        size_t row = size_t(p.outputHeight) - 1 - s.decoder.output_scanline;
        JSAMPROW target = p.outputBuffer + row * stride;
        if (ink) {
            jpeg_read_scanlines(&s.decoder, inkRow, 1);
            inkToBgr(inkRow[0], target, p.outputWidth);
        } else {
            jpeg_read_scanlines(&s.decoder, &target, 1);
        }
    }
    jpeg_finish_decompress(&s.decoder);
    return 0;
}

} // namespace

int jpegInitialise(JpegProperties& properties)
{
    properties.state = nullptr;
    auto* state = new (std::nothrow) JpegState;
    if (!state)
        return 1;
    state->decoder.err = jpeg_std_error(&state->errors);
    state->errors.error_exit = failDecoding;
    state->errors.emit_message = onMessage;
    state->errors.output_message = silent;
    state->decoder.client_data = state;
    if (setjmp(state->failure)) {
        delete state;
        return 1;
    }
    jpeg_create_decompress(&state->decoder);
    state->created = true;
    properties.state = state;
    return 0;
}

int jpegRead(JpegProperties& properties, JpegReadMode mode)
{
    JpegState* state = properties.state;
    if (!state || !properties.inputPath)
        return 1;
    if (!state->file && !(state->file = openHostFile(properties.inputPath, "rb")))
        return 1;
    if (readHeader(*state, properties) != 0)
        return 1;
    if (mode == JpegReadMode::parameters)
        return 0;
    if (mode != JpegReadMode::wholePicture || !shapeIsValid(properties))
        return 1;
    return decodeRows(*state, properties);
}

void jpegRelease(JpegProperties& properties)
{
    JpegState* state = properties.state;
    if (!state)
        return;
    if (state->created)
        jpeg_destroy_decompress(&state->decoder);
    if (state->file)
        std::fclose(state->file);
    delete state;
    properties.state = nullptr;
}
