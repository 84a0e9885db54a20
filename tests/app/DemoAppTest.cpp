// The run of the show on the scripted window system: the intro wait, the show
// clock, the seek keys and the ways the loop ends.
#include "app/DemoApp.h"
#include "app/FramePacer.h"
#include "audio/MusicPlayer.h"
#include "platform/GlWindow.h"
#include "platform/scripted/ScriptedDesktop.h"
#include "tests/app/ScriptedShow.h"
#include "tests/support/RecordingSound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// With the clock advancing 1 ms per reading, the intro's last reading is 1000,
// the music starts at 1001 (show time 400) and frame n is drawn at show time 401 + n.
constexpr int32_t firstFrameMs = 401;

// A show's music from start to end, the fade's volume steps aside.
const std::vector<std::string> showsSoundCalls{
    "version", "init -1 44100 0", "stream 0 0 0 0x20000 data\\5.mp3", "start", "play 0 0", "stop", "free"};

using DemoAppTest = ScriptedShow;

TEST_F(DemoAppTest, QuitBeforeTheLoopDrawsNothingButStillFades)
{
    // Already queued when the show starts, so the loop ends before its first frame while the music
    // is still started, faded and freed.
    desktop().postQuitMessage(0);
    app.run();
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(d.presents, 0);
    EXPECT_EQ(sound.callsExcept("volume"), showsSoundCalls);
    // Levels from 100 down to 0 with both ends included: 21 values are twenty steps.
    ASSERT_EQ(sound.volumes.size(), 21u);
    EXPECT_EQ(sound.volumes.front(), 100u);
    EXPECT_EQ(sound.volumes.back(), 0u);
}

TEST_F(DemoAppTest, ShowTimeStartsAtTheLeadAndEndsOnClose)
{
    d.postAt(1050, msg::close);
    app.run();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), firstFrameMs);
    for (size_t i = 1; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], frames[i - 1] + 1);
    EXPECT_EQ(d.presents, int(frames.size()));
    // Without a seek the music is never repositioned; it just plays from its start.
    EXPECT_TRUE(sound.positions.empty());
    EXPECT_EQ(w.quitRequested, 1);
}

TEST_F(DemoAppTest, EscapeDuringTheIntroOnlyCountsIfStillHeld)
{
    d.postAt(200, msg::keyDown, vk::escape);
    d.postAt(500, msg::keyUp, vk::escape);
    d.postAt(1050, msg::close);
    app.run();
    EXPECT_FALSE(frames.empty()) << "pressed and released during the intro";

    // The second show needs its own desktop, because the first one's clock has already run past
    // the intro.
    ScriptedDesktop held;
    setDesktop(&held);
    GlWindow window;
    target = &window;
    ASSERT_TRUE(window.create(nullptr, testProc, 640, 480, 1));
    held.tickStep = 1;
    held.postAt(200, msg::keyDown, vk::escape);
    RecordingSound heldSound;
    setSoundLibrary(&heldSound);
    DemoApp heldApp;
    heldApp.window = &window;
    heldApp.run();
    EXPECT_EQ(held.presents, 0) << "held through the intro";
    EXPECT_EQ(heldSound.callsExcept("volume"), showsSoundCalls);
    window.shutdown();
    // Put back before the local desktop, sound library and window are destroyed.
    setDesktop(&d);
    setSoundLibrary(&sound);
    target = &w;
}

TEST_F(DemoAppTest, EscapeHeldInTheShowEndsIt)
{
    d.postAt(1010, msg::keyDown, vk::escape);
    app.run();
    ASSERT_FALSE(frames.empty());
    // Show time is the clock less 601, so the key at 1010 falls at about 409; the bound of 413
    // leaves a few frames for it to take effect.
    EXPECT_LT(frames.back(), firstFrameMs + 12);
    // Escape ends the loop by itself, without a close request to the window.
    EXPECT_EQ(w.quitRequested, 0);
    EXPECT_EQ(sound.volumes.size(), 21u);
}

TEST_F(DemoAppTest, SeekKeysMoveClockAndMusicTogether)
{
    d.postAt(1010, msg::keyDown, vk::subtract);
    d.postAt(1020, msg::keyDown, vk::add);
    d.postAt(1020, msg::keyDown, vk::add);
    d.postAt(1030, msg::close);
    app.run();

    // The frame drawn after a key takes its seek; the clock carries on from there.
    std::vector<int32_t> jumps;
    // An ordinary step adds 1, which is taken off to leave the seek alone: 409 followed by -4923
    // counts as -5333.
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i] != frames[i - 1] + 1)
            jumps.push_back(frames[i] - frames[i - 1] - 1);
    EXPECT_EQ(jumps, (std::vector<int32_t>{-5333, 5333}))
        << "the second plus arrives while the first is still pending, so the key seeks once";
    ASSERT_EQ(sound.positions.size(), 2u);
    // The one frame whose time drops is where the backward seek landed.
    int32_t backAt = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i] < frames[i - 1])
            backAt = frames[i];
    EXPECT_LT(backAt, 0) << "a seek back shortly after the start is a negative time";
    // Clock and music must agree exactly: the position sent is that of the time drawn in the same
    // frame.
    EXPECT_EQ(sound.positions[0], musicBytePosition(backAt));
    EXPECT_LT(sound.positions[0], 0);
    // No key-up was posted, so a zero here means the seek itself used up the key; left set, it
    // would seek again.
    EXPECT_EQ(w.keys[vk::subtract], 0);
    EXPECT_EQ(w.keys[vk::add], 0);
}

TEST_F(DemoAppTest, BothSeekKeysInOneFrameCancelOut)
{
    d.postAt(1010, msg::keyDown, vk::subtract);
    d.postAt(1010, msg::keyDown, vk::add);
    d.postAt(1030, msg::close);
    app.run();
    for (size_t i = 1; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], frames[i - 1] + 1) << "the clock ends where it was";
    ASSERT_EQ(sound.positions.size(), 2u);
    // Minus first, then plus: the music is sought back, then to the unchanged time.
    bool matched = false;
    // Which frame took the keys is not fixed, so this looks for a drawn time t that explains both
    // positions: t - 5333 first, then t itself.
    for (int32_t t : frames)
        matched |= sound.positions[1] == musicBytePosition(t) && sound.positions[0] == musicBytePosition(t - 5333);
    EXPECT_TRUE(matched);
}

TEST_F(DemoAppTest, SeekKeyWhileNotReadyWaitsForTheFirstReadyFrame)
{
    bool paused = false, resumed = false;
    // Runs inside the message pump: once the clock reaches 1010 it makes the window not ready and
    // posts the key, then moves the clock by hand until 1040 and makes it ready again.
    d.onPeek = [&] {
        if (!paused && d.now >= 1010) {
            paused = true;
            w.ready = false;
            d.post(msg::keyDown, vk::subtract);
        } else if (paused && !resumed) {
            d.now += 5; // nothing reads the clock while no frame is drawn
            if (d.now >= 1040) {
                resumed = true;
                w.ready = true;
            }
        }
    };
    d.postAt(1060, msg::close);
    app.run();
    ASSERT_TRUE(resumed);
    ASSERT_EQ(sound.positions.size(), 1u);
    // The search starts at 1, so 0 can stand for no jump found.
    size_t jump = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i] < frames[i - 1])
            jump = i;
    ASSERT_GT(jump, 0u);
    // Clock 1040 is show time 439, and the seek brings it to -4894; an earlier time would mean the
    // key was applied during the pause.
    EXPECT_GE(frames[jump], 1040 - 601 - 5333) << "applied in the first frame once ready";
    EXPECT_EQ(sound.positions[0], musicBytePosition(frames[jump]));
}

// Presses and releases that all arrive between two frames: each tap is seen by a
// frame of its own, so none is lost.
TEST_F(DemoAppTest, TapsBetweenTwoFramesAllCount)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> taps; // keys pressed and released at 1010 ms, in order
        std::vector<int32_t> jumps; // ms
        bool ended;
    } cases[] = {
        {"plus", {vk::add}, {5333}, false},
        {"plus twice", {vk::add, vk::add}, {5333, 5333}, false},
        {"minus then plus", {vk::subtract, vk::add}, {-5333, 5333}, false},
        {"escape", {vk::escape}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDesktop desk;
        setDesktop(&desk);
        GlWindow window;
        target = &window;
        ASSERT_TRUE(window.create(nullptr, testProc, 640, 480, 1));
        desk.tickStep = 1;
        // Every message of 1010 ms reaches the window in the same pump.
        for (uint32_t key : c.taps) {
            desk.postAt(1010, msg::keyDown, key);
            desk.postAt(1010, msg::keyUp, key);
        }
        desk.postAt(1100, msg::close);
        RecordingSound tapSound;
        setSoundLibrary(&tapSound);
        DemoApp tapApp;
        tapApp.window = &window;
        tapApp.paced = false;
        std::vector<int32_t> drawn;
        tapApp.frameObserver = [&](int32_t ms) { drawn.push_back(ms); };
        tapApp.run();
        std::vector<int32_t> jumps;
        for (size_t i = 1; i < drawn.size(); ++i)
            if (drawn[i] != drawn[i - 1] + 1)
                jumps.push_back(drawn[i] - drawn[i - 1] - 1);
        EXPECT_EQ(jumps, c.jumps);
        EXPECT_EQ(tapSound.positions.size(), c.jumps.size());
        ASSERT_FALSE(drawn.empty());
        if (c.ended)
            EXPECT_LT(drawn.back(), 1010 - 601 + 10) << "ended at the tap, not at the close";
        else
            EXPECT_EQ(window.quitRequested, 1) << "ran on to the close";
        window.shutdown();
    }
    setDesktop(&d);
    setSoundLibrary(&sound);
    target = &w;
}

TEST_F(DemoAppTest, MuteOpensNoDeviceAndKeepsTheClock)
{
    // A library whose every call fails: with mute it must not be asked at all.
    struct NoDevice : RecordingSound {
        // Records the attempt before failing, so even a refused start would show up in the call
        // list.
        bool init(int32_t, uint32_t, uint32_t) override
        {
            calls.push_back("init");
            return false;
        }
    } none;
    setSoundLibrary(&none);
    app.mute = true;
    d.postAt(1010, msg::keyDown, vk::add);
    d.postAt(1030, msg::close);
    app.run();
    EXPECT_TRUE(none.calls.empty());
    EXPECT_TRUE(d.boxes.empty());
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), firstFrameMs);
    // Unsought, the show would end near 429 (1030 - 601); only the added 5333 takes it past this
    // bound.
    EXPECT_GT(frames.back(), 5333) << "the seek keys still move the clock";
}

TEST_F(DemoAppTest, StartBeginsAtTheTimeAsASeekDoes)
{
    app.startMs = 100000;
    d.postAt(1010, msg::close);
    app.run();
    ASSERT_FALSE(frames.empty());
    // One clock step past the start time, just as 401 follows 400 in a normal run.
    EXPECT_EQ(frames.front(), 100001);
    for (size_t i = 1; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], frames[i - 1] + 1);
    ASSERT_EQ(sound.positions.size(), 1u);
    EXPECT_EQ(sound.positions[0], musicBytePosition(100000)) << "the music is where the clock is";
    // The start time shows up as one position call after play, between the usual start and end of
    // the music.
    EXPECT_EQ(sound.callsExcept("volume"),
              (std::vector<std::string>{"version", "init -1 44100 0", "stream 0 0 0 0x20000 data\\5.mp3", "start",
                                        "play 0 0", "position " + std::to_string(musicBytePosition(100000)), "stop",
                                        "free"}));
}

// Frames that take longer than the refresh are shown at a steady divisor of it, on
// an even grid, and each is drawn for the show time of the moment it is presented at,
// so the picture keeps with the music; the summary names the rate.
TEST_F(DemoAppTest, PacedFramesAreShownEvenlyEachForTheMomentItIsShown)
{
    const struct {
        const char* what;
        uint32_t workMs;
        bool syncs;                      // the display takes a swap interval
        bool waits;                      // and then waits for its refresh
        double intervalMs;
        std::vector<int> swapIntervals;  // as the show asks for them, where the display syncs
        const char* summary;
    } cases[] = {
        {"keeping up", 4, false, false, 1000.0 / 60, {}, "last shown at 60 a second, 0 changes of pace"},
        {"25 ms frames", 25, false, false, 1000.0 / 30, {}, "last shown at 30 a second, 1 change of pace"},
        {"40 ms frames", 40, false, false, 1000.0 / 20, {}, "last shown at 20 a second, 2 changes of pace"},
        {"a syncing display, keeping up", 4, true, true, 1000.0 / 60, {1}, "last shown at 60 a second"},
        {"a syncing display, 25 ms frames", 25, true, true, 1000.0 / 30, {1, 2}, "last shown at 30 a second"},
        // Seen not to wait, it is paced on the clock instead.
        {"an interval taken but never waited for", 4, true, false, 1000.0 / 60, {1, 0}, "last shown at 60 a second"},
    };
    // The music starts at the clock's 1001 (see ScriptedShow), at show time 400.
    const double showZeroTick = 1001.0 - DemoApp::leadMs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedRun run(d, sound, w);
        ASSERT_TRUE(run.created);
        run.app.paced = true;
        run.app.verbose = true;
        run.desktop.syncs = c.syncs;
        run.desktop.swapsWait = c.waits;
        std::vector<int32_t> shown;
        run.app.frameObserver = [&](int32_t ms) {
            shown.push_back(ms);
            run.desktop.now += c.workMs;
        };
        run.desktop.postAt(5000, msg::close);
        ::testing::internal::CaptureStderr();
        run.app.run();
        const std::string said = ::testing::internal::GetCapturedStderr();
        const std::vector<uint32_t>& presented = run.desktop.presentedAt;
        ASSERT_EQ(presented.size(), shown.size());
        ASSERT_GT(shown.size(), 60u);
        // Once the pace has settled: each step down takes the pacer's window of frames.
        for (size_t k = 2 * FramePacer::slowWindow + 5; k < shown.size(); ++k) {
            EXPECT_NEAR(double(presented[k] - presented[k - 1]), c.intervalMs, 1.5) << "frame " << k;
            // Late only by the few readings of the clock between the wait and the swap,
            // early by no more than the rounding of a refresh to whole milliseconds.
            EXPECT_NEAR(double(presented[k] - uint32_t(shown[k])), showZeroTick + 1.75, 3.25)
                << "frame " << k << " shows another moment than the one it is presented at";
        }
        EXPECT_NE(said.find("trox: " + std::to_string(shown.size()) + " frames; frame ms median "), std::string::npos)
            << said;
        EXPECT_NE(said.find(c.summary), std::string::npos) << said;
        EXPECT_EQ(run.desktop.swapIntervals, c.swapIntervals);
    }
}

} // namespace
