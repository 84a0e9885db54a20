// The show's start-up and teardown, the program around them, and the window
// procedure that reaches the one window.
#include "app/DataDirectory.h"
#include "app/DemoApp.h"
#include "app/ShowWindow.h"

#include "assets/DemoScene.h"
#include "platform/GlWindow.h"
#include "platform/SystemDesktop.h"
#include "timeline/RenderMode.h"
#include "timeline/SumReport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

GlWindow* theWindow = nullptr;
DemoApp* theApp = nullptr;

namespace {

// Which driver draws and how each layer goes out, for a user comparing machines.
void sayHowFramesAreDrawn(const DemoScene& scene)
{
    std::fprintf(stderr, "trox: drawn by %s\n", glDriverText().c_str());
    if (renderMode() == RenderMode::literal) {
        std::fprintf(stderr, "trox: every layer call by call (TROX_RENDER=literal)\n");
        return;
    }
    std::fprintf(stderr, "trox: %s\n", summedLayersText(scene.sums).c_str());
    std::fprintf(stderr, "trox: scene layers and the other overlays call by call, with the exact shortcuts\n");
}

} // namespace

intptr_t windowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (!theWindow)
        return desktop().defaultWindowProc(window, message, wParam, lParam);
    return theWindow->handleMessage(window, message, wParam, lParam);
}

void startShow(InstanceHandle instance, const ShowOptions& options)
{
    theWindow = new GlWindow;
    theApp = new DemoApp;
    theApp->mute = options.mute;
    theApp->startMs = options.startMs;
    theApp->scaledFrame = drawsForTheWindow(options);
    theApp->scale = options.scale;
    theApp->loop = options.loop;
    theApp->launchDirectory = options.launchDirectory;
    theApp->verbose = options.verbose;
    if (options.display)
        desktop().useDisplay(*options.display);
    // Without a window nothing could end the show: say so and let it end at once.
    if (!createShowWindow(*theWindow, instance, windowProc, options))
        theWindow->fatalError("cannot create window");
    else if (const std::string note = missingModeNote(options, *theWindow); !note.empty())
        std::fprintf(stderr, "%s\n", note.c_str());
    // Loading fills textures and display lists: with no current context there is
    // nothing to fill, and the driver's library would crash on it. The failure is
    // reported already; the run then ends at once.
    if (theWindow->renderContext)
        theApp->load(theWindow);
    if (const std::string note = scaleNote(options, *theWindow); !note.empty())
        std::fprintf(stderr, "%s\n", note.c_str());
    if (options.verbose && theApp->scene)
        sayHowFramesAreDrawn(*theApp->scene);
}

int stopShow()
{
    theApp->destroyScene();
    theWindow->shutdown();
    delete theWindow;
    theWindow = nullptr;
    delete theApp;
    theApp = nullptr;
    desktop().postQuitMessage(0);
    return desktop().errorReports() > 0 ? 1 : 0;
}

int runShow(InstanceHandle instance, const ShowOptions& options)
{
    startShow(instance, options);
    theApp->run();
    return stopShow();
}

namespace {

// The data set's directory made current, as the show's relative paths need; false
// after the one report of what is missing and how to make it.
bool enterDataSet(const ShowOptions& options)
{
    const std::string dir = chooseDataDirectory(options.dataDir);
    std::error_code error;
    const std::filesystem::path where =
        std::filesystem::weakly_canonical(std::filesystem::absolute(dir, error), error);
    std::vector<std::string> missing;
    if (::chdir(dir.c_str()) != 0)
        missing.push_back("the directory itself (" + std::string(std::strerror(errno)) + ")");
    else
        missing = missingShowFiles(!options.mute);
    if (missing.empty())
        return true;
    const std::string text = missingDataSetText(error ? dir : where.string(), missing);
    desktop().messageBox(text.c_str(), "Error", BoxIcon::error);
    return false;
}

} // namespace

int playShow(InstanceHandle instance, const ShowOptions& options)
{
    // Screenshots go where the show was started, not into the data set it enters.
    std::error_code error;
    const std::filesystem::path launched = std::filesystem::current_path(error);
    if (!enterDataSet(options))
        return 1;
    ShowOptions shown = options;
    shown.launchDirectory = error ? "." : launched.string();
    return runShow(instance, shown);
}

namespace {

std::vector<DisplaySize> displaySizes(Desktop& backend)
{
    std::vector<DisplaySize> sizes;
    DisplayMode mode;
    for (uint32_t i = 0; backend.displayDesktopMode(i, mode); ++i)
        sizes.push_back(DisplaySize{mode.width, mode.height});
    return sizes;
}

} // namespace

int showMain(int argc, char** argv)
{
    const CommandLine line = parseShowOptions(argc, argv);
    if (line.outcome == CommandLine::Outcome::done) {
        std::vector<DisplaySize> displays;
        if (line.help)
            for (const DisplayMode& mode : connectedDisplays())
                displays.push_back(DisplaySize{mode.width, mode.height});
        std::fputs(line.help ? showHelp(displays).c_str() : line.text.c_str(), stdout);
        return 0;
    }
    if (line.outcome == CommandLine::Outcome::badUsage) {
        std::fprintf(stderr, "%s\n%s", line.text.c_str(), showUsage().c_str());
        return 2;
    }
    const std::unique_ptr<Desktop> backend = makeSystemDesktop();
    setDesktop(backend.get());
    if (line.options.display) {
        if (const std::string error = missingDisplayError(*line.options.display, displaySizes(*backend)); !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            setDesktop(nullptr);
            return 2;
        }
    }
    const int exitCode = playShow(nullptr, line.options);
    setDesktop(nullptr);
    return exitStatusAfterSignals(exitCode);
}
