// The default pictures: the slot table's names and sizes, decodable JPEGs,
// determinism, and the properties each role relies on.
#include "tools/assets/JpegFile.h"
#include "tools/assets/Pictures.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <map>

namespace {

struct Decoded {
    int width = 0, height = 0, components = 0;
    std::vector<uint8_t> pixels; // top row first
};

Decoded decode(const std::vector<uint8_t>& bytes)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    Decoded d{int(info.output_width), int(info.output_height), info.output_components, {}};
    d.pixels.resize(size_t(d.width) * d.height * d.components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = d.pixels.data() + size_t(info.output_scanline) * d.width * d.components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return d;
}

// Luminance statistics of a picture, 0 ... 1.
struct Stats {
    double mean = 0, brightest = 0, darkFraction = 0; // mean luminance, brightest channel
};

double luma(const Image& image, int x, int y)
{
    const Rgb& p = image.at(x, y);
    return 0.3 * clamp01(p.r) + 0.59 * clamp01(p.g) + 0.11 * clamp01(p.b);
}

Stats statsOf(const Image& image)
{
    Stats s;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double l = luma(image, x, y);
            s.mean += l;
            const Rgb& c = image.at(x, y);
            s.brightest = std::max({s.brightest, clamp01(c.r), clamp01(c.g), clamp01(c.b)});
            s.darkFraction += l < 0.1;
        }
    const double n = double(image.width) * image.height;
    s.mean /= n;
    s.darkFraction /= n;
    return s;
}

// How much the picture jumps across its left-right seam, against how much it
// changes between neighbouring columns anywhere else: near 1 for a picture that tiles.
double seamRatio(const Image& image)
{
    double seam = 0, inside = 0;
    for (int y = 0; y < image.height; ++y) {
        seam += std::fabs(luma(image, 0, y) - luma(image, image.width - 1, y));
        for (int x = 1; x < image.width; ++x)
            inside += std::fabs(luma(image, x, y) - luma(image, x - 1, y));
    }
    return seam / (inside / (image.width - 1));
}

const ShowPicture& picture(const char* name)
{
    for (const ShowPicture& p : showPictures())
        if (std::string(p.fileName) == name)
            return p;
    throw std::runtime_error(name);
}

Image make(const char* name)
{
    const ShowPicture& p = picture(name);
    return p.make(p.width, p.height);
}

bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

TEST(ShowPictures, TheSlotTableGetsEveryPictureAsAPowerOfTwoJpeg)
{
    const std::map<int, std::string> slots = {
        {0, "atoltest.jpg"}, {1, "metalli3dark2.jpg"}, {11, "atoltest_small.jpg"}, {12, "silma3b.jpg"},
        {13, "mouth2b.jpg"}, {14, "mouth2.jpg"},       {15, "mouth.jpg"},          {17, "cloud2.jpg"},
        {18, "precred2.jpg"}, {19, "aula2.jpg"},       {20, "aula3.jpg"},          {21, "fire.jpg"},
        {22, "riptring2.jpg"},
    };
    std::map<int, std::string> made;
    for (const ShowPicture& p : showPictures()) {
        SCOPED_TRACE(p.fileName);
        made[p.slot] = p.fileName;
        EXPECT_TRUE(powerOfTwo(p.width) && powerOfTwo(p.height));
        const std::vector<uint8_t> first = encodeJpeg(p.make(p.width, p.height), 90);
        const Decoded d = decode(first);
        EXPECT_EQ(p.width, d.width);
        EXPECT_EQ(p.height, d.height);
        EXPECT_EQ(3, d.components);
        EXPECT_EQ(first, encodeJpeg(p.make(p.width, p.height), 90)) << "the same picture must give the same bytes";
    }
    EXPECT_EQ(slots, made);
}

TEST(ShowPictures, EachSuitsHowTheShowBlendsIt)
{
    const struct {
        const char* name;
        double minMean, maxMean, minBrightest, minDark; // dark: share of pixels below 0.1
    } cases[] = {
        // Reflections add (texel - 0.5) to a dark base and the frame piles up
        // blurred copies of itself: dim surroundings with lights that flare.
        {"atoltest.jpg", 0.15, 0.45, 0.95, 0},
        {"riptring2.jpg", 0.15, 0.45, 0.95, 0},
        {"metalli3dark2.jpg", 0.07, 0.22, 0, 0},
        // Added over the scene: dark ground with bright features.
        {"atoltest_small.jpg", 0.03, 0.3, 0.9, 0.4},
        {"silma3b.jpg", 0.02, 0.3, 0.9, 0.5},
        {"mouth2b.jpg", 0.01, 0.3, 0.8, 0.6},
        {"fire.jpg", 0.15, 0.7, 0.95, 0.05},
        {"precred2.jpg", 0.1, 0.5, 0.5, 0},
        // Tiles multiply by one minus the clouds: gaps must let the scene through.
        {"cloud2.jpg", 0.1, 0.6, 0.8, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Stats s = statsOf(make(c.name));
        EXPECT_GE(s.mean, c.minMean);
        EXPECT_LE(s.mean, c.maxMean);
        EXPECT_GE(s.brightest, c.minBrightest);
        EXPECT_GE(s.darkFraction, c.minDark);
    }
}

TEST(ShowPictures, RepeatedPicturesTileAcrossTheirWidth)
{
    // The ring texture repeats four times around the tunnel, the fire lines the
    // tube, the clouds cover tiles: their left and right edges must meet.
    for (const char* name : {"atoltest_small.jpg", "fire.jpg", "cloud2.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_LT(seamRatio(make(name)), 1.5);
    }
    EXPECT_GT(seamRatio(make("precred2.jpg")), 1.5) << "a picture that does not tile shows a seam in this measure";
}

} // namespace
