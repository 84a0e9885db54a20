// The real backend, headless: a window with a GL context that draws, presents,
// takes keys and ends on quit.
#include "platform/GlWindow.h"
#include "platform/SystemDesktop.h"
#include "platform/sdl/SdlDesktop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <dlfcn.h>

namespace {

// SDL unloads the GL driver when it quits; kept loaded, the driver's own leaks stay
// attributable (and suppressed) when the leak checker runs at exit.
// Mesa's DRI drivers lie in dri/ beside its libraries, in this processor's own folder.
const bool driversPinned = [] {
    // Runs during static initialisation, before any test starts SDL. RTLD_NODELETE keeps a library
    // in memory even after every handle to it is closed.
    void* glapi = nullptr;
    // Each pass overwrites the handle, so after the loop it belongs to the last name, or is null
    // if that one did not load.
    for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0"})
        glapi = dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    char folder[4096];
    // Asks the loader for the folder the library came from and opens dri/swrast_dri.so beneath it.
    // A library that is not there is passed over: nothing is pinned and the tests still run.
    if (glapi && dlinfo(glapi, RTLD_DI_ORIGIN, folder) == 0)
        dlopen((std::string(folder) + "/dri/swrast_dri.so").c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    // The value means nothing; it only gives the constant something to be initialised with.
    return true;
}();

GlWindow* target = nullptr;

intptr_t testProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return target->handleMessage(window, message, wParam, lParam);
}

// Puts a key event in SDL's queue as if typed. Nothing reaches the window until the next pump. Alt
// is given through mod, not by a key event of its own.
void pushKey(SDL_Scancode scancode, bool down, uint16_t mod)
{
    // Zeroed, so repeat stays 0 and the event counts as a fresh press.
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

class SdlBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // On the heap, so that TearDown can choose when it goes: after the window's shutdown but
        // before the window member itself is destroyed.
        backend = new SdlDesktop;
        if (!backend->videoReady())
            GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        setDesktop(backend);
        target = &window;
        ASSERT_TRUE(window.create(nullptr, testProc, 640, 480, 1));
    }

    void TearDown() override
    {
        // The order is needed: shutdown still works through the backend, and the global must stop
        // pointing at it before it is deleted. This runs after a skipped SetUp too, when the
        // window was never created.
        window.shutdown();
        setDesktop(nullptr);
        delete backend;
    }

    SdlDesktop* backend = nullptr;
    GlWindow window;
};

TEST_F(SdlBackend, PresentsFramesAndEndsOnQuit)
{
    EXPECT_TRUE(window.ready);
    EXPECT_GE(window.maxTextureSize, 512);
    EXPECT_EQ(window.multitextureSupported, 1);
    ASSERT_NE(window.glActiveTextureARB, nullptr);
    // Calls through the fetched pointer, to show that it really works in this context and is not
    // merely set.
    window.glActiveTextureARB(GL_TEXTURE0_ARB);

    for (int frame = 0; frame < 3; ++frame) {
        glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        unsigned char pixel[4] = {};
        // Read before present, as the back buffer's contents are undefined after a swap. Green of
        // 0.5 is 127.5 in 8 bits and may round either way, hence the tolerance of 1; 0 and 1
        // convert exactly.
        glReadPixels(window.width / 2, window.height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 0);
        EXPECT_NEAR(pixel[1], 128, 1);
        EXPECT_EQ(pixel[2], 255);
        window.present();
        window.pumpMessages();
    }
    // Covers all three frames, as GL keeps an error until it is asked for.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(window.quitRequested, 0) << "no error was reported";

    desktop().postQuitMessage(0);
    window.pumpMessages();
    EXPECT_EQ(window.quitRequested, 1);
}

TEST_F(SdlBackend, KeysArriveAsVirtualKeys)
{
    // Keypad minus stays down, Escape is tapped and A comes with Alt, all queued before one pump.
    // Escape's release is held back to the second pump, so a quick tap is not lost to code that
    // reads the flags between pumps.
    pushKey(SDL_SCANCODE_KP_MINUS, true, KMOD_NONE);
    pushKey(SDL_SCANCODE_ESCAPE, true, KMOD_NONE);
    pushKey(SDL_SCANCODE_ESCAPE, false, KMOD_NONE);
    pushKey(SDL_SCANCODE_A, true, KMOD_LALT);
    window.pumpMessages();
    EXPECT_EQ(window.keys[0x6D], 1);
    EXPECT_EQ(window.keys[0x1B], 1) << "a tap within one pump is seen down until the next";
    window.pumpMessages();
    EXPECT_EQ(window.keys[0x6D], 1);
    EXPECT_EQ(window.keys[0x1B], 0);
    EXPECT_EQ(window.keys['A'], 0) << "keys with Alt set no flag";

    // Repeats the window's own rule, the asked size or twice it, on the modes this display really
    // offers, since those differ from machine to machine.
    bool fullscreenPossible = false;
    DisplayMode mode;
    for (uint32_t i = 0; desktop().enumDisplayMode(i, mode); ++i)
        fullscreenPossible |= (mode.width == 640 && mode.height == 480) || (mode.width == 1280 && mode.height == 960);
    const int32_t windowedBefore = window.windowed;
    pushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    window.pumpMessages();
    EXPECT_TRUE(window.ready);
    EXPECT_EQ(window.keys[0x0D], 0);
    // From a window the switch needs a mode of the size; back to a window always works.
    EXPECT_EQ(window.windowed, windowedBefore == 1 && fullscreenPossible ? 0 : 1);
}

TEST_F(SdlBackend, PlayerKeysRepeatsAndExposuresReachTheWindow)
{
    pushKey(SDL_SCANCODE_SPACE, true, KMOD_NONE);
    // Built by hand because pushKey has no way to set the repeat mark.
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.state = SDL_PRESSED;
    repeat.key.repeat = 1;
    repeat.key.keysym.scancode = SDL_SCANCODE_SPACE;
    SDL_PushEvent(&repeat);
    pushKey(SDL_SCANCODE_PAUSE, true, KMOD_NONE);
    pushKey(SDL_SCANCODE_PERIOD, true, KMOD_NONE);
    pushKey(SDL_SCANCODE_COMMA, true, KMOD_NONE);
    pushKey(SDL_SCANCODE_F12, true, KMOD_NONE);
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    // Drops requests from before. The exposure is still waiting in the queue, so the redraw seen
    // after the pump comes from what the pump delivered.
    window.takeRedraw();
    window.pumpMessages();
    EXPECT_EQ(window.takePresses(vk::space), 1) << "the auto-repeat is no press of its own";
    for (uint32_t key : {vk::pause, vk::period, vk::comma, vk::f12}) {
        EXPECT_EQ(window.keys[key], 1) << key;
        EXPECT_EQ(window.takePresses(key), 1) << key;
    }
    EXPECT_TRUE(window.takeRedraw()) << "an exposure asks for the frame again";

    // Nothing waiting: the wait sleeps its time out; something waiting: it returns at once.
    const uint32_t before = SDL_GetTicks();
    backend->waitMessage(60);
    // Asks for 50 of the 60 ms, to leave room for coarse timers.
    EXPECT_GE(SDL_GetTicks() - before, 50u);
    pushKey(SDL_SCANCODE_SPACE, false, KMOD_NONE);
    const uint32_t queued = SDL_GetTicks();
    // The queued release must cut the wait short; the limit of 1000 ms is far below the 2000 asked
    // for and still lenient to a slow machine.
    backend->waitMessage(2000);
    EXPECT_LT(SDL_GetTicks() - queued, 1000u);
    // The wait leaves the message in the queue, so it is this pump that clears the key's flag.
    window.pumpMessages();
    EXPECT_EQ(window.keys[vk::space], 0);
}

TEST_F(SdlBackend, DisplaysAreCountedAndSizedAsTheHelpListsThem)
{
    const uint32_t count = backend->displayCount();
    ASSERT_GE(count, 1u);
    DisplayMode mode{};
    EXPECT_TRUE(backend->displayDesktopMode(0, mode));
    EXPECT_GT(mode.width, 0u);
    // Displays are numbered from 0, so count itself is the first number that must be refused.
    EXPECT_FALSE(backend->displayDesktopMode(count, mode)) << "none past the last";
    const std::vector<DisplayMode> listed = connectedDisplays();
    // Has to stop the test on a mismatch, as listed[0] is read below.
    ASSERT_EQ(listed.size(), count) << "the list made without a backend running sees the same";
    DisplayMode first{};
    backend->displayDesktopMode(0, first);
    EXPECT_EQ(listed[0].width, first.width);
    EXPECT_EQ(listed[0].height, first.height);
    EXPECT_TRUE(backend->videoReady()) << "listing leaves the backend's video running";
}

TEST_F(SdlBackend, ClosingTheWindowEndsTheShow)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
    // One pump carries the close all the way from SDL's event to the flag.
    window.pumpMessages();
    EXPECT_EQ(window.quitRequested, 1);
}

// The offscreen choice belongs to the backend made with it: the environment can
// neither stop it nor inherit it.
TEST(SdlBackendOptions, OffscreenOverridesTheEnvironmentForThatBackendOnly)
{
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // Copied, because the setenv below may overwrite the text getenv pointed to. From then on
    // before only tells whether the variable was set at all.
    const std::string saved = before ? before : "";
    ::setenv("SDL_VIDEODRIVER", "nosuchdriver", 1);
    {
        // In a block of its own, so this backend is gone before the next one starts.
        SdlDesktop offscreen(SdlDesktopOptions{true});
        ASSERT_TRUE(offscreen.videoReady()) << SDL_GetError();
        EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
    }
    {
        // Made without options, so it follows the environment to a driver that does not exist. Had
        // the offscreen choice lingered, it would have started.
        SdlDesktop asTheEnvironmentSays;
        EXPECT_FALSE(asTheEnvironmentSays.videoReady()) << "the next backend chooses again";
    }
    // A variable that was unset is removed again, not left empty, so later tests find the
    // environment as it was.
    if (before)
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_VIDEODRIVER");
}

// --native on the real backend: SDL's desktop fullscreen at the desktop's own size,
// left for the window it was made as and taken again, the desktop as it was.
TEST(SdlBackendDesktop, CoversTheDesktopAtItsOwnSize)
{
    SdlDesktop backend(SdlDesktopOptions{true});
    if (!backend.videoReady())
        GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    setDesktop(&backend);
    DisplayMode before{};
    ASSERT_TRUE(backend.desktopMode(before));
    GlWindow window;
    target = &window;
    // Chosen before create, which already goes fullscreen.
    window.fullscreenKind = GlWindow::Fullscreen::desktop;
    ASSERT_TRUE(window.create(nullptr, testProc, 320, 240, 1));
    SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
    ASSERT_NE(sdlWindow, nullptr);
    // SDL's desktop fullscreen value includes the bit of ordinary fullscreen, so the masked flags
    // are compared with the whole value; a test for non-zero would accept a real mode change too.
    EXPECT_EQ(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP, uint32_t(SDL_WINDOW_FULLSCREEN_DESKTOP));
    EXPECT_EQ(window.windowed, 0);
    // 320x240 was asked for, but the window must report the desktop's size.
    EXPECT_EQ(std::vector<uint32_t>({uint32_t(window.width), uint32_t(window.height)}),
              std::vector<uint32_t>({before.width, before.height}));

    window.handleMessage(window.hwnd, msg::command, GlWindow::toggleCommand, 0);
    // This bit is common to both kinds of fullscreen, so 0 means neither is in force.
    EXPECT_EQ(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN, 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({320, 240})) << "back to the window it was made as";
    window.handleMessage(window.hwnd, msg::command, GlWindow::toggleCommand, 0);
    EXPECT_EQ(window.windowed, 0);
    DisplayMode after{};
    ASSERT_TRUE(backend.desktopMode(after));
    // Desktop fullscreen covers the screen without changing its mode, so the mode must be the same
    // after leaving and entering again.
    EXPECT_EQ(std::vector<uint32_t>({after.width, after.height}), std::vector<uint32_t>({before.width, before.height}));
    window.shutdown();
    setDesktop(nullptr);
}

} // namespace
