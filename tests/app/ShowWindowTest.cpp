// The window each way of asking for it gets, on the scripted window system: its
// size, the kind of fullscreen, the display modes changed (none for --native), and
// the line a user gets when the size asked for is not a mode of the display.
#include "app/DemoApp.h"
#include "app/ShowWindow.h"
#include "platform/scripted/ScriptedDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

ShowOptions sized(int32_t width, int32_t height, bool fullscreen = true)
{
    ShowOptions o;
    o.width = width;
    o.height = height;
    o.scaled = true;
    o.fullscreen = fullscreen;
    return o;
}

ShowOptions native()
{
    ShowOptions o;
    o.native = o.scaled = true;
    return o;
}

// The sizes of the real modes changed to, in order; the returns to the desktop's own left out.
std::vector<std::string> modesChanged(const ScriptedDesktop& d)
{
    std::vector<std::string> sizes;
    for (const std::optional<DisplayMode>& mode : d.modeChanges)
        if (mode)
            sizes.push_back(std::to_string(mode->width) + "x" + std::to_string(mode->height));
    return sizes;
}

bool logged(const ScriptedDesktop& d, const std::string& entry)
{
    return std::find(d.log.begin(), d.log.end(), entry) != d.log.end();
}

constexpr DisplayMode vga{640, 480, 32, 60}, hd{1920, 1080, 32, 60}, uhd{3840, 2160, 32, 60};

TEST(ShowWindow, EachWayOfAskingGetsItsWindow)
{
    struct Case {
        const char* name;
        ShowOptions options;
        std::vector<DisplayMode> modes;
        std::optional<DisplayMode> desktopIs;
        bool coverFails;
        std::string made;                 // the window as created, before any fullscreen
        bool fullscreen;
        int32_t width, height;            // drawing size after create
        std::vector<std::string> changes; // real modes changed to
        bool covered;
        std::string note;                 // a part of the line for standard error; empty: none
    } cases[] = {
        {"by default, the show's own mode", ShowOptions{}, {vga, hd}, hd, false, "window 0 0 640 480", true, 640, 480,
         {"640x480"}, false, ""},
        {"--size, that mode", sized(1920, 1080), {vga, hd}, hd, false, "window 0 0 1920 1080", true, 1920, 1080,
         {"1920x1080"}, false, ""},
        {"--size at 4K", sized(3840, 2160), {uhd, hd, vga}, uhd, false, "window 0 0 3840 2160", true, 3840, 2160,
         {"3840x2160"}, false, ""},
        {"--size falls back to twice the size, as the show does", sized(960, 540), {vga, hd}, hd, false,
         "window 0 0 960 540", true, 1920, 1080, {"1920x1080"}, false, ""},
        {"--size without the mode: a window and the sizes there are", sized(1280, 960),
         {vga, {1280, 960, 8, 60}, hd, {1920, 1080, 24, 50}}, hd, false, "window 0 0 1280 960", false, 1280, 960, {},
         false, "no 1280x960 mode, so the show plays in a window; its sizes are 640x480, 1920x1080 (or try --native"},
        {"--size without any mode", sized(1280, 960), {}, hd, false, "window 0 0 1280 960", false, 1280, 960, {}, false,
         "no 1280x960 mode, so the show plays in a window; try --native"},
        {"--size --window", sized(1280, 960, false), {vga, {1280, 960, 32, 60}}, hd, false, "window 0 0 1280 960",
         false, 1280, 960, {}, false, ""},
        {"--native at 1080p", native(), {vga, hd}, hd, false, "window 0 0 960 540", true, 1920, 1080, {}, true, ""},
        {"--native at 4K", native(), {vga}, uhd, false, "window 0 0 1920 1080", true, 3840, 2160, {}, true, ""},
        {"--native on a desktop that does not say its size", native(), {vga}, std::nullopt, false,
         "window 0 0 640 480", false, 640, 480, {}, false, "the desktop could not be covered"},
        {"--native where the desktop cannot be covered", native(), {vga}, hd, true, "window 0 0 960 540", false, 960,
         540, {}, false, "the desktop could not be covered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDesktop d;
        d.modes = c.modes;
        d.desktopIs = c.desktopIs;
        d.fail.coverDesktop = c.coverFails;
        setDesktop(&d);
        GlWindow window;
        theWindow = &window;
        ASSERT_TRUE(createShowWindow(window, nullptr, windowProc, c.options));
        EXPECT_TRUE(logged(d, c.made)) << testing::PrintToString(d.log);
        EXPECT_EQ(window.windowed, c.fullscreen ? 0 : 1);
        EXPECT_EQ(window.width, c.width);
        EXPECT_EQ(window.height, c.height);
        EXPECT_EQ(modesChanged(d), c.changes);
        EXPECT_EQ(logged(d, "cover desktop"), c.covered);
        if (c.fullscreen) {
            const ScriptedDesktop::Placement& p = d.placements.back();
            EXPECT_TRUE(p.topmost);
            EXPECT_EQ(std::vector<int32_t>({p.x, p.y, p.width, p.height}),
                      std::vector<int32_t>({0, 0, c.width, c.height}));
        }
        const std::string note = missingModeNote(c.options, window);
        if (c.note.empty()) {
            EXPECT_EQ(note, "");
        } else {
            EXPECT_EQ(note.rfind("trox: ", 0), 0u) << note;
            EXPECT_NE(note.find(c.note), std::string::npos) << note;
        }
        window.shutdown();
        theWindow = nullptr;
        setDesktop(nullptr);
    }
}

// As on Wayland, where what offers itself as a mode is the picture stretched over the
// screen: fullscreen covers it at its own size, and the frame is drawn for the window.
TEST(ShowWindow, WhereNoModeCanBeSetFullscreenCoversTheScreenDrawnForIt)
{
    ShowOptions windowed;
    windowed.fullscreen = false;
    struct Case {
        const char* name;
        ShowOptions options;
        bool covered;
        int32_t width, height;
        bool noted;
    } cases[] = {
        {"by default", ShowOptions{}, true, 1920, 1080, true},
        {"--size", sized(1280, 960), true, 1920, 1080, true},
        {"--native", native(), true, 1920, 1080, false},
        {"--window", windowed, false, 640, 480, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDesktop d;
        d.modes = {vga, hd};
        d.desktopIs = hd;
        d.modesCanBeSet = false;
        setDesktop(&d);
        GlWindow window;
        theWindow = &window;
        ASSERT_TRUE(createShowWindow(window, nullptr, windowProc, c.options));
        EXPECT_TRUE(drawsForTheWindow(c.options));
        EXPECT_EQ(window.windowed, c.covered ? 0 : 1);
        EXPECT_EQ(std::vector<int32_t>({window.width, window.height}), std::vector<int32_t>({c.width, c.height}));
        window.handleMessage(window.hwnd, msg::command, GlWindow::toggleCommand, 0);
        window.handleMessage(window.hwnd, msg::command, GlWindow::toggleCommand, 0);
        EXPECT_EQ(window.windowed, c.covered ? 0 : 1) << "Alt+Enter twice";
        EXPECT_EQ(modesChanged(d), std::vector<std::string>{});
        EXPECT_TRUE(logged(d, "cover desktop"));
        EXPECT_EQ(missingModeNote(c.options, window).find("sets no display modes") != std::string::npos, c.noted)
            << missingModeNote(c.options, window);
        window.shutdown();
        theWindow = nullptr;
        setDesktop(nullptr);
    }
}

TEST(ShowWindow, NativeChangesNoModeThroughAltEnterAndTeardown)
{
    ScriptedDesktop d;
    d.modes = {vga, hd};
    d.desktopIs = hd;
    setDesktop(&d);
    GlWindow window;
    theWindow = &window;
    ASSERT_TRUE(createShowWindow(window, nullptr, windowProc, native()));

    // The window class keeps the procedure of the process's first window, so the
    // command Alt+Enter sends is handed to this window directly.
    window.handleMessage(window.hwnd, msg::command, GlWindow::toggleCommand, 0);
    EXPECT_EQ(window.windowed, 1);
    EXPECT_EQ(std::vector<int32_t>({window.width, window.height}), std::vector<int32_t>({960, 540}))
        << "the window Alt+Enter leaves for fits on the desktop";

    d.desktopIs = uhd; // the desktop changed while the show was in a window
    window.handleMessage(window.hwnd, msg::command, GlWindow::toggleCommand, 0);
    EXPECT_EQ(window.windowed, 0);
    EXPECT_EQ(std::vector<int32_t>({window.width, window.height}), std::vector<int32_t>({3840, 2160}));

    window.shutdown();
    EXPECT_EQ(modesChanged(d), std::vector<std::string>{});
    ASSERT_FALSE(d.modeChanges.empty());
    EXPECT_FALSE(d.modeChanges.back().has_value()) << "teardown leaves the covered desktop";
    theWindow = nullptr;
    setDesktop(nullptr);
}

} // namespace
