// The run of the show: the intro wait, the music, the show clock with its seek keys, the frames.
#include "app/DemoApp.h"

#include "assets/DemoScene.h"
#include "audio/MusicPlayer.h"
#include "platform/GlWindow.h"
#include "timeline/RenderFrame.h"

#include <GL/gl.h>
#include <new>

namespace {

// Moves the show clock and the music together.
void seek(int32_t& t, uint32_t& base, int32_t byMs, std::optional<MusicPlayer>& player)
{
    t += byMs;
    base -= uint32_t(byMs);
    if (player)
        player->seek(t);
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
    if (scene)
        ::renderFrame(*scene, showMs);
}

void DemoApp::run()
{
    if (!window)
        return;
    const uint32_t start = desktop().tickCount();
    std::optional<MusicPlayer> player;
    if (!mute) {
        player.emplace();
        player->load(musicPath);
    }
    // Differences, not sums, so a tick count that wraps meanwhile still waits 1000 ms.
    do
        window->pumpMessages();
    while (desktop().tickCount() - start < introMs);
    if (player)
        player->play();

    uint32_t base = desktop().tickCount() - uint32_t(leadMs);
    if (startMs) {
        int32_t t = leadMs;
        seek(t, base, *startMs - leadMs, player);
    }
    int32_t* keys = window->keys;
    while (!keys[vk::escape] && !window->quitRequested) {
        if (window->ready) {
            int32_t t = int32_t(desktop().tickCount() - base);
            if (keys[vk::subtract]) {
                keys[vk::subtract] = 0;
                seek(t, base, -seekMs, player);
            }
            if (keys[vk::add]) {
                keys[vk::add] = 0;
                seek(t, base, seekMs, player);
            }
            renderFrame(t);
            window->present();
        }
        window->pumpMessages();
    }
    if (player)
        player->fadeOut();
}
