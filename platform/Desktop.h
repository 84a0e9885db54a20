// The small window-system interface the show is written against, standing in for
// the desktop's window, message, display-mode, cursor, message-box and tick
// services. Backends: sdl/ (the real one) and scripted/ (tests).
#pragma once

#include <cstdint>

enum class BoxIcon { error };

class Desktop {
public:
    virtual ~Desktop() = default;

    // Viewer-facing reports
    virtual int showCursor(bool show) = 0; // returns the new display counter
    virtual void messageBox(const char* text, const char* title, BoxIcon icon) = 0;
    virtual void postQuitMessage(int exitCode) = 0;

    // Time
    virtual uint32_t tickCount() = 0; // milliseconds, wraps at 2^32
    virtual void sleep(uint32_t ms) = 0;
};

// The backend in use; set once at start-up (or by a test) before anything reports.
Desktop& desktop();
void setDesktop(Desktop* backend);
