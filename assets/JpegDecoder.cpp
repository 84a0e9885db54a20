// libjpeg-turbo behind the three-call decoder: errors and corrupt-data warnings
// come back as results instead of ending the process or decoding grey filler.
#include "assets/JpegDecoder.h"

#include "platform/HostFile.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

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

bool shapeIsValid(const JpegProperties& p)
{
    return p.outputBuffer && p.outputChannels == 3 && p.outputPadding >= 0 && p.outputColour == JpegColour::bgr &&
           p.outputWidth == p.pictureWidth && p.outputHeight == p.pictureHeight &&
           (p.pictureColour == JpegColour::grey || p.pictureColour == JpegColour::ycbcr);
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
    s.decoder.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&s.decoder);
    if (s.decoder.output_components != 3)
        return 1;
    size_t stride = size_t(p.outputWidth) * 3 + size_t(p.outputPadding);
    while (s.decoder.output_scanline < s.decoder.output_height) {
        // Bottom row first: texture row t = 0 is the bottom of the picture.
        size_t row = size_t(p.outputHeight) - 1 - s.decoder.output_scanline;
        JSAMPROW target = p.outputBuffer + row * stride;
        jpeg_read_scanlines(&s.decoder, &target, 1);
    }
    jpeg_finish_decompress(&s.decoder);
    return 0;
}

} // namespace

int jpegInitialise(JpegProperties& properties)
{
    properties.state = nullptr;
    auto* state = new JpegState;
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
