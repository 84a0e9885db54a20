// The whole show's start-up and teardown on the scripted window system: a start-up
// error ends it before any frame, and everything is released on the way out.
#include "app/DemoApp.h"
#include "platform/scripted/ScriptedDesktop.h"
#include "tests/support/RecordingSound.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Runs the show in an empty working directory: every asset is missing.
class ShowMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDesktop(&d);
        setSoundLibrary(&sound);
        d.tickStep = 1;
    }
    void TearDown() override
    {
        setSoundLibrary(nullptr);
    }

    WorkingDir dir{"trox-showmain"};
    ScriptedDesktop d;
    RecordingSound sound;
};

TEST_F(ShowMainTest, MissingAssetsAreReportedAndNoFrameIsDrawn)
{
    EXPECT_EQ(runShow(nullptr), 0);
    ASSERT_FALSE(d.boxes.empty());
    for (const ScriptedDesktop::Box& box : d.boxes)
        EXPECT_EQ(box.title, "Error") << box.text;
    EXPECT_EQ(d.presents, 0);
    EXPECT_EQ(sound.calls.back(), "free");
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
