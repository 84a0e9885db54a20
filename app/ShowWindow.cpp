// The show's window as its options ask for it.
#include "app/ShowWindow.h"

#include "assets/FrameGeometry.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

bool createShowWindow(GlWindow& window, InstanceHandle instance, WindowProc proc, const ShowOptions& options)
{
    int32_t width = options.width, height = options.height;
    // Where no mode can be set, fullscreen covers the screen as it is, drawn for it.
    if (!desktop().setsDisplayModes())
        window.fullscreenKind = GlWindow::Fullscreen::desktop;
    if (options.native) {
        window.fullscreenKind = GlWindow::Fullscreen::desktop;
        // Alt+Enter leaves for a window half the desktop's size, which fits on it with
        // its frame; fullscreen asks the desktop for its size each time.
        DisplayMode mode;
        if (desktop().desktopMode(mode)) {
            width = std::max(int32_t(mode.width / 2), ShowOptions::minSide);
            height = std::max(int32_t(mode.height / 2), ShowOptions::minSide);
        }
    }
    return window.create(instance, proc, width, height, options.fullscreen ? 1 : 0);
}

bool drawsForTheWindow(const ShowOptions& options)
{
    return options.scaled || !desktop().setsDisplayModes();
}

std::string missingModeNote(const ShowOptions& options, const GlWindow& window)
{
    if (!options.native && options.fullscreen && !window.windowed && !desktop().setsDisplayModes())
        return "trox: this desktop sets no display modes, so the show covers the screen at its own size, "
               "as --native does";
    if (!options.scaled || !options.fullscreen || !window.windowed)
        return {};
    if (options.native)
        return "trox: the desktop could not be covered at its own size, so the show plays in a window";
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    DisplayMode mode;
    for (uint32_t index = 0; desktop().enumDisplayMode(index, mode); ++index) {
        const std::pair size{mode.width, mode.height};
        // Modes the show refuses are not offered as a choice.
        if (mode.bitsPerPixel >= 15 && std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    }
    std::string note = "trox: the display has no " + std::to_string(options.width) + "x"
        + std::to_string(options.height) + " mode, so the show plays in a window; ";
    if (sizes.empty())
        return note + "try --native, fullscreen at the desktop's own size";
    note += "its sizes are";
    for (size_t i = 0; i < sizes.size(); ++i)
        note += (i ? ", " : " ") + std::to_string(sizes[i].first) + "x" + std::to_string(sizes[i].second);
    return note + " (or try --native, fullscreen at the desktop's own size)";
}

std::string scaleNote(const ShowOptions& options, const GlWindow& window)
{
    if (!options.scale || options.scale->automatic || !window.renderContext)
        return {};
    const double k = frameScale(window.width, window.height);
    if (options.scale->fixed <= k + 1e-6)
        return {};
    char note[160];
    std::snprintf(note, sizeof note, "trox: --scale %g is above this %dx%d output's own scale of %.4g, so it is drawn at %.4g",
                  options.scale->fixed, window.width, window.height, k, k);
    return note;
}
