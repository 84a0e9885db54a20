// The scene's resources built from a data folder the test writes: which slot
// holds what, with which wrap mode, and how missing files are reported.
#include "assets/DemoScene.h"
#include "platform/GlWindow.h"
#include "tests/assets/FailingAllocation.h"
#include "tests/assets/ReportLog.h"
#include "tests/assets/TestAssets.h"
#include "tests/support/HeadlessGl.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// Builds DemoScene from a small data folder written by the fixture and checks its texture slots,
// meshes and error boxes. Two tables give the expected slots: pictures loaded from files and
// render targets made by the scene. Later tests break files, make allocations fail, or change the
// window and drawing scale, then look at the slots again. Pixels are read back from OpenGL, so a
// context must be current, and the global meshes are emptied before a scene is built to fill them
// afresh.
struct Picture {
    int slot;
    const char* file;
    int width, height;
};

// Sizes differ from slot to slot so a picture in the wrong slot shows.
const Picture pictures[] = {
    {0, "atoltest.jpg", 64, 64},     {1, "metalli3dark2.jpg", 32, 64}, {11, "atoltest_small.jpg", 16, 16},
    {12, "silma3b.jpg", 64, 32},     {13, "mouth2b.jpg", 8, 16},       {14, "mouth2.jpg", 16, 8},
    {15, "mouth.jpg", 32, 32},       {17, "cloud2.jpg", 128, 64},      {18, "precred2.jpg", 64, 128},
    {19, "aula2.jpg", 8, 8},         {20, "aula3.jpg", 4, 8},          {21, "fire.jpg", 32, 8},
    {22, "riptring2.jpg", 16, 32},
};

struct Target {
    int slot, width, height;
    GLint wrap;
};

// Slots 3 to 10 halve from one to the next: slot n is 2 to the power 11 - n on a side, so slot 3
// is 256 and slot 10 is 2. Together with the pictures, the table accounts for slots 0 to 24.
const Target targets[] = {
    {2, 512, 256, GL_CLAMP}, {3, 256, 256, GL_CLAMP}, {4, 128, 128, GL_CLAMP},   {5, 64, 64, GL_CLAMP},
    {6, 32, 32, GL_CLAMP},   {7, 16, 16, GL_CLAMP},   {8, 8, 8, GL_CLAMP},       {9, 4, 4, GL_CLAMP},
    {10, 2, 2, GL_CLAMP},    {16, 512, 256, GL_CLAMP}, {23, 1024, 512, GL_REPEAT}, {24, 1024, 512, GL_REPEAT},
};

// Leaves the texture bound, as the two readers below do.
GLint wrapOf(const Texture& texture, GLenum axis)
{
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, axis, &value);
    return value;
}

bool isBlack(const Texture& texture)
{
    std::vector<uint8_t> rgb(size_t(texture.width) * size_t(texture.height) * 3);
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    // The default alignment of 4 would pad each row: a 2x2 target has rows of 6 bytes, padded to
    // 8, and the read would run past the 12 bytes reserved.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return std::all_of(rgb.begin(), rgb.end(), [](uint8_t b) { return b == 0; });
}

// Reads what OpenGL holds, not texture.pixels, so it also sees what was drawn into the texture.
// The first row is the bottom one.
std::vector<uint8_t> rgbOf(const Texture& texture)
{
    std::vector<uint8_t> rgb(size_t(texture.width) * size_t(texture.height) * 3);
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// A picture that tells where each of its pixels came from: red across, green up.
void fillGradient(Texture& texture, int width, int height)
{
    // width and height are the part of the texture to fill and must each be above 1, because the
    // last column and row divide by size - 1. For a width of 1280, column 0 gets red 0 and column
    // 1279 gets 255. The constant blue tells the filled part from the black around it.
    for (int y = 0; y < texture.height; ++y)
        for (int x = 0; x < texture.width; ++x) {
            uint8_t* p = texture.pixels + (size_t(y) * size_t(texture.width) + size_t(x)) * 4;
            const bool inside = x < width && y < height;
            p[0] = inside ? uint8_t(std::lround(255.0 * x / (width - 1))) : 0;
            p[1] = inside ? uint8_t(std::lround(255.0 * y / (height - 1))) : 0;
            p[2] = inside ? 200 : 0;
            p[3] = 255;
        }
    texture.upload();
}

class DemoSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (Mesh* mesh : {&nokatMesh, &petoMesh, &gridMesh})
            *mesh = Mesh(); // earlier tests may have filled them
        std::filesystem::path data = dir.path / "data";
        std::filesystem::create_directories(data);
        // Red carries the slot number times ten: slot 15 gets 150, and the highest, 22, gets 220,
        // which still fits a byte.
        for (const Picture& p : pictures)
            ASSERT_TRUE(writeJpeg(data / p.file, p.width, p.height, 3,
                                  [&](int x, int) { return Rgb{uint8_t(p.slot * 10), uint8_t(x), 99}; }));
        // The three meshes differ in their counts so that a swap would show: three vertices here,
        // two faces in the next, and one vertex without faces in the last.
        ASSERT_TRUE(writeFileBytes(data / "nokat.ob3", ob3Bytes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}, 0, {}}})));
        ASSERT_TRUE(writeFileBytes(data / "peto.ob3", ob3Bytes({{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}},
                                                          {{{0, 1, 2}, 0, {}}, {{1, 2, 3}, 0, {}}})));
        ASSERT_TRUE(writeFileBytes(data / "3dgridi.ob3", ob3Bytes({{0, 0, 0}}, {})));
    }

    HeadlessGl& gl = sharedGl();
    WorkingDir dir{"trox-assets"};
    ReportLog reports;
    GlWindow windowObject;
    GlWindow* const window = &windowObject;
};

} // namespace

TEST_F(DemoSceneTest, EverySlotHoldsItsPictureOrTargetWithItsWrap)
{
    TROX_REQUIRE_GL(gl);
    DemoScene scene(window);

    EXPECT_TRUE(reports.boxes.empty());
    EXPECT_TRUE(reports.quitPosts.empty());
    EXPECT_EQ(window, scene.window);
    std::map<int, bool> seen;
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.file);
        seen[p.slot] = true;
        Texture* t = scene.textures[p.slot];
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(p.width, t->width);
        EXPECT_EQ(p.height, t->height);
        // JPEG is lossy, hence the tolerance of 2; neighbouring slots are 10 apart and cannot be
        // confused.
        EXPECT_NEAR(p.slot * 10, t->pixels[0], 2) << "red encodes the slot";
        EXPECT_TRUE(t->mipmapped && t->linear);
        EXPECT_EQ(GL_REPEAT, wrapOf(*t, GL_TEXTURE_WRAP_S));
        EXPECT_EQ(GL_REPEAT, wrapOf(*t, GL_TEXTURE_WRAP_T));
    }
    for (const Target& target : targets) {
        SCOPED_TRACE(testing::Message() << "slot " << target.slot);
        seen[target.slot] = true;
        Texture* t = scene.textures[target.slot];
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(target.width, t->width);
        EXPECT_EQ(target.height, t->height);
        EXPECT_EQ(GLenum(GL_RGBA), t->format);
        EXPECT_FALSE(t->mipmapped);
        EXPECT_EQ(target.wrap, wrapOf(*t, GL_TEXTURE_WRAP_S));
        EXPECT_EQ(target.wrap, wrapOf(*t, GL_TEXTURE_WRAP_T));
        EXPECT_TRUE(isBlack(*t));
    }
    for (int slot = 0; slot < DemoScene::slotCount; ++slot) {
        // Looking up a slot that neither table named yields false, and such a slot has to stay
        // empty.
        if (!seen[slot]) {
            EXPECT_EQ(nullptr, scene.textures[slot]) << "slot " << slot;
        }
    }
    EXPECT_EQ(3, nokatMesh.vertexCount);
    EXPECT_EQ(2, petoMesh.faceCount);
    EXPECT_EQ(1, gridMesh.vertexCount);
    for (Mesh* mesh : {&nokatMesh, &petoMesh, &gridMesh})
        EXPECT_TRUE(glIsList(mesh->displayList));
}

TEST_F(DemoSceneTest, MissingOrBrokenFilesLeaveTheirPlaceEmptyAndTheRestLoads)
{
    TROX_REQUIRE_GL(gl);
    std::filesystem::remove(dir.path / "data" / "aula2.jpg");
    std::filesystem::remove(dir.path / "data" / "peto.ob3");
    std::vector<uint8_t> mouth = readFileBytes(dir.path / "data" / "mouth.jpg");
    // Half a JPEG keeps a valid start, so this fails during decoding, unlike the two files that
    // are gone.
    mouth.resize(mouth.size() / 2);
    ASSERT_TRUE(writeFileBytes(dir.path / "data" / "mouth.jpg", mouth));

    DemoScene scene(window);

    std::vector<std::string> texts;
    for (const auto& box : reports.boxes)
        texts.push_back(box.title + ": " + box.text);
    // The order is part of the check: the mesh is reported before the pictures, and those come in
    // slot order, 15 before 19.
    EXPECT_EQ((std::vector<std::string>{"Error: data\\peto.ob3 cannot load 3dobject",
                                        "Error: data\\mouth.jpg error loading jpeg.",
                                        "Error: data\\aula2.jpg error loading jpeg."}),
              texts);
    // One request to quit for each box.
    EXPECT_EQ(3u, reports.quitPosts.size());
    EXPECT_EQ(nullptr, scene.textures[int(TextureSlot::mouthPicture)]);
    EXPECT_EQ(nullptr, scene.textures[int(TextureSlot::hallPicture)]);
    for (int slot = 0; slot <= 24; ++slot) {
        if (slot != 15 && slot != 19) {
            EXPECT_NE(nullptr, scene.textures[slot]) << "slot " << slot;
        }
    }
    EXPECT_FALSE(petoMesh.allocated);
    EXPECT_EQ(0u, petoMesh.displayList);
    EXPECT_TRUE(nokatMesh.allocated && gridMesh.allocated);
}

TEST_F(DemoSceneTest, WhatCannotBeAllocatedIsReportedAndLeavesNoSlotForAFrameToMeet)
{
    TROX_REQUIRE_GL(gl);
    // The faces are all the same triangle; only their number matters, because it fixes the size of
    // the allocation to be refused.
    std::vector<Ob3Face> faces(777, Ob3Face{{0, 1, 2}, 0, {}}); // a size no other allocation has
    ASSERT_TRUE(writeFileBytes(dir.path / "data" / "peto.ob3", ob3Bytes({{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, faces)));
    const std::string target = "Error: Not enough memory for a 1024x512 render target.";
    struct Case {
        const char* what;
        size_t bytes;
        FailingAllocation::Kind kind;
        std::vector<int> emptySlots;
        size_t boxes;
        std::string firstBox;
    };
    // With no texture object to be had, pictures and targets alike stay empty, which makes 25
    // slots and 25 boxes.
    std::vector<int> everySlot;
    for (int slot = 0; slot <= 24; ++slot)
        everySlot.push_back(slot);
    // The first case refuses 1024 * 512 * 4 = 2097152 bytes, a size shared by slots 23 and 24, so
    // two boxes appear. The last one hits only the mesh and leaves no slot empty.
    const Case cases[] = {
        {"the two band targets' pixels", 1024 * 512 * 4, FailingAllocation::everyNew, {23, 24}, 2, target},
        {"every texture object", sizeof(Texture), FailingAllocation::nothrowNewOnly, everySlot, 25,
         "Error: data\\atoltest.jpg error loading jpeg."},
        {"a mesh's faces", 777 * sizeof(MeshFace), FailingAllocation::everyNew, {}, 1,
         "Error: data\\peto.ob3 cannot load 3dobject"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Mesh* mesh : {&nokatMesh, &petoMesh, &gridMesh})
            *mesh = Mesh();
        reports.boxes.clear();
        reports.quitPosts.clear();
        // Declared outside the block so that the scene outlives the failing allocator, and the
        // checks below can allocate normally.
        std::unique_ptr<DemoScene> scene;
        {
            FailingAllocation failing(c.bytes, c.kind);
            scene = std::make_unique<DemoScene>(window);
            // Proves that a refusal took place; if the sizes in the code changed, the case would
            // otherwise test nothing.
            EXPECT_GT(FailingAllocation::failures(), 0);
        }
        ASSERT_EQ(c.boxes, reports.boxes.size());
        EXPECT_EQ(c.firstBox, reports.boxes[0].title + ": " + reports.boxes[0].text);
        EXPECT_EQ(c.boxes, reports.quitPosts.size()) << "the show quits before its first frame";
        for (int slot = 0; slot <= 24; ++slot) {
            bool empty = std::find(c.emptySlots.begin(), c.emptySlots.end(), slot) != c.emptySlots.end();
            EXPECT_EQ(empty, scene->textures[slot] == nullptr) << "slot " << slot;
        }
        // Only the case that refuses the faces leaves this mesh unallocated.
        EXPECT_EQ(c.bytes != 777 * sizeof(MeshFace), petoMesh.allocated);
    }
}

TEST_F(DemoSceneTest, AScaledFrameMakesItsTargetsForTheWindowOrReportsTheDriversLimit)
{
    TROX_REQUIRE_GL(gl);
    ASSERT_TRUE(reports.makeCurrent(reinterpret_cast<DeviceContext>(1), reinterpret_cast<RenderContext>(1)));
    window->width = 1920;
    window->height = 1080;
    struct Case {
        const char* what;
        bool anySize;
        int maxTextureSize;
        int passWidth, passHeight, bandWidth, bandHeight; // 0: no targets, a box instead
    };
    // At 1920 wide the scale is 1920 / 640 = 3. The pass targets of 512x256 become 1536x768, and
    // the band of 640x272 becomes 1920x816. With powers of two only, the pass goes down to
    // 1024x512 and the band up to 2048x1024. In the last case the band's 1920 exceeds the limit of
    // 1024.
    const Case cases[] = {
        {"textures of any size", true, 4096, 1536, 768, 1920, 816},
        {"powers of two only", false, 4096, 1024, 512, 2048, 1024},
        {"a limit below the band", true, 1024, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.boxes.clear();
        reports.quitPosts.clear();
        reports.extensions = std::string("GL_ARB_multitexture") + (c.anySize ? " GL_ARB_texture_non_power_of_two" : "");
        window->maxTextureSize = c.maxTextureSize;
        DemoScene scene(window, true);
        for (int slot : {0, 12, 22})
            EXPECT_NE(nullptr, scene.textures[slot]) << "pictures load either way";
        if (c.passWidth == 0) {
            ASSERT_EQ(1u, reports.boxes.size());
            EXPECT_EQ("The frame at 1920x1080 needs textures of 1920 pixels a side; this OpenGL allows at most 1024.",
                      reports.boxes[0].text);
            EXPECT_EQ(1u, reports.quitPosts.size());
            // Even slot 10, which would fit under the limit, is left empty: either the targets are
            // all made or none is.
            for (int slot : {2, 3, 10, 16, 23, 24})
                EXPECT_EQ(nullptr, scene.textures[slot]) << "slot " << slot;
            continue;
        }
        EXPECT_TRUE(reports.boxes.empty());
        // Slots 3 and 9 keep their fixed sizes while the pass and band targets follow the scale.
        const Target sized[] = {{2, c.passWidth, c.passHeight, GL_CLAMP}, {16, c.passWidth, c.passHeight, GL_CLAMP},
                                {3, 256, 256, GL_CLAMP},                  {9, 4, 4, GL_CLAMP},
                                {23, c.bandWidth, c.bandHeight, GL_REPEAT}, {24, c.bandWidth, c.bandHeight, GL_REPEAT}};
        for (const Target& t : sized) {
            SCOPED_TRACE(testing::Message() << "slot " << t.slot);
            ASSERT_NE(nullptr, scene.textures[t.slot]);
            EXPECT_EQ(t.width, scene.textures[t.slot]->width);
            EXPECT_EQ(t.height, scene.textures[t.slot]->height);
            EXPECT_EQ(t.wrap, wrapOf(*scene.textures[t.slot], GL_TEXTURE_WRAP_S));
        }
    }
}

// Switching between fullscreen and a window changes a scaled frame's layout, which
// the old targets would not hold; a frame drawn for 640x480 keeps its targets.
TEST_F(DemoSceneTest, AScaledFrameRemakesItsTargetsWhenTheWindowChangesSize)
{
    TROX_REQUIRE_GL(gl);
    ASSERT_TRUE(reports.makeCurrent(reinterpret_cast<DeviceContext>(1), reinterpret_cast<RenderContext>(1)));
    reports.extensions = "GL_ARB_multitexture GL_ARB_texture_non_power_of_two";
    window->maxTextureSize = 4096;
    struct Case {
        bool scaled;
        int width, height;        // the window after the switch
        int passWidth, bandWidth; // the targets then
    };
    // A window of 960x540 gives scale 1.5, so the pass is 512 * 1.5 = 768 wide and the band 640 *
    // 1.5 = 960. The second case does not change the size at all. The unscaled scene keeps 512 and
    // 1024 whatever the window does.
    const Case cases[] = {
        {true, 960, 540, 768, 960}, {true, 1920, 1080, 1536, 1920}, {false, 960, 540, 512, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.scaled ? "scaled, " : "fixed, ") << c.width << "x" << c.height);
        // Set again for each case, because the previous one left the window at its own size.
        window->width = 1920;
        window->height = 1080;
        DemoScene scene(window, c.scaled);
        window->width = c.width;
        window->height = c.height;
        scene.followWindowSize();
        for (int slot : {2, 16, 23, 24})
            ASSERT_NE(nullptr, scene.textures[slot]) << "slot " << slot;
        EXPECT_EQ(c.passWidth, scene.textures[int(TextureSlot::passCopy)]->width);
        EXPECT_EQ(c.passWidth, scene.textures[int(TextureSlot::passTarget)]->width);
        EXPECT_EQ(c.bandWidth, scene.textures[int(TextureSlot::freezeCopy)]->width);
        EXPECT_EQ(c.bandWidth, scene.textures[int(TextureSlot::bandCopy)]->width);
        EXPECT_EQ(GL_CLAMP, wrapOf(*scene.textures[int(TextureSlot::passCopy)], GL_TEXTURE_WRAP_S));
        const FrameGeometry frame = scene.layout();
        EXPECT_LE(frame.letterbox.width, c.width);
        EXPECT_LE(frame.passWidth, c.width);
    }
}

// A change of the drawing scale keeps what the targets hold: the held freeze copy (and
// every other band and pass target) is the old picture drawn scaled into the new size,
// not black and not cropped; a change of the window alone moves where the band shows.
TEST_F(DemoSceneTest, AChangeOfScaleCarriesTheTargetsPicturesOverScaled)
{
    TROX_REQUIRE_GL(gl);
    ASSERT_TRUE(reports.makeCurrent(reinterpret_cast<DeviceContext>(1), reinterpret_cast<RenderContext>(1)));
    reports.extensions = "GL_ARB_multitexture GL_ARB_texture_non_power_of_two";
    window->maxTextureSize = 4096;
    window->width = 1280;
    window->height = 544; // k = 2
    DemoScene scene(window, true);
    // Carrying a picture over means drawing it into the new texture, so nothing below can hold on
    // a driver that cannot do that.
    ASSERT_TRUE(scene.targetsDrawable) << "the driver draws into textures";
    struct Step {
        double scale;
        int bandWidth, bandHeight; // the band inside slot 23 after the change
        int slotWidth;
    };
    // Each step scales the last one's band: the gradient sampled at the pixel's centre,
    // clamped at the band's edges, is the gradient of the new band again.
    auto expected = [](int x, int size) { return int(std::lround(255.0 * x / (size - 1))); };
    fillGradient(scene.texture(TextureSlot::freezeCopy), 1280, 544);
    fillGradient(scene.texture(TextureSlot::passCopy), 1024, 512);
    // Scale 1.5 turns the 640x272 band into 960x408. At 1.0 the slot is 1024 wide, which leaves
    // 384 columns beside the band. Each step starts from the previous result, so errors could add
    // up, and the return to 2.0 also tests enlarging.
    const Step steps[] = {{1.5, 960, 408, 960}, {1.0, 640, 272, 1024}, {2.0, 1280, 544, 1280}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "to " << step.scale);
        scene.setDrawScale(step.scale);
        // The new scale is set first and the targets follow in this call, so they are looked at
        // only afterwards.
        scene.followWindowSize();
        EXPECT_DOUBLE_EQ(scene.surface().drawScale, step.scale);
        // Fetched again in every step, since a change of scale can put a different Texture in the
        // slot.
        const Texture& freeze = scene.texture(TextureSlot::freezeCopy);
        ASSERT_EQ(freeze.width, step.slotWidth);
        const std::vector<uint8_t> rgb = rgbOf(freeze);
        int most = 0;
        for (int y = 0; y < step.bandHeight; ++y)
            for (int x = 0; x < step.bandWidth; ++x) {
                const uint8_t* p = rgb.data() + (size_t(y) * size_t(freeze.width) + size_t(x)) * 3;
                // Keeps the largest deviation of any channel over the whole band; the tolerance of
                // 3 below leaves room for resampling.
                most = std::max({most, std::abs(p[0] - expected(x, step.bandWidth)),
                                 std::abs(p[1] - expected(y, step.bandHeight)), std::abs(p[2] - 200)});
            }
        EXPECT_LE(most, 3) << "the band, scaled";
        if (step.slotWidth > step.bandWidth) {
            // The first pixel to the right of the band in the bottom row, column 640 at scale 1.0.
            // The three channels combined with OR give 0 only if each is 0.
            const uint8_t* outside = rgb.data() + size_t(step.bandWidth) * 3;
            EXPECT_EQ(outside[0] | outside[1] | outside[2], 0) << "beside the band, nothing";
        }
        const Texture& pass = scene.texture(TextureSlot::passCopy);
        const std::vector<uint8_t> passRgb = rgbOf(pass);
        // The last three bytes are the top right pixel, where red and green both peak at 255. A
        // picture cropped from 1024 to 768 columns instead of scaled would have red of only about
        // 191 there.
        const uint8_t* corner = passRgb.data() + passRgb.size() - 3; // top right
        EXPECT_GE(corner[0], 250);
        EXPECT_GE(corner[1], 250);
    }
    // A window that changes size but not scale keeps its targets, and shows the band
    // where the new size centres it.
    scene.setDrawScale(1.5);
    scene.followWindowSize();
    // Taken after the change to 1.5 has been applied, so the comparison below concerns the
    // window's change alone.
    const Texture* freeze = scene.textures[int(TextureSlot::freezeCopy)];
    EXPECT_EQ(scene.surface().shown.y, 0);
    // The width still limits the scale to 1280 / 640 = 2, so just the empty space around the band
    // grows.
    window->height = 600; // k stays 2
    scene.followWindowSize();
    EXPECT_EQ(scene.textures[int(TextureSlot::freezeCopy)], freeze) << "the same targets";
    // The spare height is split evenly: (600 - 544) / 2 = 28.
    EXPECT_EQ(scene.surface().shown.y, 28);
    // The band is shown at the window's scale, 272 * 2 = 544, although it is drawn at 1.5, which
    // is 408 rows.
    EXPECT_EQ(scene.surface().shown.height, 544);
}

