// Renders whole frames of chosen beats to PNG files, for looking at them:
//   frame-shots OUTPUT_DIR BEAT...
// Each frame is preceded by the frames the show would have drawn just before it,
// so the held band of the freeze-frame layer is what the show would hold.
#include "tests/timeline/FrameWorld.h"
#include "timeline/BeatClock.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <string>

namespace {

// Draws the requested beats in the shared frame scene and saves each window as an opaque PNG.
// Frames leading up to a beat are drawn but not saved; they only build up what the scene carries
// from one frame to the next. The run ends at the first failure, with exit code 2 for wrong usage
// and 1 for a missing scene or an unwritable file.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so a failing call below still ends in this
    // clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The window's rows come bottom first and PNG wants the top one first.
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(rgba.begin() + size_t(y) * width * 4, rgba.begin() + size_t(y + 1) * width * 4);
        for (size_t i = 3; i < row.size(); i += 4)
            row[i] = 255;
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    return std::fclose(out) == 0;
}

int32_t msOfBeat(double beat)
{
    // Starts about 3 ms early and steps up, so the answer agrees with beatAt's own rounding: beat
    // 20 starts at 6997 and stops at 7000.
    int32_t ms = int32_t((beat + 1.0) * 1000.0 / 3.0) - 3;
    while (beatAt(ms) < beat)
        ++ms;
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: frame-shots OUTPUT_DIR BEAT...\n");
        return 2;
    }
    FrameWorld* world = FrameWorld::get();
    if (!world) {
        std::fprintf(stderr, "frame-shots: %s\n", FrameWorld::failure().c_str());
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const double beat = std::atof(argv[i]);
        const double blockStart = std::floor(beat / 32.0) * 32.0;
        // For beat 100.5 the block starts at 96 and this frame is at 95.95. Slot 23 is not
        // refreshed in the first four beats of a block, so it has to be filled just before them.
        world->scene->renderFrame(msOfBeat(blockStart - 0.05));
        const int32_t ms = msOfBeat(beat);
        // At most six frames, 17 ms apart, none earlier than the block's start.
        for (int32_t t = std::max(ms - 100, msOfBeat(blockStart)); t < ms; t += 17)
            world->scene->renderFrame(t);
        world->scene->renderFrame(ms);
        const std::string path = std::string(argv[1]) + "/frame-" + argv[i] + ".png";
        if (!writePng(path, world->readWindow(), 640, 480)) {
            std::fprintf(stderr, "frame-shots: cannot write %s\n", path.c_str());
            return 1;
        }
        std::fprintf(stderr, "frame-shots: %s\n", path.c_str());
    }
    return 0;
}
