// The show's application object and the process-wide pointers the window system reaches it by.
#pragma once

#include "app/DrawingScale.h"
#include "app/FrameTimes.h"
#include "app/ShowOptions.h"
#include "platform/Desktop.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class DemoScene;
class GlWindow;
class MusicPlayer;
class ShowClock;
class ShowPacing;

class DemoApp {
public:
    static constexpr int32_t leadMs = 400;   // show time when the music starts
    static constexpr int32_t seekMs = 5333;  // one press of a seek key
    static constexpr uint32_t introMs = 1000; // messages only, nothing drawn
    static constexpr const char* musicPath = "data\\5.mp3";
    static constexpr uint32_t pausedWaitMs = 250; // longest sleep while paused: signals are looked at between

    DemoApp() = default;
    virtual ~DemoApp();
    DemoApp(const DemoApp&) = delete;
    DemoApp& operator=(const DemoApp&) = delete;

    void load(GlWindow* window);
    void run();
    void destroyScene();

    // Renders the frame of a show time into the back buffer, not yet presented.
    void renderFrame(int32_t showMs);
    // Draws every kind of frame the show has once, unseen, so that nothing is
    // compiled once it plays; the intro does it between its message pumps.
    void prepareFrames();

private:
    enum class Ending { ended, finished }; // ended by the viewer or the window; the show reached its end
    void introWait(uint32_t start);
    Ending playShow(std::optional<MusicPlayer>& player, std::optional<int32_t> beginAt);
    // One pass of a ready window: the player's keys, the clock, the frame if one is due.
    // False when nothing was drawn.
    bool showPass(ShowClock& clock, ShowPacing* pacing, std::optional<MusicPlayer>& player, bool& finished);
    void restartForLoop(std::optional<MusicPlayer>& player);

public:
    DemoScene* scene = nullptr; // owned
    GlWindow* window = nullptr; // not owned

    bool mute = false;              // no music player: the picture runs on the show clock alone
    std::optional<int32_t> startMs; // the show time the music starts at, as if sought to; ms
    bool scaledFrame = false;       // the whole frame drawn at the window's size, not for 640x480
    std::optional<ScaleRequest> scale; // the drawing scale k' asked for; unset: the scene's own
    // The scale each frame is drawn at and the steps it took, made by load: what a frame
    // report reads.
    DrawingScale drawingScale;
    bool loop = false;              // at the show's end, the intro and the show again
    std::string launchDirectory = "."; // where screenshots go when there is no pictures folder
    bool framesPrepared = false;    // every kind of frame drawn once already
    bool verbose = false;           // a summary of the frame times on standard error at the end
    // Frames shown at an even rate, a divisor of the display's refresh; off, each is
    // shown as soon as it is drawn, for a clock followed frame by frame.
    bool paced = true;
    FrameTimes frameTimes;          // of every frame the show drew, from its start to its presenting

    // Told each drawn frame's show time (ms) just before the frame is drawn, so a
    // tool or test can follow the show; the show itself does not need it.
    std::function<void(int32_t showMs)> frameObserver;
};

extern GlWindow* theWindow;
extern DemoApp* theApp;

// The procedure of the show's window class: every message goes to theWindow.
intptr_t windowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The show's start-up on the backend already chosen with setDesktop: the window and
// the application in theWindow and theApp, the window made, the scene loaded. A
// failure has been reported and left a quit request; after a failed window or GL
// context nothing is loaded.
void startShow(InstanceHandle instance, const ShowOptions& options);
// The teardown after startShow. Returns the process's exit code: 1 when an error
// was reported, else 0.
int stopShow();
// startShow, the run, stopShow.
int runShow(InstanceHandle instance, const ShowOptions& options = {});

// The data set's directory entered and checked, with one report of what is missing
// before any window opens; then runShow.
int playShow(InstanceHandle instance, const ShowOptions& options);

// The program: the command line, the data set's check, the show on the real window
// system. Returns the process's exit code.
int showMain(int argc, char** argv);
