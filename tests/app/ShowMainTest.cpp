// The whole show's start-up and teardown on the scripted window system: a start-up
// error ends it before any frame, and everything is released on the way out.
#include "app/DemoApp.h"
#include "audio/SoundLibrary.h"
#include "platform/scripted/ScriptedDesktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

class SilentSound : public SoundLibrary {
public:
    int seeks = 0;
    bool freed = false;
    uint32_t version() override { return sound::version; }
    bool init(int32_t, uint32_t, uint32_t) override { return true; }
    StreamHandle streamCreateFile(bool, const char*, uint64_t, uint64_t, uint32_t) override { return 1; }
    bool start() override { return true; }
    bool streamPlay(StreamHandle, bool, uint32_t) override { return true; }
    bool channelSetPosition(StreamHandle, int64_t) override { return ++seeks, true; }
    int64_t channelGetPosition(StreamHandle) override { return 0; }
    bool setVolume(uint32_t) override { return true; }
    bool stop() override { return true; }
    bool free() override { return freed = true; }
};

// Runs the show in an empty working directory: every asset is missing.
class ShowMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() / ("trox-showmain-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        setDesktop(&d);
        setSoundLibrary(&sound);
        d.tickStep = 1;
    }
    void TearDown() override
    {
        setSoundLibrary(nullptr);
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path previous, dir;
    ScriptedDesktop d;
    SilentSound sound;
};

TEST_F(ShowMainTest, MissingAssetsAreReportedAndNoFrameIsDrawn)
{
    EXPECT_EQ(runShow(nullptr), 0);
    ASSERT_FALSE(d.boxes.empty());
    for (const ScriptedDesktop::Box& box : d.boxes)
        EXPECT_EQ(box.title, "Error") << box.text;
    EXPECT_EQ(d.presents, 0);
    EXPECT_TRUE(sound.freed);
    EXPECT_EQ(theWindow, nullptr);
    EXPECT_FALSE(d.modeChanges.back().has_value()) << "the desktop mode is back";
    EXPECT_EQ(d.log.back(), "quit 0");
    EXPECT_FALSE(d.contextCurrent);
}

TEST_F(ShowMainTest, AWindowThatCannotBeMadeIsReported)
{
    d.fail.createWindow = true;
    EXPECT_EQ(runShow(nullptr), 0);
    ASSERT_FALSE(d.boxes.empty());
    EXPECT_EQ(d.boxes.front().text, "cannot create window");
    EXPECT_EQ(d.presents, 0);
}

} // namespace
