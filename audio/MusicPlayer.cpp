// The soundtrack player over the sound library; failures become viewer reports.
#include "audio/MusicPlayer.h"

#include "audio/SoundLibrary.h"
#include "platform/Desktop.h"

#include <cstdio>

int32_t musicBytePosition(int32_t ms)
{
    // The product wraps as 32-bit arithmetic does, without signed overflow.
    auto product = static_cast<int32_t>(static_cast<uint32_t>(ms) * 1764u);
    return product / 10;
}

MusicPlayer::MusicPlayer()
{
    if (soundLibrary().version() != expectedVersion)
        reportError("Bass versin 1.6 was not loaded");
    deviceOpen = soundLibrary().init(sound::defaultDevice, sound::outputRateHz, 0);
    if (!deviceOpen) {
        // The box's first line keeps its few words and a second gives the way out, for a
        // viewer who started the show from a menu; the terminal also gets what was tried.
        std::fprintf(stderr, "trox: no sound: tried %s; --mute plays the show without sound\n",
                     soundLibrary().deviceTried().c_str());
        reportError(noDeviceReport);
    }
}

MusicPlayer::~MusicPlayer()
{
    soundLibrary().free();
}

void MusicPlayer::load(const char* path)
{
    stream = soundLibrary().streamCreateFile(false, path, 0, 0, sound::exactPositioning);
    // Without a device no stream can be made; that cause has had its report.
    if (stream == 0 && deviceOpen)
        reportError("Cannot load the music");
}

void MusicPlayer::play()
{
    soundLibrary().start();
    soundLibrary().streamPlay(stream, false, 0);
}

void MusicPlayer::seek(int32_t ms)
{
    soundLibrary().channelSetPosition(stream, int64_t{musicBytePosition(ms)});
}

void MusicPlayer::pause()
{
    soundLibrary().channelPause(stream);
}

void MusicPlayer::resume()
{
    soundLibrary().streamPlay(stream, false, 0);
}

void MusicPlayer::step(int32_t steps)
{
    constexpr int64_t framesPerStep = sound::outputRateHz / 60;
    const int64_t at = soundLibrary().channelGetPosition(stream);
    if (at >= 0)
        soundLibrary().channelSetPosition(stream, at + steps * framesPerStep * sound::bytesPerFrame);
}

void MusicPlayer::fadeOut()
{
    for (int32_t volume = 100; volume >= 0; volume -= 5) {
        soundLibrary().setVolume(static_cast<uint32_t>(volume));
        desktop().sleep(1);
    }
    soundLibrary().stop();
}

void MusicPlayer::reportError(const char* text)
{
    desktop().showCursor(true);
    desktop().messageBox(text, "Error", BoxIcon::error);
    desktop().postQuitMessage(0);
}
