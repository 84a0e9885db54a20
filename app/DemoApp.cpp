// The run of the show: the intro wait, the music, the show clock with its seek keys, the frames.
#include "app/DemoApp.h"

#include "assets/DemoScene.h"
#include "audio/MusicPlayer.h"
#include "platform/GlWindow.h"

#include <GL/gl.h>
#include <new>

DemoApp::~DemoApp()
{
    destroyScene();
}

void DemoApp::load(GlWindow* w)
{
    window = w;
    scene = new (std::nothrow) DemoScene(w);
}

void DemoApp::destroyScene()
{
    delete scene;
    scene = nullptr;
}

void DemoApp::drawFrame(int32_t showMs)
{
    glDepthMask(GL_TRUE);
    if (frameObserver)
        frameObserver(showMs);
    if (scene)
        scene->renderFrame(showMs);
    window->present();
}

void DemoApp::run()
{
    if (!window)
        return;
    const uint32_t start = desktop().tickCount();
    MusicPlayer player;
    player.load("data\\5.mp3");
    // Differences, not sums, so a tick count that wraps meanwhile still waits 1000 ms.
    do
        window->pumpMessages();
    while (desktop().tickCount() - start < introMs);
    player.play();

    uint32_t base = desktop().tickCount() - uint32_t(leadMs);
    int32_t* keys = window->keys;
    while (!keys[vk::escape] && !window->quitRequested) {
        if (window->ready) {
            int32_t t = int32_t(desktop().tickCount() - base);
            if (keys[vk::subtract]) {
                t -= seekMs;
                base += uint32_t(seekMs);
                keys[vk::subtract] = 0;
                player.seek(t);
            }
            if (keys[vk::add]) {
                t += seekMs;
                base -= uint32_t(seekMs);
                keys[vk::add] = 0;
                player.seek(t);
            }
            drawFrame(t);
        }
        window->pumpMessages();
    }
    player.fadeOut();
}
