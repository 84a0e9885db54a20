// A Wayland compositor of the test's own: sway on its headless backend with one
// output, a keyboard that the test types on, and screenshots of the output.
#pragma once

#include "tests/support/ChildProcess.h"

#include <string>
#include <sys/types.h>
#include <vector>

// An RGB picture, rows top to bottom.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

class Compositor {
public:
    // Whether sway, wtype and grim are all on PATH.
    static bool available();

    // An output of width x height. sway refuses to run as root, so as root it runs as
    // nobody, in a runtime folder of its own. It dies with the test.
    Compositor(int width, int height);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    bool running() const { return !display.empty(); }
    // What a client needs to find this compositor.
    EnvironmentList environment() const;

    // Types on the keyboard: wtype's own arguments ("-M", "alt", "-k", "Return", ...).
    bool type(const std::vector<std::string>& keys) const;
    // The output as it is now; empty when grim could not take it.
    Screenshot screenshot() const;
    // Whether a window of that title is on the output now.
    bool showsWindow(const std::string& title) const;

    std::string runtimeDir; // XDG_RUNTIME_DIR
    std::string display;    // WAYLAND_DISPLAY, empty when the compositor did not start

private:
    pid_t pid = -1;
    pid_t keyboard = -1; // a virtual keyboard held from the start (see the .cpp)
};
