// JPEG pictures: byte order, row order, grey pictures, odd widths, and every
// failure becoming one error box without ending the process.
#include "assets/JpegLoader.h"
#include "tests/assets/ReportLog.h"
#include "tests/assets/TestAssets.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/HeadlessGl.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Writes small pictures of known colours, loads them back and compares pixels and reports. The
// decode helper gives decodeJpeg's raw result, bottom row first in blue-green-red order, while
// loadJpeg gives a Texture in red-green-blue order or null with an error box. Only the tests that
// use loadJpeg ask for OpenGL.
Rgb solid(uint8_t r, uint8_t g, uint8_t b)
{
    return {r, g, b};
}

// Compares by position, so for raw blue-green-red pixels the caller passes the colour with its
// ends swapped. The 2 levels of slack allow for JPEG loss.
void expectNear(Rgb want, const uint8_t* rgb, const char* what)
{
    EXPECT_NEAR(want.r, rgb[0], 2) << what;
    EXPECT_NEAR(want.g, rgb[1], 2) << what;
    EXPECT_NEAR(want.b, rgb[2], 2) << what;
}

// Takes over the decoder's buffer and frees it as an array.
struct Decoded {
    bool ok;
    int width, height;
    std::unique_ptr<uint8_t[]> pixels;
};

Decoded decode(const char* path)
{
    int w = -1, h = -1;
    // Starts as a pointer that is not null, so a failing decodeJpeg passes the null checks only if
    // it clears the pointer itself.
    uint8_t* pixels = reinterpret_cast<uint8_t*>(1);
    bool ok = decodeJpeg(path, w, h, pixels);
    return {ok, w, h, std::unique_ptr<uint8_t[]>(pixels)};
}

// The picture's bytes with the size in its frame header replaced.
std::vector<uint8_t> withSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height)
{
    // Looks for the baseline frame header, FF C0. The marker, a two-byte length and one precision
    // byte come first, so the height is at offset 5 and the width at 7, high byte first: 8193 is
    // stored as 32, 1.
    for (size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
            return jpeg;
        }
    // An empty result means no such header was found; the caller checks for it.
    return {};
}

class JpegTest : public ::testing::Test {
protected:
    HeadlessGl& gl = sharedGl();
    WorkingDir dir{"trox-assets"};
    ReportLog reports;
};

} // namespace

// Blue at full strength would turn up as red if the first and third bytes were not swapped on the
// way into the texture.
TEST_F(JpegTest, PureBlueArrivesAsRedGreenBlue)
{
    TROX_REQUIRE_GL(gl);
    std::filesystem::create_directories(dir.path / "data");
    ASSERT_TRUE(writeJpeg(dir.path / "data" / "blue.jpg", 16, 8, 3, [](int, int) { return solid(0, 0, 255); }));

    std::unique_ptr<Texture> texture(loadJpeg("data\\Blue.JPG", 3));

    ASSERT_NE(nullptr, texture) << "backslash path, case differing from the disk";
    EXPECT_TRUE(reports.boxes.empty());
    EXPECT_EQ(16, texture->width);
    EXPECT_EQ(8, texture->height);
    EXPECT_EQ(GLenum(GL_RGB), texture->format);
    EXPECT_TRUE(texture->mipmapped && texture->linear);
    for (int i = 0; i < 16 * 8; ++i) {
        ASSERT_LE(texture->pixels[i * 3], 2) << "pixel " << i;
        ASSERT_LE(texture->pixels[i * 3 + 1], 2) << "pixel " << i;
        ASSERT_GE(texture->pixels[i * 3 + 2], 253) << "pixel " << i;
    }
}

// Uses the raw decoder, so it checks the buffer before the texture code has reordered anything.
TEST_F(JpegTest, BottomRowComesFirstAndRowsAreTightlyPacked)
{
    std::filesystem::create_directories(dir.path / "data");
    // Width 5: 15-byte rows, which padding to 4 bytes would shift. The halves meet
    // at a block edge so the lossy coding keeps them apart.
    auto colour = [](int x, int y) { return y < 8 ? solid(255, 0, 0) : solid(0, uint8_t(x * 60), 0); };
    ASSERT_TRUE(writeJpeg(dir.path / "data" / "halves.jpg", 5, 16, 3, colour));

    Decoded d = decode("data\\halves.jpg");

    ASSERT_TRUE(d.ok);
    EXPECT_EQ(5, d.width);
    EXPECT_EQ(16, d.height);
    // Blue-green-red from the decoder: the first row is the picture's bottom (green) row.
    const uint8_t* bottom = d.pixels.get();
    // Row 15 of 16, each 5 * 3 = 15 bytes long, starts at byte 225. It is last in the buffer and
    // so the picture's top row.
    const uint8_t* top = d.pixels.get() + 15 * 15;
    for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        expectNear(solid(0, uint8_t(x * 60), 0), bottom + x * 3, "bottom row");
        // The top half was written red, which reads as (0, 0, 255) in the decoder's order. Green
        // is the middle byte and looks the same in both orders.
        expectNear(solid(0, 0, 255), top + x * 3, "top row, in blue-green-red order");
    }
}

// The picture is written with one component, whose value is the colour's red.
TEST_F(JpegTest, GreyPictureBecomesRgb)
{
    TROX_REQUIRE_GL(gl);
    std::filesystem::create_directories(dir.path / "data");
    ASSERT_TRUE(writeJpeg(dir.path / "data" / "grey.jpg", 8, 4, 1, [](int x, int) { return solid(uint8_t(x * 30), 0, 0); }));

    std::unique_ptr<Texture> texture(loadJpeg("data\\grey.jpg", 3));

    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(GLenum(GL_RGB), texture->format);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t* p = texture->pixels + (y * 8 + x) * 3;
            // The three channels must match exactly, as they come from one grey value; only the
            // value itself may be off by JPEG loss.
            ASSERT_EQ(p[0], p[1]);
            ASSERT_EQ(p[1], p[2]);
            ASSERT_NEAR(x * 30, p[0], 2) << x << "," << y;
        }
}

// Covers damaged, empty, foreign and missing files, a folder with a picture's name and an empty
// path. Each must fail and leave a null buffer.
TEST_F(JpegTest, UnreadablePicturesFailWithNoBuffer)
{
    std::filesystem::create_directories(dir.path / "data");
    auto gradient = [](int x, int y) { return solid(uint8_t(x * 8), uint8_t(y * 8), uint8_t(x ^ y)); };
    ASSERT_TRUE(writeJpeg(dir.path / "good.jpg", 32, 32, 3, gradient));
    std::vector<uint8_t> good = readFileBytes(dir.path / "good.jpg");
    ASSERT_GT(good.size(), 200u);
    std::vector<uint8_t> corrupt = good;
    // Spares the last two bytes, so the file keeps its length and its ending and only the data
    // before them is spoilt.
    for (size_t i = good.size() / 2; i < good.size() - 2; ++i)
        corrupt[i] = 0xFF;
    ASSERT_TRUE(writeFileBytes(dir.path / "data" / "truncated.jpg", {good.begin(), good.begin() + long(good.size() / 2)}));
    ASSERT_TRUE(writeFileBytes(dir.path / "data" / "header-only.jpg", {good.begin(), good.begin() + 20}));
    ASSERT_TRUE(writeFileBytes(dir.path / "data" / "corrupt.jpg", corrupt));
    ASSERT_TRUE(writeFileBytes(dir.path / "data" / "empty.jpg", {}));
    ASSERT_TRUE(writeFileBytes(dir.path / "data" / "text.jpg", {'h', 'e', 'l', 'l', 'o'}));
    std::filesystem::create_directories(dir.path / "data" / "folder.jpg");

    for (const char* path : {"data\\missing.jpg", "data\\truncated.jpg", "data\\header-only.jpg", "data\\corrupt.jpg",
                             "data\\empty.jpg", "data\\text.jpg", "data\\folder.jpg", ""}) {
        SCOPED_TRACE(path);
        Decoded d = decode(path);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(nullptr, d.pixels);
    }
    // Shows that the failures above come from the damage and not from the picture itself.
    EXPECT_TRUE(decode("good.jpg").ok) << "the untouched original decodes";
}

TEST_F(JpegTest, FailedLoadShowsOneBoxNamingThePathAndAsksToQuit)
{
    TROX_REQUIRE_GL(gl);
    std::filesystem::create_directories(dir.path / "data");
    // Only the first three bytes of a JPEG, so the file is found but cannot be decoded.
    ASSERT_TRUE(writeFileBytes(dir.path / "data" / "fire.jpg", {0xFF, 0xD8, 0xFF}));
    struct Case {
        const char* path;
        const char* text;
    };
    const Case cases[] = {
        {"data\\aula2.jpg", "data\\aula2.jpg error loading jpeg."},
        {"data\\fire.jpg", "data\\fire.jpg error loading jpeg."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Only the log starts afresh for each case; boxes and cursorCounter keep counting, which
        // is why both are 2 at the end.
        reports.log.clear();
        EXPECT_EQ(nullptr, loadJpeg(c.path, 3));
        // The order matters: the cursor is shown before the box opens, and the quit request
        // follows it.
        EXPECT_EQ((std::vector<std::string>{"cursor " + std::to_string(reports.cursorCounter),
                                            std::string("box Error: ") + c.text, "quit 0"}),
                  reports.log);
        ASSERT_FALSE(reports.boxes.empty());
        EXPECT_EQ(c.text, reports.boxes.back().text);
        EXPECT_EQ(BoxIcon::error, reports.boxes.back().icon);
    }
    EXPECT_EQ(2u, reports.boxes.size());
    EXPECT_EQ(2, reports.cursorCounter);
}

// A picture with four components must still end up as three-channel RGB, with its colours within
// the usual 2 levels.
TEST_F(JpegTest, CmykPictureArrivesAsRgb)
{
    TROX_REQUIRE_GL(gl);
    std::filesystem::create_directories(dir.path / "data");
    // The colours change at x = 8, a block edge, so JPEG loss does not blur one into the other.
    auto colour = [](int x, int) { return x < 8 ? solid(255, 0, 0) : solid(0, 128, 255); };
    ASSERT_TRUE(writeJpeg(dir.path / "data" / "cmyk.jpg", 16, 8, 4, colour));

    std::unique_ptr<Texture> texture(loadJpeg("data\\cmyk.jpg", 3));

    ASSERT_NE(nullptr, texture);
    EXPECT_TRUE(reports.boxes.empty());
    EXPECT_EQ(GLenum(GL_RGB), texture->format);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            expectNear(colour(x, y), texture->pixels + (y * 16 + x) * 3, "pixel");
        }
}

// Only the size in the header is enlarged, so the file stays tiny while its announced picture is
// 8192 * 8193 * 3 = 201351168 bytes.
TEST_F(JpegTest, PicturesBeyondThePixelBudgetAreRefusedBeforeTheirBufferIsTaken)
{
    TROX_REQUIRE_GL(gl);
    std::filesystem::create_directories(dir.path / "data");
    ASSERT_TRUE(writeJpeg(dir.path / "small.jpg", 8, 8, 3, [](int, int) { return solid(1, 2, 3); }));
    // 8192 x 8193 pixels, one row beyond 64 M: 192 MiB of buffer if it were taken.
    std::vector<uint8_t> huge = withSize(readFileBytes(dir.path / "small.jpg"), 8192, 8193);
    ASSERT_FALSE(huge.empty());
    ASSERT_TRUE(writeFileBytes(dir.path / "data" / "huge.jpg", huge));

    // The limit is 64 MiB, about a third of what the buffer would need.
    EXPECT_TRUE(runsWithin(64u << 20, [] {
        Decoded d = decode("data\\huge.jpg");
        return !d.ok && !d.pixels;
    })) << "the buffer was taken";

    // The same file through the usual loading path gives the same box as an unreadable picture.
    EXPECT_EQ(nullptr, loadJpeg("data\\huge.jpg", 3));
    ASSERT_EQ(1u, reports.boxes.size());
    EXPECT_EQ("data\\huge.jpg error loading jpeg.", reports.boxes[0].text);
}
