// The show's application object and the process-wide pointers the window system reaches it by.
#pragma once

#include "platform/Desktop.h"

#include <cstdint>
#include <functional>

class DemoScene;
class GlWindow;

class DemoApp {
public:
    static constexpr int32_t leadMs = 400;   // show time when the music starts
    static constexpr int32_t seekMs = 5333;  // one press of a seek key
    static constexpr uint32_t introMs = 1000; // messages only, nothing drawn

    DemoApp() = default;
    virtual ~DemoApp();
    DemoApp(const DemoApp&) = delete;
    DemoApp& operator=(const DemoApp&) = delete;

    void load(GlWindow* window);
    void run();
    void destroyScene();

    DemoScene* scene = nullptr; // owned
    GlWindow* window = nullptr; // not owned

    // Told each drawn frame's show time (ms) just before the frame is drawn, so a
    // tool or test can follow the show; the show itself does not need it.
    std::function<void(int32_t showMs)> frameObserver;

private:
    void drawFrame(int32_t showMs);
};

extern GlWindow* theWindow;
extern DemoApp* theApp;

// The procedure of the show's window class: every message goes to theWindow.
intptr_t windowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The whole show on the backend already chosen with setDesktop: start-up, the run
// and the teardown. Returns the process's exit code.
int runShow(InstanceHandle instance);
