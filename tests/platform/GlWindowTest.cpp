// The window's start-up, display-mode search, message table, mode switches and
// teardown, on the scripted window system.
#include "platform/GlWindow.h"
#include "platform/scripted/ScriptedDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Stands in for the object pointer that a plain window procedure has no room for. The cases that
// make their own window and need its messages point this at it before create, and back at the
// fixture's w when they are done.
GlWindow* target = nullptr;

intptr_t testProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return target->handleMessage(window, message, wParam, lParam);
}

// Each test gets a fresh scripted desktop and a window not yet created. The desktop in force is
// global, so a test that installs another must put d back.
class GlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDesktop(&d);
        target = &w;
    }

    // Asks for 640x480 fullscreen through the last argument. True does not promise fullscreen:
    // with no usable mode the call still succeeds, as a window.
    bool create() { return w.create(nullptr, testProc, 640, 480, 1); }

    // The log from the first entry equal to `from` on.
    std::vector<std::string> logFrom(const std::string& from) const
    {
        // If the entry was never logged, find gives the end and the result is empty, so the
        // caller's comparison fails instead of reading past the log.
        auto start = std::find(d.log.begin(), d.log.end(), from);
        return std::vector<std::string>(start, d.log.end());
    }

    // Declared before w, so w is destroyed first, while its desktop still exists.
    ScriptedDesktop d;
    GlWindow w;
};

TEST_F(GlWindowTest, StartsFullscreenInOrder)
{
    ASSERT_TRUE(create());
    // The order matters here, not just the entries: the context is current before the window is
    // shown, and the border is dropped and the mode changed before the window is placed over the
    // screen. The accelerators come last.
    const std::vector<std::string> expected{
        "class T.R.O.X", "window 0 0 640 480", "current", "show", "focus", "style 0x0", "mode 640x480x32",
        "place topmost 0 0 640 480", "accel"};
    // Only the start-up part is compared, so later entries are free to change. The min keeps the
    // slice inside the log when start-up stopped early, and the comparison then shows what is
    // lacking.
    std::vector<std::string> head(d.log.begin(), d.log.begin() + std::min(d.log.size(), expected.size()));
    EXPECT_EQ(head, expected);
    EXPECT_TRUE(w.ready);
    EXPECT_EQ(w.windowed, 0);
    EXPECT_EQ(w.width, 640);
    EXPECT_EQ(w.height, 480);
    EXPECT_EQ(w.requestedWidth, 640);
    // The style on screen is now 0x0, but the window's own style is kept aside for the way back to
    // a window.
    EXPECT_EQ(w.windowedStyle, ws::showStyle);
    EXPECT_EQ(d.placements.at(0).flags, 0x60u);
    EXPECT_EQ(w.multitextureSupported, 1);
    EXPECT_EQ(w.maxTextureSize, 2048);
    EXPECT_TRUE(d.boxes.empty());
}

// Through XWayland a mode change reports success while the window keeps the
// compositor's size: the window takes the size its drawable really has, so the frame is
// drawn for that, in proportion. Where the mode takes, nothing changes.
TEST_F(GlWindowTest, AModeChangeThatDoesNotTakeLeavesTheWindowAtItsRealSize)
{
    struct Case {
        const char* what;
        // The size the scripted window holds on to through a mode change; nullopt lets it follow
        // the mode.
        std::optional<std::pair<int32_t, int32_t>> keeps;
        int32_t fullscreen;
        int32_t width, height;
    };
    // All three ask for 640x480. Fullscreen, a window that keeps 1600x900 must report 1600x900.
    // The third is not fullscreen, so the same 1600x900 is not taken up at create and the window
    // stays at 640x480.
    const Case cases[] = {
        {"the mode takes", std::nullopt, 1, 640, 480},
        {"the window keeps 1600x900", std::pair{1600, 900}, 1, 1600, 900},
        {"a window hears of its size from the window system", std::pair{1600, 900}, 0, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDesktop desk;
        setDesktop(&desk);
        GlWindow window;
        target = &window;
        // Has to be set before create, which makes the mode change and reads the size back.
        desk.windowKeeps = c.keeps;
        ASSERT_TRUE(window.create(nullptr, testProc, 640, 480, c.fullscreen));
        EXPECT_EQ(window.width, c.width);
        EXPECT_EQ(window.height, c.height);
        if (c.fullscreen) {
            EXPECT_NE(std::find(desk.log.begin(), desk.log.end(), "mode 640x480x32"), desk.log.end())
                << "the change was made and reported as made";
        }
        // Shut down while desk is still the desktop in force, so the teardown goes to the desktop
        // that made the window. The globals then return to the fixture's objects before these
        // locals go out of scope.
        window.shutdown();
        setDesktop(&d);
        target = &w;
    }
}

// One desktop and the outcome of asking it for 640x480. The modes in refused are listed as
// available but fail when set; chosen is read only when fullscreen is true.
struct ModeCase {
    const char* name;
    std::vector<DisplayMode> modes;
    std::vector<DisplayMode> refused;
    bool fullscreen;
    DisplayMode chosen; // when fullscreen
    int32_t width, height;
};

TEST_F(GlWindowTest, DisplayModeSearch)
{
    // The search looks for the asked size first, then for twice it. In the first case 640x480
    // comes in 16, 32 and 24 bits and the 32 wins, while 800x600 is passed over. In the fifth,
    // 640x480 has only 8 bits, so 1280x960 at 16 bits is taken. 1024x768 is neither size, so it
    // leads to a window.
    const std::vector<ModeCase> cases{
        {"deepest of the size wins", {{640, 480, 16, 60}, {640, 480, 32, 60}, {800, 600, 32, 60}, {640, 480, 24, 60}},
         {}, true, {640, 480, 32, 60}, 640, 480},
        {"first of equal depth wins", {{640, 480, 32, 75}, {640, 480, 32, 60}}, {}, true, {640, 480, 32, 75}, 640, 480},
        {"15 bits are enough", {{640, 480, 15, 60}}, {}, true, {640, 480, 15, 60}, 640, 480},
        {"twice the size when the size is missing", {{800, 600, 32, 60}, {1280, 960, 32, 60}}, {}, true,
         {1280, 960, 32, 60}, 1280, 960},
        {"8-bit modes are refused", {{640, 480, 8, 60}, {1280, 960, 16, 60}}, {}, true, {1280, 960, 16, 60}, 1280, 960},
        {"a window when nothing fits", {{640, 480, 8, 60}, {1024, 768, 32, 60}}, {}, false, {}, 640, 480},
        {"a window when the mode is refused", {{640, 480, 32, 60}}, {{640, 480, 32, 60}}, false, {}, 640, 480},
        {"a window with no modes at all", {}, {}, false, {}, 640, 480},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDesktop desk;
        desk.modes = c.modes;
        desk.refusedModes = c.refused;
        setDesktop(&desk);
        GlWindow window;
        target = &window;
        // True in every case, as falling back to a window is no failure.
        EXPECT_TRUE(window.create(nullptr, testProc, 640, 480, 1));
        EXPECT_EQ(window.windowed, c.fullscreen ? 0 : 1);
        EXPECT_EQ(window.width, c.width);
        EXPECT_EQ(window.height, c.height);
        // Holds for the window cases too: giving up on fullscreen also sets a mode, the desktop's
        // own. It guards the back() calls below.
        ASSERT_FALSE(desk.modeChanges.empty());
        if (c.fullscreen) {
            ASSERT_TRUE(desk.modeChanges.back().has_value());
            // The size is already checked through the window, so depth and refresh rate are what
            // tell the candidates apart: 75 Hz against 60 in the second case.
            EXPECT_EQ(desk.modeChanges.back()->bitsPerPixel, c.chosen.bitsPerPixel);
            EXPECT_EQ(desk.modeChanges.back()->refreshHz, c.chosen.refreshHz);
            EXPECT_TRUE(desk.placements.back().topmost);
        } else {
            // An empty entry stands for the return to the desktop's mode.
            EXPECT_FALSE(desk.modeChanges.back().has_value());
            EXPECT_EQ(desk.style, ws::showStyle);
            const ScriptedDesktop::Placement& p = desk.placements.back();
            EXPECT_FALSE(p.topmost);
            EXPECT_EQ(p.x, 0);
            EXPECT_EQ(p.width, 640);
        }
        EXPECT_TRUE(window.ready);
        window.shutdown();
    }
    setDesktop(&d);
    target = &w;
}

// The steps share one window and build on each other: the width of 1 left by the empty size is
// what the step after it checks, and ready is switched off and on by hand. Mind the order when
// adding a step.
TEST_F(GlWindowTest, MessageTable)
{
    ASSERT_TRUE(create());
    w.handleMessage(w.hwnd, msg::keyDown, 'A', 0);
    EXPECT_EQ(w.keys['A'], 1);
    w.handleMessage(w.hwnd, msg::keyUp, 'A', 0);
    EXPECT_EQ(w.keys['A'], 0);

    // 255 is the last index of the 256 flags, so it must still be recorded.
    w.handleMessage(w.hwnd, msg::keyDown, 255, 0);
    EXPECT_EQ(w.keys[255], 1);
    // Codes past the table must be dropped, not wrapped. Cut to its low byte, 256 would set flag 0
    // and 0x1000 + escape would set the Escape flag, so the whole table is compared with a copy
    // taken before.
    int32_t before[256];
    std::copy(std::begin(w.keys), std::end(w.keys), before);
    w.handleMessage(w.hwnd, msg::keyDown, 256, 0);
    w.handleMessage(w.hwnd, msg::keyDown, 0x1000 + vk::escape, 0);
    EXPECT_TRUE(std::equal(std::begin(w.keys), std::end(w.keys), before));

    w.handleMessage(w.hwnd, msg::sysKeyDown, vk::escape, 0);
    EXPECT_EQ(w.keys[vk::escape], 0) << "keys held with Alt set no flag";

    // The size comes packed in lParam, width in the low 16 bits and height above them: (300 << 16)
    // | 500 is 500 wide and 300 high.
    w.handleMessage(w.hwnd, msg::size, 0, (300 << 16) | 500);
    EXPECT_EQ(w.width, 500);
    EXPECT_EQ(w.height, 300);
    w.handleMessage(w.hwnd, msg::size, 0, 0);
    EXPECT_EQ(w.width, 1) << "the viewport is at least one pixel";
    w.ready = false;
    w.handleMessage(w.hwnd, msg::size, 0, (200 << 16) | 100);
    EXPECT_EQ(w.width, 1) << "a size while not ready leaves the viewport";

    // A toggle that ran would place the window again, so an unchanged count of placements shows
    // that nothing happened.
    size_t placed = d.placements.size();
    w.handleMessage(w.hwnd, msg::command, GlWindow::toggleCommand, 0);
    EXPECT_EQ(d.placements.size(), placed) << "the toggle while not ready does nothing";
    EXPECT_EQ(w.windowed, 0);
    w.ready = true;
    // With ready set again, the command number is the only reason left for doing nothing.
    w.handleMessage(w.hwnd, msg::command, 999, 0);
    EXPECT_EQ(d.placements.size(), placed);

    // Set to the arrow first, so that the change to no pointer can be seen.
    d.cursor = CursorShape::arrow;
    w.handleMessage(w.hwnd, msg::setCursor, 0, 0);
    EXPECT_EQ(d.cursor, CursorShape::none) << "no pointer over the fullscreen window";

    EXPECT_EQ(w.quitRequested, 0);
    // The flag rises within the handler itself, with no pump, and the window is destroyed along
    // with it.
    w.handleMessage(w.hwnd, msg::close, 0, 0);
    EXPECT_EQ(w.quitRequested, 1);
    EXPECT_FALSE(d.windowAlive);
}

TEST_F(GlWindowTest, PressesAreCountedWithoutRepeatsAndTakenOnce)
{
    ASSERT_TRUE(create());
    // The lParam that marks a posted key-down as the auto-repeat of a held key.
    constexpr intptr_t repeat = 1;
    // Down, two repeats, up, down: four key-down messages after the first would be miscounted as
    // presses if repeats counted, but only the first and the last are real, so the count is 2.
    d.post(msg::keyDown, vk::space);
    d.post(msg::keyDown, vk::space, repeat);
    d.post(msg::keyDown, vk::space, repeat);
    d.post(msg::keyUp, vk::space);
    d.post(msg::keyDown, vk::space);
    w.pumpMessages();
    // A further pump with nothing new posted must neither lose the untaken presses nor add to
    // them.
    w.pumpMessages();
    EXPECT_EQ(w.takePresses(vk::space), 2) << "two presses, however long the first was held";
    EXPECT_EQ(w.takePresses(vk::space), 0) << "taken";
    EXPECT_EQ(w.keys[vk::space], 1);
    // A key code past the table has no count and answers 0.
    EXPECT_EQ(w.takePresses(256), 0);

    // Clears any request left over from create, so that the checks below see only their own.
    w.takeRedraw();
    EXPECT_FALSE(w.takeRedraw());
    for (uint32_t message : {msg::paint, msg::size}) {
        // The size sent is the 640x480 the window already has: a size message asks for a new frame
        // even when nothing changed.
        w.handleMessage(w.hwnd, message, 0, (480 << 16) | 640);
        EXPECT_TRUE(w.takeRedraw()) << message;
        EXPECT_FALSE(w.takeRedraw()) << message;
    }
}

TEST_F(GlWindowTest, PumpTurnsTheQuitMessageIntoTheFlag)
{
    ASSERT_TRUE(create());
    // Posted ahead of the quit, so the pump must still deliver it.
    d.post(msg::keyDown, vk::add);
    desktop().postQuitMessage(0);
    w.pumpMessages();
    EXPECT_EQ(w.keys[vk::add], 1);
    EXPECT_EQ(w.quitRequested, 1);
}

TEST_F(GlWindowTest, AltEnterTogglesAndReturnsToTheSameRectangle)
{
    // With no modes to choose from, create falls back to a window, which gives the test a windowed
    // start.
    d.modes = {};
    ASSERT_TRUE(create());
    ASSERT_EQ(w.windowed, 1);
    // The four numbers are edges, not a size: 900 - 100 by 650 - 50 makes the 800x600 expected
    // after the way back.
    d.rect = WindowRect{100, 50, 900, 650}; // the viewer moved and resized the window
    // Offered only now, so that the first toggle finds a mode to switch to.
    d.modes = {{640, 480, 32, 60}};

    // Enter with Alt held arrives as a system key message. It toggles and sets no key flag.
    d.post(msg::sysKeyDown, vk::enter);
    w.pumpMessages();
    EXPECT_EQ(w.windowed, 0);
    EXPECT_TRUE(w.ready);
    EXPECT_EQ(w.width, 640);
    EXPECT_EQ(w.keys[vk::enter], 0);

    d.post(msg::sysKeyDown, vk::enter);
    w.pumpMessages();
    EXPECT_EQ(w.windowed, 1);
    // Going back must restore place, size, style and desktop mode together; the 640x480 of the
    // fullscreen spell must not stick.
    const ScriptedDesktop::Placement& p = d.placements.back();
    EXPECT_FALSE(p.topmost);
    EXPECT_EQ(std::vector<int32_t>({p.x, p.y, p.width, p.height}), std::vector<int32_t>({100, 50, 800, 600}));
    EXPECT_EQ(w.width, 800);
    EXPECT_EQ(w.height, 600);
    EXPECT_EQ(d.style, ws::showStyle);
    EXPECT_FALSE(d.modeChanges.back().has_value());

    d.cursor = CursorShape::none;
    w.handleMessage(w.hwnd, msg::setCursor, 0, 0);
    EXPECT_EQ(d.cursor, CursorShape::arrow) << "the arrow over a window";

    d.post(msg::keyDown, vk::enter); // without Alt it is only a key
    w.pumpMessages();
    EXPECT_EQ(w.windowed, 1);
    EXPECT_EQ(w.keys[vk::enter], 1);
}

TEST_F(GlWindowTest, AltEnterFallsBackWhenFullscreenIsRefused)
{
    d.modes = {};
    ASSERT_TRUE(create());
    // There is still no mode to take, so the toggle tries fullscreen and ends as a window again,
    // ready and with its border back.
    d.post(msg::sysKeyDown, vk::enter);
    w.pumpMessages();
    EXPECT_EQ(w.windowed, 1);
    EXPECT_TRUE(w.ready);
    EXPECT_EQ(d.style, ws::showStyle);
}

TEST_F(GlWindowTest, SecondShutdownChangesNothing)
{
    ASSERT_TRUE(create());
    w.shutdown();
    EXPECT_FALSE(w.ready);
    // The order is fixed: the context is released before it is deleted, the device context goes
    // after it, and the desktop's mode comes back last.
    EXPECT_EQ(logFrom("accel destroyed"),
              (std::vector<std::string>{"accel destroyed", "cursor 1", "not current", "context deleted",
                                        "dc released", "mode desktop"}));
    const std::vector<std::string> afterFirst = d.log;
    w.shutdown();
    // The log has an entry for every step above, so an equal log means the second call repeated
    // none of them.
    EXPECT_EQ(d.log, afterFirst);
    EXPECT_FALSE(d.contextCurrent);
}

TEST_F(GlWindowTest, FatalErrorRestoresTheDesktopBeforeTheBox)
{
    ASSERT_TRUE(create());
    w.fatalError("broken");
    // The whole teardown comes before the box, so the message appears on the user's own desktop
    // with the pointer back. The quit is posted only after the box.
    EXPECT_EQ(logFrom("accel destroyed"),
              (std::vector<std::string>{"accel destroyed", "cursor 1", "not current", "context deleted",
                                        "dc released", "mode desktop", "cursor 2", "box Error: broken", "quit 0"}));
    ASSERT_EQ(d.boxes.size(), 1u);
    EXPECT_EQ(d.boxes[0].icon, BoxIcon::error);
    // fatalError only posts the quit; the flag rises when the pump takes the message.
    w.pumpMessages();
    EXPECT_EQ(w.quitRequested, 1);
}

struct ContextFailure {
    const char* name;
    // A pointer to the failure switch that the case turns on, which lets one loop cover every
    // step.
    bool ScriptedDesktop::Failures::*step;
    const char* firstBox;
};

TEST_F(GlWindowTest, ContextFailuresAreReportedAndEndTheShow)
{
    const ContextFailure cases[] = {
        {"device context", &ScriptedDesktop::Failures::deviceContext, "cannot create devicecontext"},
        {"pixel format", &ScriptedDesktop::Failures::choosePixelFormat, "no suitable pixelformat"},
        {"set pixel format", &ScriptedDesktop::Failures::setPixelFormat, "cannot set pixelformat"},
        {"rendering context", &ScriptedDesktop::Failures::createRenderContext, "no rendering context"},
        {"activation", &ScriptedDesktop::Failures::makeCurrent, "cannot activate glrc"},
    };
    for (const ContextFailure& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDesktop desk;
        desk.fail.*c.step = true;
        setDesktop(&desk);
        GlWindow window;
        target = &window;
        // The result is left unchecked: these failures show themselves through boxes and a posted
        // quit.
        window.create(nullptr, testProc, 640, 480, 1);
        ASSERT_FALSE(desk.boxes.empty());
        // The first box names the step that failed; the ones after it are consequences of having
        // no context.
        EXPECT_EQ(desk.boxes[0].text, c.firstBox);
        EXPECT_EQ(desk.boxes[0].title, "Error");
        // Without a context the texture size reads 0, which is reported too.
        EXPECT_EQ(desk.boxes.back().text, "support for GL_ARB_multitexture and GL_EXT_texture_env_combine required");
        window.pumpMessages();
        EXPECT_EQ(window.quitRequested, 1);
        window.shutdown();
        EXPECT_FALSE(desk.modeChanges.back().has_value()) << "the desktop mode is back";
    }
    setDesktop(&d);
    target = &w;
}

TEST_F(GlWindowTest, WindowFailuresReturnFalseWithoutABox)
{
    // These two steps come before there is a window, so the caller learns of them from the result
    // alone, with no box.
    for (bool ScriptedDesktop::Failures::*step :
         {&ScriptedDesktop::Failures::registerClass, &ScriptedDesktop::Failures::createWindow}) {
        ScriptedDesktop desk;
        desk.fail.*step = true;
        setDesktop(&desk);
        GlWindow window;
        EXPECT_FALSE(window.create(nullptr, testProc, 640, 480, 1));
        EXPECT_FALSE(window.ready);
        EXPECT_TRUE(desk.boxes.empty());
        // Pumping with no window behind it must get through as well.
        window.pumpMessages();
    }
    setDesktop(&d);
}

TEST_F(GlWindowTest, TextureSizeOf512IsEnough)
{
    // The limit lies between 511 and 512: a size of exactly 512 passes without a report.
    const std::pair<int32_t, bool> cases[] = {{512, false}, {511, true}, {256, true}, {4096, false}};
    for (auto [size, reported] : cases) {
        SCOPED_TRACE(size);
        ScriptedDesktop desk;
        desk.maxTextureSize = size;
        setDesktop(&desk);
        GlWindow window;
        target = &window;
        window.create(nullptr, testProc, 640, 480, 1);
        EXPECT_EQ(window.maxTextureSize, size);
        // The check for an empty list comes first, as boxes[0] may only be read when there is one.
        bool boxed = !desk.boxes.empty()
            && desk.boxes[0].text == "support for atleast 512*512 resolution textures required";
        EXPECT_EQ(boxed, reported);
        // Reporting the size tears the context down, so the extension check that follows fails too
        // and adds the second box.
        EXPECT_EQ(desk.boxes.size(), reported ? 2u : 0u) << "the context is gone after the report";
    }
    setDesktop(&d);
    target = &w;
}

TEST_F(GlWindowTest, EntryPointsAreAskedForByTheirExactNames)
{
    ASSERT_TRUE(create());
    const std::vector<std::string> expected(std::begin(glWindowExtensionNames), std::end(glWindowExtensionNames));
    // Pins the length of the table, so a name added or dropped shows here before the indexes below
    // are read.
    ASSERT_EQ(expected.size(), 34u);
    // The two names drivers do not know are asked for as written, not as the extension spells them.
    EXPECT_EQ(expected[0], "glMultiTexCoord1dEXT");
    EXPECT_EQ(expected[30], "glMultiTexCoord4sdARB");
    EXPECT_EQ(expected[32], "glActiveTextureARB");
    // Compares order as well as spelling: one request for each name, in the order of the table.
    EXPECT_EQ(d.procsAsked, expected);
    // A name the driver does not know leaves a null pointer, and start-up goes on to the names
    // after it.
    EXPECT_EQ(w.glMultiTexCoord1dEXT, nullptr);
    EXPECT_EQ(w.glMultiTexCoord4sdARB, nullptr);
    EXPECT_NE(w.glMultiTexCoord4svARB, nullptr);
    EXPECT_NE(w.glActiveTextureARB, nullptr);
    EXPECT_NE(w.glClientActiveTextureARB, nullptr);
}

TEST_F(GlWindowTest, MissingMultitextureIsReported)
{
    // The first list lacks the combine extension. The second has multitexture only as the start of
    // a longer word. The third has both, but the driver gives no address for one entry point.
    const struct {
        const char* extensions;
        bool nullEntryPoint;
    } cases[] = {{"GL_ARB_multitexture", false},
                 {"GL_EXT_texture_env_combine GL_ARB_multitexture_more", false},
                 {"GL_ARB_multitexture GL_EXT_texture_env_combine", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extensions);
        ScriptedDesktop desk;
        desk.extensions = c.extensions;
        if (c.nullEntryPoint)
            desk.unknownProcs.insert("glActiveTextureARB");
        setDesktop(&desk);
        GlWindow window;
        target = &window;
        window.create(nullptr, testProc, 640, 480, 1);
        // The flag follows the extension list alone, so it is 1 in the third case even though the
        // missing entry point is still reported.
        EXPECT_EQ(window.multitextureSupported, c.nullEntryPoint ? 1 : 0);
        ASSERT_EQ(desk.boxes.size(), 1u);
        EXPECT_EQ(desk.boxes[0].text, "support for GL_ARB_multitexture and GL_EXT_texture_env_combine required");
        window.pumpMessages();
        EXPECT_EQ(window.quitRequested, 1);
    }
    setDesktop(&d);
    target = &w;
}

TEST(ExtensionWords, OnlyWholeWordsMatch)
{
    // A name counts only between spaces or the ends of the list. In the sixth case the search must
    // go on past the longer word to find the real one. A name with a space in it, an empty name
    // and a null list are never found.
    const struct {
        const char* list;
        const char* name;
        bool found;
    } cases[] = {
        {"GL_ARB_multitexture GL_EXT_texture_env_combine", "GL_EXT_texture_env_combine", true},
        {"GL_ARB_multitexture GL_EXT_texture_env_combine", "GL_ARB_multitexture", true},
        {"GL_A GL_ARB_multitexture GL_B ", "GL_ARB_multitexture", true},
        {"GL_ARB_multitexture_extra GL_B", "GL_ARB_multitexture", false},
        {"GL_ARB_multitextureX", "GL_ARB_multitexture", false},
        {"GL_ARB_multitexture_x GL_ARB_multitexture", "GL_ARB_multitexture", true},
        {"XGL_ARB_multitexture", "GL_ARB_multitexture", false},
        {"GL_ARB_multitextureGL_ARB_multitexture", "GL_ARB_multitexture", false},
        {"GL_A GL_B", "GL_A GL_B", false},
        {"GL_A", "", false},
        {"", "GL_A", false},
        {nullptr, "GL_A", false},
    };
    for (const auto& c : cases) {
        // A std::string must not be built from a null pointer, so the null list gets a label of
        // its own.
        SCOPED_TRACE(std::string(c.list ? c.list : "(null)") + " / " + c.name);
        EXPECT_EQ(extensionListHas(c.list, c.name), c.found);
    }
}

TEST_F(GlWindowTest, HasExtensionAsksTheCurrentContext)
{
    ASSERT_TRUE(create());
    // Changed after create, so a right answer shows that the list is asked for at each call and
    // not kept from start-up.
    d.extensions = "GL_X GL_EXT_texture_env_combine";
    EXPECT_TRUE(w.hasExtension("GL_EXT_texture_env_combine"));
    EXPECT_FALSE(w.hasExtension("GL_X GL_EXT_texture_env_combine"));
    w.shutdown();
    // GL_X is still in the scripted list; only the lost context makes the answer false.
    EXPECT_FALSE(w.hasExtension("GL_X")) << "no extensions without a context";
}

TEST_F(GlWindowTest, PresentSwapsTheFrame)
{
    ASSERT_TRUE(create());
    w.present();
    w.present();
    EXPECT_EQ(d.presents, 2);
}

} // namespace
