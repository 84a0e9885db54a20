// SDL2 audio output with libmpg123 decoding inside the device callback.
#include "audio/sdl/SdlSoundLibrary.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {
// Holds the device's callback off while the main thread changes what it reads.
class DeviceLock {
public:
    explicit DeviceLock(uint32_t device) : device(device)
    {
        // Device 0 means none is open, so no callback runs and there is nothing to hold off; the
        // stream calls then find no channel and fail by themselves.
        if (device)
            SDL_LockAudioDevice(device);
    }
    ~DeviceLock()
    {
        if (device)
            SDL_UnlockAudioDevice(device);
    }

private:
    uint32_t device;
};

// Null selects the default device when opening. Other numbers count from 1 while SDL counts from
// 0, so device 1 asks for SDL's index 0; a number SDL doesn't know gives null too.
const char* deviceName(int32_t device)
{
    if (device == sound::defaultDevice)
        return nullptr;
    return SDL_GetAudioDeviceName(device - 1, 0);
}
} // namespace

SdlSoundLibrary::~SdlSoundLibrary()
{
    free();
}

uint32_t SdlSoundLibrary::version()
{
    return sound::version;
}

bool SdlSoundLibrary::init(int32_t which, uint32_t rateHz, uint32_t)
{
    if (device || rateHz != sound::outputRateHz)
        return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        tried = std::string("the default output device: no audio driver could start (") + SDL_GetError() + ")";
        return false;
    }
    const char* name = deviceName(which);
    // Filled in before the checks below, so deviceTried() can name the device even when opening
    // fails.
    tried = std::string(name ? name : "the default output device") + " of the \"" + SDL_GetCurrentAudioDriver()
        + "\" audio driver";
    // Passed on, this null would quietly open the default device instead of the one asked for.
    if (which != sound::defaultDevice && !name) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rateHz);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = sound::deviceBufferFrames;
    want.callback = fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts if the hardware differs, so the callback always
    // works in 44.1 kHz 16-bit stereo frames.
    device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (!device) {
        // SDL's error text is taken before the subsystem shuts down.
        tried += std::string(" (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    volume = 100; // a fade of an earlier session does not carry over
    // Two samples per frame, so 512 frames need 1024 entries. SDL opens the device paused, so
    // mix() cannot run before these buffers exist and the unpause below.
    scratch.assign(size_t(have.samples) * 2, 0);
    sum.assign(size_t(have.samples) * 2, 0);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

StreamHandle SdlSoundLibrary::streamCreateFile(bool fromMemory, const char* path, uint64_t offset,
                                               uint64_t length, uint32_t flags)
{
    // Only whole files are streamed; the show asks for nothing else.
    if (!device || fromMemory || !path || offset != 0 || length != 0)
        return 0;
    // Opened before the lock is taken: an exact scan reads the whole file and would otherwise
    // stall the callback and the streams already playing.
    auto decoder = Mp3Stream::open(path, (flags & sound::exactPositioning) != 0);
    if (!decoder)
        return 0;
    DeviceLock lock(device);
    StreamHandle handle = nextHandle++;
    channels[handle].decoder = std::move(decoder);
    return handle;
}

bool SdlSoundLibrary::start()
{
    if (!device)
        return false;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

bool SdlSoundLibrary::streamPlay(StreamHandle stream, bool flush, uint32_t)
{
    DeviceLock lock(device);
    Channel* c = channel(stream);
    if (!c)
        return false;
    if (flush)
        c->decoder->seek(0);
    c->playing = true;
    return true;
}

bool SdlSoundLibrary::channelPause(StreamHandle stream)
{
    DeviceLock lock(device);
    Channel* c = channel(stream);
    if (!c)
        return false;
    c->playing = false;
    return true;
}

bool SdlSoundLibrary::channelSetPosition(StreamHandle stream, int64_t positionBytes)
{
    DeviceLock lock(device);
    Channel* c = channel(stream);
    if (!c || positionBytes < 0)
        return false;
    // Whole division drops a partial frame: byte 4099 becomes frame 1024.
    return c->decoder->seek(positionBytes / sound::bytesPerFrame);
}

int64_t SdlSoundLibrary::channelGetPosition(StreamHandle stream)
{
    DeviceLock lock(device);
    Channel* c = channel(stream);
    return c ? c->decoder->positionFrame() * sound::bytesPerFrame : -1;
}

bool SdlSoundLibrary::setVolume(uint32_t v)
{
    if (!device || v > 100)
        return false;
    volume = v;
    return true;
}

bool SdlSoundLibrary::stop()
{
    if (!device)
        return false;
    // Pauses the whole device; channels keep their playing flags and positions, so start() carries
    // on from there.
    SDL_PauseAudioDevice(device, 1);
    return true;
}

bool SdlSoundLibrary::free()
{
    if (!device)
        return false;
    // Closing ends the callback first, so the channels can be cleared without a lock.
    SDL_CloseAudioDevice(device);
    device = 0;
    channels.clear();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
}

std::string SdlSoundLibrary::deviceTried()
{
    return tried;
}

// The pointer leads into the map the callback walks, so callers hold a DeviceLock while they use
// it.
SdlSoundLibrary::Channel* SdlSoundLibrary::channel(StreamHandle stream)
{
    auto it = channels.find(stream);
    return it == channels.end() ? nullptr : &it->second;
}

// Runs on SDL's audio thread with the device locked. Silence goes in first, so frames that mix()
// does not reach stay quiet.
void SdlSoundLibrary::fill(void* self, uint8_t* out, int bytes)
{
    auto* library = static_cast<SdlSoundLibrary*>(self);
    std::memset(out, 0, size_t(bytes));
    library->mix(reinterpret_cast<int16_t*>(out), size_t(bytes) / sound::bytesPerFrame);
}

void SdlSoundLibrary::mix(int16_t* out, size_t frames)
{
    frames = std::min(frames, scratch.size() / 2);
    std::fill(sum.begin(), sum.begin() + frames * 2, 0);
    for (auto& [handle, c] : channels) {
        if (!c.playing)
            continue;
        // Reading advances the position that channelGetPosition reports. At the end of the music
        // fewer frames come back and this stream adds nothing to the rest.
        size_t got = c.decoder->read(scratch.data(), frames);
        for (size_t i = 0; i < got * 2; ++i)
            sum[i] += scratch[i];
    }
    const int32_t gain = static_cast<int32_t>(volume.load());
    for (size_t i = 0; i < frames * 2; ++i) {
        // Gain applies to the sum before clamping: two samples of 30000 make 60000, which is cut
        // to 32767 at gain 100 but fits as 30000 at gain 50.
        int32_t s = gain == 100 ? sum[i] : sum[i] * gain / 100;
        out[i] = static_cast<int16_t>(std::clamp(s, -32768, 32767));
    }
}
