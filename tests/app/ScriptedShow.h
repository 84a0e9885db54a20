// The show's run on the scripted window system, with a recording sound library:
// the fixture the tests of the run and of the player's keys share.
#pragma once

#include "app/DemoApp.h"
#include "platform/GlWindow.h"
#include "platform/scripted/ScriptedDesktop.h"
#include "tests/support/RecordingSound.h"

#include <gtest/gtest.h>

#include <vector>

// The window class is registered once per process, so every test goes through the
// show's own procedure and points theWindow at its window.
inline GlWindow*& target = theWindow;
constexpr WindowProc testProc = windowProc;

// With the clock advancing 1 ms per reading, the intro's last reading is 1000,
// the music starts at 1001 (show time 400) and frame n is drawn at show time 401 + n.
class ScriptedShow : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDesktop(&d);
        setSoundLibrary(&sound);
        target = &w;
        ASSERT_TRUE(w.create(nullptr, testProc, 640, 480, 1));
        d.tickStep = 1;
        app.window = &w;
        // The clock and the keys are followed frame by frame here; pacing has tests of its own.
        app.paced = false;
        app.frameObserver = [this](int32_t ms) {
            frames.push_back(ms);
            frameAt.push_back(d.now);
        };
    }

    void TearDown() override
    {
        w.shutdown();
        setSoundLibrary(nullptr);
        target = nullptr;
    }

    ScriptedDesktop d;
    RecordingSound sound;
    GlWindow w;
    DemoApp app;
    std::vector<int32_t> frames;   // show time of each frame drawn, ms
    std::vector<uint32_t> frameAt; // the clock when each was drawn, ms
};

// One more show, for a case of a table, with a window system and music of its own;
// the fixture's are chosen again when it ends.
struct ScriptedRun {
    ScriptedRun(ScriptedDesktop& fixtureDesktop, SoundLibrary& fixtureSound, GlWindow& fixtureWindow)
        : restoreDesktop(fixtureDesktop), restoreSound(fixtureSound), restoreWindow(fixtureWindow)
    {
        setDesktop(&desktop);
        setSoundLibrary(&sound);
        target = &window;
        created = window.create(nullptr, testProc, 640, 480, 1);
        desktop.tickStep = 1;
        app.window = &window;
        app.paced = false;
    }
    ~ScriptedRun()
    {
        window.shutdown();
        setDesktop(&restoreDesktop);
        setSoundLibrary(&restoreSound);
        target = &restoreWindow;
    }

    ScriptedDesktop desktop;
    RecordingSound sound;
    GlWindow window;
    DemoApp app;
    bool created = false;

private:
    ScriptedDesktop& restoreDesktop;
    SoundLibrary& restoreSound;
    GlWindow& restoreWindow;
};
