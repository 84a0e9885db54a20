// The run of the show: the intro wait, the music, the show clock with its seek keys, the frames.
#include "app/DemoApp.h"

#include "assets/DemoScene.h"
#include "audio/MusicPlayer.h"
#include "app/Screenshot.h"
#include "app/ShowClock.h"
#include "app/ShowPacing.h"
#include "assets/Texture.h"
#include "platform/GlWindow.h"
#include "beat/Beat.h"
#include "timeline/FramePreparation.h"
#include "timeline/RenderFrame.h"

#include <GL/gl.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <utility>

namespace {

// Moves the show clock and the music together.
void seek(ShowClock& clock, int32_t& t, uint32_t tick, int32_t byMs, std::optional<MusicPlayer>& player)
{
    clock.seek(byMs);
    t = clock.at(tick);
    if (player)
        player->seek(t);
}

// A key that acts once per press: an odd number of presses since the last look.
bool toggled(GlWindow& window, std::initializer_list<uint32_t> keys)
{
    int presses = 0;
    for (uint32_t key : keys)
        presses += window.takePresses(key);
    return presses % 2 == 1;
}

// A key that acts on every key-down, auto-repeats included, as the seek keys do.
bool consume(int32_t* keys, uint32_t key)
{
    if (!keys[key])
        return false;
    keys[key] = 0;
    return true;
}

// The frames prepared are those of every time a frame can be drawn at, from one seek
// back before the start to the show's end.
constexpr int32_t firstPreparedMs = -DemoApp::seekMs;

int32_t lastPreparedMs()
{
    return msAtBeat(606.0);
}

} // namespace

DemoApp::~DemoApp()
{
    destroyScene();
}

void DemoApp::load(GlWindow* w)
{
    window = w;
    scene = new (std::nothrow) DemoScene(w, scaledFrame);
    DisplayMode mode{};
    const double refreshHz = desktop().desktopMode(mode) ? mode.refreshHz : 0;
    drawingScale = scale ? DrawingScale(*scale, desktop().glString(GL_RENDERER), refreshHz) : DrawingScale();
    // In the show's wait before the music, not in its first frame.
    if (scene)
        proveSums(*scene);
}

void DemoApp::destroyScene()
{
    delete scene;
    scene = nullptr;
}

void DemoApp::renderFrame(int32_t showMs)
{
    glDepthMask(GL_TRUE);
    if (frameObserver)
        frameObserver(showMs);
    if (!scene)
        return;
    drawingScale.follow(frameScale(window->width, window->height));
    if (const std::optional<double> k = drawingScale.current())
        scene->setDrawScale(*k);
    const auto started = std::chrono::steady_clock::now();
    ::renderFrame(*scene, showMs);
    if (drawingScale.adapting()) {
        // The frame's own cost, not the wait for the display that presenting adds.
        glFinish();
        drawingScale.frameDone(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
}

void DemoApp::prepareFrames()
{
    if (!scene || framesPrepared)
        return;
    framesPrepared = true;
    FramePreparation(*scene, firstPreparedMs, lastPreparedMs()).run();
}

void DemoApp::run()
{
    if (!window)
        return;
    uint32_t start = desktop().tickCount();
    std::optional<MusicPlayer> player;
    if (!mute) {
        player.emplace();
        player->load(musicPath);
    }
    std::optional<int32_t> beginAt = startMs;
    for (;;) {
        introWait(start);
        if (playShow(player, beginAt) == Ending::ended || !loop)
            break;
        beginAt.reset();
        start = desktop().tickCount();
        restartForLoop(player);
    }
    if (player)
        player->fadeOut();
}

void DemoApp::introWait(uint32_t start)
{
    std::optional<FramePreparation> preparing;
    if (scene && !framesPrepared && !window->quitRequested)
        preparing.emplace(*scene, firstPreparedMs, lastPreparedMs());
    framesPrepared = true;
    // A frame prepared between pumps keeps the window answering; the wait lasts as
    // long as the preparation when that is longer. Differences, not sums, so a tick
    // count that wraps meanwhile still waits 1000 ms.
    bool preparingMore = bool(preparing);
    do {
        window->pumpMessages();
        preparingMore = preparingMore && !window->quitRequested && !window->keys[vk::escape] && preparing->step();
    } while (preparingMore || desktop().tickCount() - start < introMs);
    // The intro looks at no key, so presses made during it are not kept for the show.
    for (uint32_t key : {vk::space, vk::pause, vk::f12})
        window->takePresses(key);
}

DemoApp::Ending DemoApp::playShow(std::optional<MusicPlayer>& player, std::optional<int32_t> beginAt)
{
    if (player)
        player->play();
    ShowClock clock(desktop().tickCount() - uint32_t(leadMs));
    if (beginAt) {
        clock.seek(*beginAt - leadMs);
        if (player)
            player->seek(*beginAt);
    }
    int32_t* keys = window->keys;
    bool finished = false;
    std::optional<ShowPacing> pacing;
    if (paced)
        pacing.emplace(*window, window->refreshRate());
    const Ending ending = [&] {
        while (!keys[vk::escape] && !window->quitRequested) {
            const bool drew = window->ready && showPass(clock, pacing ? &*pacing : nullptr, player, finished);
            if (finished)
                return Ending::finished;
            // Paused with nothing to redraw: sleep until the viewer or the window says something.
            if (!drew && clock.paused())
                desktop().waitMessage(pausedWaitMs);
            window->pumpMessages();
        }
        return Ending::ended;
    }();
    if (verbose && (ending == Ending::ended || !loop)) {
        const FramePacer unpaced;
        const FramePacer& pacer = pacing ? pacing->pacer() : unpaced;
        std::fprintf(stderr, "%s\n", frameTimes.summary(1000.0 / pacer.intervalMs(), pacer.changes()).c_str());
    }
    return ending;
}

bool DemoApp::showPass(ShowClock& clock, ShowPacing* pacing, std::optional<MusicPlayer>& player, bool& finished)
{
    int32_t* keys = window->keys;
    const uint32_t tick = desktop().tickCount();
    bool draw = !clock.paused();
    if (toggled(*window, {vk::space, vk::pause})) {
        if (clock.paused()) {
            clock.resume(tick);
            if (player)
                player->resume();
        } else {
            clock.pause(tick);
            if (player)
                player->pause();
        }
        draw = true;
    }
    int32_t t = clock.at(tick);
    if (consume(keys, vk::subtract)) {
        seek(clock, t, tick, -seekMs, player);
        draw = true;
    }
    if (consume(keys, vk::add)) {
        seek(clock, t, tick, seekMs, player);
        draw = true;
    }
    for (auto [key, by] : {std::pair{vk::period, 1}, std::pair{vk::comma, -1}}) {
        if (consume(keys, key) && clock.paused()) {
            clock.step(by);
            if (player)
                player->step(by);
            t = clock.at(tick);
            draw = true;
        }
    }
    const bool screenshot = window->takePresses(vk::f12) > 0;
    // Taken every pass, so a loss while running does not wait for the next pause.
    draw = window->takeRedraw() || screenshot || draw;
    if (!draw)
        return false;
    // A running frame shows the moment it is presented at, which the pacing sets; a
    // held one is shown as soon as it is drawn.
    if (pacing && clock.paused())
        pacing->restart();
    else if (pacing)
        t = clock.at(pacing->dueTick(tick));
    const int32_t endedBefore = window->quitRequested;
    renderFrame(t);
    if (screenshot)
        saveScreenshot(picturesFolder(std::getenv("XDG_PICTURES_DIR"), std::getenv("HOME"), launchDirectory), t,
                       window->width, window->height);
    // Timed only for the pacing or the summary.
    if (pacing || verbose) {
        glFinish();
        const uint32_t drawn = desktop().tickCount();
        frameTimes.add(double(drawn - tick), scene ? scene->surface().drawScale : 1.0);
        if (pacing)
            pacing->ready(tick, drawn);
    }
    window->present();
    if (pacing)
        pacing->presented(desktop().tickCount());
    // The frame of the show's end asks to quit; a loop plays on instead.
    if (loop && !endedBefore && window->quitRequested) {
        window->quitRequested = 0;
        finished = true;
    }
    return true;
}

void DemoApp::restartForLoop(std::optional<MusicPlayer>& player)
{
    if (player) {
        player->pause();
        player->seek(0);
    }
    // The freeze-frame copy is the only picture a frame hands to the next: it goes back
    // to the black it was made with, so every round opens as the first did.
    if (scene && scene->textures[int(TextureSlot::freezeCopy)])
        scene->texture(TextureSlot::freezeCopy).upload();
}
