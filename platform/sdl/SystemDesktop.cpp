// The machine's desktop is SDL's.
#include "platform/SystemDesktop.h"

#include "platform/sdl/SdlDesktop.h"

// Builds the SDL desktop from the caller's options and returns it even when video did not start,
// which only videoReady, if given, tells.
std::unique_ptr<Desktop> makeSystemDesktop(const SystemDesktopOptions& options, bool* videoReady)
{
    auto desktop = std::make_unique<SdlDesktop>(
        SdlDesktopOptions{.offscreen = options.offscreen, .showSignals = options.showSignals});
    if (videoReady)
        *videoReady = desktop->videoReady();
    return desktop;
}
