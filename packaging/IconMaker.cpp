// trox-icon: the menu icon, the show's sunset mirror ball cut out round, rendered
// at each size rather than scaled so small icons stay sharp. Run by the build only.
#include "tools/assets/Pictures.h"
#include "image/PngFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// How much of a pixel the ball covers, from a grid of points inside it; the ball
// fills the picture edge to edge.
double ballCoverage(int x, int y, int size)
{
    constexpr int grid = 8;
    int inside = 0;
    for (int sy = 0; sy < grid; ++sy)
        for (int sx = 0; sx < grid; ++sx) {
            const double u = 2 * (x + (sx + 0.5) / grid) / size - 1;
            const double v = 2 * (y + (sy + 0.5) / grid) / size - 1;
            inside += u * u + v * v <= 1;
        }
    return double(inside) / (grid * grid);
}

uint8_t byteOf(double v)
{
    return uint8_t(clamp01(v) * 255 + 0.5);
}

std::vector<uint8_t> iconPixels(int size)
{
    const Image ball = makeSunsetEnvironment(size, size);
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
            const Rgb& c = ball.at(x, y);
            p[0] = byteOf(c.r);
            p[1] = byteOf(c.g);
            p[2] = byteOf(c.b);
            p[3] = byteOf(ballCoverage(x, y, size));
        }
    return rgba;
}

bool writeIcon(const std::filesystem::path& path, int size)
{
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::string error;
    if (!writeRgbaPng(path.string(), size, size, iconPixels(size).data(), &error)) {
        std::fprintf(stderr, "trox-icon: cannot write %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: trox-icon OUTDIR SIZE...   (writes OUTDIR/SIZExSIZE/apps/trox.png)\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        errno = 0;
        const long size = std::strtol(argv[i], &end, 10);
        if (errno || *end || size < 8 || size > 1024) {
            std::fprintf(stderr, "trox-icon: '%s' is not an icon size (8 to 1024 pixels)\n", argv[i]);
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        if (!writeIcon(std::filesystem::path(argv[1]) / name / "apps" / "trox.png", int(size)))
            return 1;
    }
    return 0;
}
