// Headless rendering of the show through its own start-up and frame code.
#include "tools/capture/ShowRenderer.h"

#include "app/DemoApp.h"
#include "assets/DemoScene.h"
#include "platform/GlWindow.h"
#include "platform/HostFile.h"
#include "platform/SystemDesktop.h"
#include "timeline/RenderMode.h"
#include "timeline/Schedule.h"

#include <GL/gl.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

// Drives the show's global window and application objects one frame at a time, at times the caller
// chooses. start() must succeed before anything is rendered; each render() then draws a frame,
// copies the back buffer into `pixels` if asked, and presents it. renderSettled() first draws the
// earlier frames that a held freeze-frame copy depends on. The destructor stops the show before it
// takes away the desktop backend.
ShowRenderer::ShowRenderer() = default;

ShowRenderer::~ShowRenderer()
{
    if (started)
        stopShow();
    setDesktop(nullptr);
    backend.reset();
}

bool ShowRenderer::start(const RendererOptions& options, std::string* error)
{
    if (options.literal)
        setRenderMode(RenderMode::literal);
    if (::chdir(options.dataDir.c_str()) != 0) {
        *error = "cannot enter the data directory " + options.dataDir + ": " + std::strerror(errno);
        return false;
    }
    if (!std::filesystem::is_directory(resolveHostPath("data"))) {
        *error = "no show data in " + options.dataDir + " (make it with: trox-tool assets DIR)";
        return false;
    }
    // Interrupts are the capture's own: it leaves its output whole or absent first.
    bool videoReady = false;
    backend = makeSystemDesktop({.offscreen = !options.onDisplay, .showSignals = false}, &videoReady);
    if (!videoReady) {
        *error = "no video: SDL could not start its video driver";
        return false;
    }
    setDesktop(backend.get());
    ShowOptions show;
    show.fullscreen = false;
    show.width = options.width;
    show.height = options.height;
    show.scaled = options.scaled;
    if (options.scale)
        show.scale = ScaleRequest{false, *options.scale};
    startShow(nullptr, show);
    started = true;
    if (!theWindow->ready) {
        *error = "no GL window could be made";
        return false;
    }
    theWindow->pumpMessages();
    if (options.scaled && theApp->scene) {
        const int needed = theApp->scene->layout().largestTargetSide();
        if (needed > theWindow->maxTextureSize) {
            *error = "--hd at " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                     " needs textures of " + std::to_string(needed) + " pixels a side; this OpenGL allows " +
                     std::to_string(theWindow->maxTextureSize);
            return false;
        }
    }
    if (theWindow->quitRequested || !theApp->scene) {
        *error = "the show could not load its data (see the errors above)";
        return false;
    }
    pixels.resize(size_t(theWindow->width) * size_t(theWindow->height) * 4);
    // As the show does in its intro, so that frame times are the show's. A picture
    // does not depend on it, and a still would wait for it for nothing.
    if (options.prepared)
        theApp->prepareFrames();
    return true;
}

void ShowRenderer::render(int32_t ms, bool readBack)
{
    theApp->renderFrame(ms);
    if (readBack) {
        // Read before present(), since the back buffer's contents are undefined after a swap.
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, theWindow->width, theWindow->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    theWindow->present();
    theWindow->pumpMessages();
}

int64_t ShowRenderer::warmUpFrames(int32_t ms, const FrameRate& rate)
{
    // Only the held copy of the freeze-frame layer carries a picture from frame to
    // frame: go back to the last frame that refreshed it, or to the show's first frame.
    int64_t back = 0;
    // If ms and the frame before it are held and the one before that is not, `back` goes 0, 1, 2
    // and the result is 2. The second test keeps the walk from going earlier than DemoApp::leadMs.
    while (planFrame(frameTime(ms, rate, -back)).freezeHeld && frameTime(ms, rate, -back - 1) >= DemoApp::leadMs)
        ++back;
    return back;
}

void ShowRenderer::renderSettled(int32_t ms, const FrameRate& rate)
{
    // With a warm-up of 2 this draws frames -2 and -1 and then ms itself. render() reads the
    // warm-up frames back too, but ms comes last and its pixels stay in frame().
    for (int64_t k = -warmUpFrames(ms, rate); k < 0; ++k)
        render(frameTime(ms, rate, k));
    render(ms);
}

int ShowRenderer::width() const { return started ? theWindow->width : 0; }

SumVerdicts ShowRenderer::sums() const
{
    return started && theApp->scene ? theApp->scene->sums : SumVerdicts{};
}
int ShowRenderer::height() const { return started ? theWindow->height : 0; }
int ShowRenderer::bandBottom() const { return started ? theApp->scene->surface().shown.y : 0; }
int ShowRenderer::bandHeight() const { return started ? theApp->scene->surface().shown.height : 0; }

void ShowRenderer::setDrawScale(std::optional<double> k)
{
    if (started && theApp->scene)
        theApp->scene->setDrawScale(k);
}

double ShowRenderer::outputScale() const { return started ? theApp->scene->surface().outputScale : 0; }
double ShowRenderer::drawScale() const { return started ? theApp->scene->surface().drawScale : 0; }

std::string ShowRenderer::musicPath() const
{
    // Made absolute because start() has changed the working directory.
    return std::filesystem::absolute(resolveHostPath("data\\5.mp3")).string();
}
