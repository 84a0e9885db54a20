// Headless rendering of the show through its own start-up and frame code.
#include "tools/capture/ShowRenderer.h"

#include "app/DemoApp.h"
#include "assets/DemoScene.h"
#include "platform/GlWindow.h"
#include "platform/HostFile.h"
#include "platform/sdl/SdlDesktop.h"
#include "timeline/RenderMode.h"
#include "timeline/Schedule.h"

#include <GL/gl.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

// The real backend with the clock stopped: the tool says what time it is.
class CaptureDesktop : public SdlDesktop {
public:
    uint32_t tickCount() override { return ticks; }
    void sleep(uint32_t ms) override { ticks += ms; }
    uint32_t ticks = 0;
};

ShowRenderer::ShowRenderer() = default;

ShowRenderer::~ShowRenderer()
{
    if (app)
        app->destroyScene();
    if (window) {
        window->shutdown();
        delete window;
        theWindow = nullptr;
    }
    app.reset();
    theApp = nullptr;
    setDesktop(nullptr);
    backend.reset();
}

bool ShowRenderer::start(const RendererOptions& options, std::string* error)
{
    if (!options.onDisplay)
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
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
    backend = std::make_unique<CaptureDesktop>();
    if (!backend->videoReady()) {
        *error = "no video: SDL could not start its video driver";
        return false;
    }
    setDesktop(backend.get());
    window = new GlWindow;
    theWindow = window;
    app = std::make_unique<DemoApp>();
    theApp = app.get();
    if (!window->create(nullptr, windowProc, options.width, options.height, 0)) {
        *error = "no GL window could be made";
        return false;
    }
    app->load(window);
    window->pumpMessages();
    if (window->quitRequested || !app->scene) {
        *error = "the show could not load its data (see the errors above)";
        return false;
    }
    pixels.resize(size_t(window->width) * size_t(window->height) * 4);
    return true;
}

void ShowRenderer::render(int32_t ms, bool readBack)
{
    glDepthMask(GL_TRUE);
    app->scene->renderFrame(ms);
    if (readBack) {
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, window->width, window->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    window->present();
    window->pumpMessages();
}

int64_t ShowRenderer::warmUpFrames(int32_t ms, const FrameRate& rate)
{
    // Only the held copy of the freeze-frame layer carries a picture from frame to
    // frame: go back to the last frame that refreshed it, or to the show's first frame.
    int64_t back = 0;
    while (planFrame(frameTime(ms, rate, -back)).freezeHeld && frameTime(ms, rate, -back - 1) >= DemoApp::leadMs)
        ++back;
    return back;
}

void ShowRenderer::renderSettled(int32_t ms, const FrameRate& rate)
{
    for (int64_t k = -warmUpFrames(ms, rate); k < 0; ++k)
        render(frameTime(ms, rate, k));
    render(ms);
}

int ShowRenderer::width() const { return window ? window->width : 0; }
int ShowRenderer::height() const { return window ? window->height : 0; }

std::string ShowRenderer::musicPath() const
{
    return std::filesystem::absolute(resolveHostPath("data\\5.mp3")).string();
}
