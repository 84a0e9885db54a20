// The player's keys on the scripted window system: pause and resume, steps, seeks
// and redraws while paused, the screenshot key, and the loop; each key pressed,
// released and held.
#include "app/DemoApp.h"
#include "app/ShowClock.h"
#include "audio/MusicPlayer.h"
#include "platform/GlWindow.h"
#include "platform/scripted/ScriptedDesktop.h"
#include "tests/app/ScriptedShow.h"
#include "tests/support/RecordingSound.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Passed as the last argument of a posted key-down to mark a repeat from a key already held, as
// against a new press.
constexpr intptr_t autoRepeat = 1;

// Scripts key messages at clock times, runs the show and then reads what was drawn and when.
// frames and frameAt are matched by index, so a test that replaces the frame observer must push to
// both before it can use framesBetween.
class PlayerKeys : public ScriptedShow {
protected:
    void tap(uint32_t atMs, uint32_t key)
    {
        d.postAt(atMs, msg::keyDown, key);
        d.postAt(atMs + 5, msg::keyUp, key);
    }

    // Frames drawn while the clock (ms) was in [from, to).
    std::vector<int32_t> framesBetween(uint32_t from, uint32_t to) const
    {
        std::vector<int32_t> within;
        for (size_t i = 0; i < frames.size(); ++i)
            if (frameAt[i] >= from && frameAt[i] < to)
                within.push_back(frames[i]);
        return within;
    }

};

// Passes tick counts straight to the clock, with no desktop or show, so each expected time follows
// from the numbers here.
TEST(ShowClockTest, RunsHoldsStepsAndGoesOnFromTheHeldTime)
{
    ShowClock clock(1000);
    EXPECT_EQ(clock.at(1400), 400);
    clock.seek(-5333);
    EXPECT_EQ(clock.at(1400), 400 - 5333);
    clock.seek(5333);
    clock.pause(1500);
    EXPECT_TRUE(clock.paused());
    EXPECT_EQ(clock.at(9000), 500) << "held whatever the tick count does";
    // 1/60 s steps land on the same milliseconds as a 60 fps capture does from there.
    const std::pair<int32_t, int32_t> steps[] = {{1, 516}, {1, 533}, {1, 550}, {-3, 500}, {-1, 483}, {61, 1500}};
    // The steps run on from one another, starting at the held 500. They are not rounded one by
    // one: three steps of 16 ms would reach 548, not 550, and three back would then miss 500. The
    // last one makes 60 steps net, exactly one second on.
    for (auto [by, expected] : steps) {
        clock.step(by);
        EXPECT_EQ(clock.at(9000), expected) << by;
    }
    clock.seek(-1000);
    EXPECT_EQ(clock.at(9000), 500) << "a seek moves the held frame";
    // Resuming ties the held 500 to tick 20000, so the time spent paused is never counted.
    clock.resume(20000);
    EXPECT_FALSE(clock.paused());
    EXPECT_EQ(clock.at(20000), 500);
    EXPECT_EQ(clock.at(20016), 516);
    clock.step(5);
    EXPECT_EQ(clock.at(20016), 516) << "no steps while running";
    // The difference is taken in 32 unsigned bits: 0x100 - 0xFFFFFF00 wraps to 0x200, or 512 ms.
    ShowClock wrapping(0xFFFFFF00u);
    EXPECT_EQ(wrapping.at(0x100), 0x200) << "across the tick count's wrap";
}

// All four cases press at 1050, release at 2000 and press again at 3000; they differ in the key
// and in whether repeats arrive in between.
TEST_F(PlayerKeys, PauseHoldsPictureAndMusicAndBothGoOnFromTheSameMillisecond)
{
    struct Case {
        const char* what;
        uint32_t key;
        bool held; // auto-repeats until the release
    };
    for (const Case& c : {Case{"space tapped", vk::space, false}, Case{"pause tapped", vk::pause, false},
                          Case{"space held", vk::space, true}, Case{"pause held", vk::pause, true}}) {
        SCOPED_TRACE(c.what);
        ScriptedRun run(d, sound, w);
        ASSERT_TRUE(run.created);
        ScriptedDesktop& script = run.desktop;
        RecordingSound& music = run.sound;
        DemoApp& player = run.app;
        std::vector<int32_t> shown;
        std::vector<uint32_t> drawnAt;
        player.frameObserver = [&](int32_t ms) {
            shown.push_back(ms);
            drawnAt.push_back(script.now);
        };
        script.postAt(1050, msg::keyDown, c.key);
        // Nine repeats, 1100 to 1900. If each counted as a press, the pause would toggle on and
        // off and the call list below would hold more pause and play pairs.
        if (c.held)
            for (uint32_t at = 1100; at < 2000; at += 100)
                script.postAt(at, msg::keyDown, c.key, autoRepeat);
        script.postAt(2000, msg::keyUp, c.key);
        script.postAt(3000, msg::keyDown, c.key);
        script.postAt(3005, msg::keyUp, c.key);
        script.postAt(3050, msg::close);
        player.run();

        const auto resumed = std::find_if(drawnAt.begin(), drawnAt.end(), [](uint32_t at) { return at >= 3000; });
        ASSERT_NE(resumed, drawnAt.end());
        // The last frame drawn before the second press, which should be the pause's own frame. It
        // needs a frame before it, since shown[p - 1] is read below.
        const size_t p = size_t(resumed - drawnAt.begin()) - 1;
        ASSERT_GT(p, 0u);
        EXPECT_LT(drawnAt[p], 1060u) << "nothing drawn while paused after the pause's own frame";
        EXPECT_EQ(shown[p], shown[p - 1] + 1);
        EXPECT_EQ(shown[p + 1], shown[p]) << "the first frame after the pause is the paused millisecond";
        for (size_t i = p + 2; i < shown.size(); ++i)
            ASSERT_EQ(shown[i], shown[i - 1] + 1) << "then the clock runs on";
        EXPECT_GT(script.waits, 0) << "the paused show sleeps";
        // The clock moves 1 ms a reading, so spinning through the pause would take about 3000
        // readings; sleeping through it leaves roughly 1100 for the intro and the running frames.
        EXPECT_LT(script.tickReads, 2200) << "and does not spin on the clock";
        const std::vector<std::string> expected{"version", "init -1 44100 0", "stream 0 0 0 0x20000 data\\5.mp3",
                                                "start",   "play 0 0",        "pause",
                                                "play 0 0", "stop",           "free"};
        EXPECT_EQ(music.callsExcept("volume"), expected) << "held once, let go once, never sought";
    }
}

TEST_F(PlayerKeys, TapsBetweenTwoFramesAreEachSeenAndTheIntroKeepsNone)
{
    tap(500, vk::space); // in the intro, which looks at no key
    // All four messages fall due in the same millisecond, so they arrive between two frames. Were
    // they merged or handled in one frame, the pause and the resume would leave no repeated frame
    // to count.
    d.postAt(1050, msg::keyDown, vk::space);
    d.postAt(1050, msg::keyUp, vk::space);
    d.postAt(1050, msg::keyDown, vk::pause);
    d.postAt(1050, msg::keyUp, vk::pause);
    d.postAt(1100, msg::close);
    app.run();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), DemoApp::leadMs + 1) << "not paused by the intro's press";
    std::vector<int32_t> repeated;
    // Only a pause repeats a time: its frame holds the millisecond and the first frame after the
    // resume shows it again. Any other gap between frames fails the test.
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i] == frames[i - 1])
            repeated.push_back(frames[i]);
        else
            ASSERT_EQ(frames[i], frames[i - 1] + 1);
    }
    EXPECT_EQ(repeated.size(), 1u) << "paused by the first tap for one frame, resumed by the second";
    const std::vector<std::string> calls = sound.callsExcept("volume");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pause"), 1);
    // One for the start of the music and one for the resume.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "play 0 0"), 2);
}

TEST_F(PlayerKeys, StepsSeeksAndRedrawsWhilePausedMoveOnlyThePausedFrame)
{
    tap(1050, vk::space);
    tap(1200, vk::period);
    tap(1300, vk::period);
    // One press and two repeats make three steps back. Unlike the pause keys, this one acts on
    // repeats too.
    d.postAt(1400, msg::keyDown, vk::comma); // held: every auto-repeat steps back once more
    d.postAt(1450, msg::keyDown, vk::comma, autoRepeat);
    d.postAt(1500, msg::keyDown, vk::comma, autoRepeat);
    d.postAt(1550, msg::keyUp, vk::comma);
    tap(1600, vk::add);
    d.postAt(1700, msg::paint);
    // The size message packs the height into the high 16 bits and the width into the low ones, so
    // this is 800 by 400.
    d.postAt(1800, msg::size, 0, intptr_t(400 << 16 | 800));
    tap(1900, vk::space);
    tap(2000, vk::period); // running: no step
    d.postAt(2050, msg::close);
    app.run();

    const std::vector<int32_t> running = framesBetween(0, 1050);
    ASSERT_FALSE(running.empty());
    // The frame drawn at 1050 comes before the tap is read.
    const std::vector<int32_t> whilePaused = framesBetween(1051, 1900);
    ASSERT_FALSE(whilePaused.empty());
    const int32_t p = whilePaused.front();
    // The step back from p gives p - 17, not p - 16, because the time is rounded down: 500 - 16.67
    // is shown as 483. The repaint and the resize draw the last time again without moving it.
    EXPECT_EQ(whilePaused, (std::vector<int32_t>{p, p + 16, p + 33, p + 16, p, p - 17, p - 17 + 5333,
                                                 p - 17 + 5333, p - 17 + 5333}))
        << "pause, two steps, three steps back, a seek, a repaint and a resize";
    EXPECT_EQ(w.width, 800);
    EXPECT_EQ(w.height, 400);
    const std::vector<int32_t> after = framesBetween(1900, 3000);
    ASSERT_GT(after.size(), 100u);
    for (size_t i = 1; i < after.size(); ++i)
        ASSERT_EQ(after[i], after[i - 1] + 1) << "resumed from the paused frame, and '.' while running steps nothing";
    EXPECT_EQ(after.front(), p - 17 + 5333);
    // Each step moves the held music by 735 frames of 4 bytes from where it is held
    // (this double holds it at 0); the seek puts it at the show time, as a seek always does.
    const std::vector<int64_t> positions{2940, 2940, -2940, -2940, -2940, musicBytePosition(p - 17 + 5333)};
    EXPECT_EQ(sound.positions, positions);
}

TEST_F(PlayerKeys, TheScreenshotKeyWritesTheFrameOnceAPressNeverOverAFile)
{
    TempDir pictures;
    // Sends the screenshots to a directory of the test's own; unset after the run so that later
    // tests in the process do not inherit it.
    setenv("XDG_PICTURES_DIR", pictures.path.c_str(), 1);
    tap(1050, vk::space);
    tap(1100, vk::f12);
    d.postAt(1200, msg::keyDown, vk::f12); // held
    // Five repeats that must take no further picture, or there would be more than three frames and
    // two files.
    for (uint32_t at = 1250; at < 1500; at += 50)
        d.postAt(at, msg::keyDown, vk::f12, autoRepeat);
    d.postAt(1500, msg::keyUp, vk::f12);
    d.postAt(1600, msg::close);
    app.run();
    unsetenv("XDG_PICTURES_DIR");

    const std::vector<int32_t> whilePaused = framesBetween(1051, 1600);
    ASSERT_EQ(whilePaused.size(), 3u) << "the pause's frame, then one redraw for each shot";
    // Both shots are taken at the one paused millisecond, so they ask for the same file name.
    const std::string ms = std::to_string(whilePaused.front());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(pictures.path))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified. Sorted, the "-2" name comes first because '-' is below '.'
    // in ASCII.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"trox-" + ms + "-2.png", "trox-" + ms + ".png"}))
        << "the same moment twice: the second picture takes the next name, no temporary left";
}

TEST_F(PlayerKeys, LoopPlaysTheIntroAndTheShowAgainUntilEscape)
{
    constexpr int32_t endMs = 700; // this double's show ends here
    app.loop = true;
    app.startMs = 600;
    // Replaces the fixture's observer, so it records both lists itself. Setting quitRequested at
    // endMs stands in for the end of the show.
    app.frameObserver = [&](int32_t ms) {
        frames.push_back(ms);
        frameAt.push_back(d.now);
        if (ms >= endMs)
            w.quitRequested = 1;
    };
    // The first round ends at about 1100 and the second at about 2400. After another intro the
    // third starts at about 3400, so the key lands inside it.
    d.postAt(3500, msg::keyDown, vk::escape);
    app.run();

    // Indices of each round's first frame. Time only runs forward within a round, so a fall marks
    // a new one.
    std::vector<size_t> rounds{0};
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i] < frames[i - 1])
            rounds.push_back(i);
    ASSERT_GE(rounds.size(), 3u);
    EXPECT_EQ(frames[rounds[0]], 600 + 1) << "the first round from --start";
    for (size_t r = 1; r < rounds.size(); ++r) {
        EXPECT_EQ(frames[rounds[r]], DemoApp::leadMs + 1) << "later rounds from the beginning";
        EXPECT_EQ(frames[rounds[r] - 1], endMs);
        EXPECT_GE(frameAt[rounds[r]] - frameAt[rounds[r] - 1], DemoApp::introMs) << "after the intro's wait";
    }
    // The observer sets this at the end of each full round, so 0 here means it was cleared for the
    // next one and that Escape ended the show without setting it.
    EXPECT_EQ(w.quitRequested, 0);
    const std::vector<std::string> calls = sound.callsExcept("volume");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pause"), long(rounds.size() - 1));
    // The first round is not counted: it starts at 600 ms, so its seek goes to another position.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "position 0"), long(rounds.size() - 1))
        << "the music from its start each round";
    EXPECT_EQ(calls.back(), "free");
}

TEST_F(PlayerKeys, WithoutLoopTheShowsEndEndsIt)
{
    // Ends the show at 700 as in the loop test, but with loop left unset: no frame may follow, and
    // the quit request stays set. Draw times are not recorded, as framesBetween is not used.
    app.frameObserver = [&](int32_t ms) {
        frames.push_back(ms);
        if (ms >= 700)
            w.quitRequested = 1;
    };
    app.run();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), 700);
    EXPECT_EQ(w.quitRequested, 1);
}

} // namespace
