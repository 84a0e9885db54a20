// The sound library on SDL2 audio: one output device whose callback decodes and
// mixes the playing streams at the master volume.
#pragma once

#include "audio/SoundLibrary.h"
#include "audio/sdl/Mp3Stream.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class SdlSoundLibrary : public SoundLibrary {
public:
    ~SdlSoundLibrary() override;

    uint32_t version() override;
    bool init(int32_t device, uint32_t rateHz, uint32_t flags) override;
    StreamHandle streamCreateFile(bool fromMemory, const char* path, uint64_t offset, uint64_t length,
                                  uint32_t flags) override;
    bool start() override;
    bool streamPlay(StreamHandle stream, bool flush, uint32_t flags) override;
    bool channelPause(StreamHandle stream) override;
    bool channelSetPosition(StreamHandle stream, int64_t positionBytes) override;
    int64_t channelGetPosition(StreamHandle stream) override;
    bool setVolume(uint32_t volume) override;
    bool stop() override;
    bool free() override;
    std::string deviceTried() override;

private:
    struct Channel {
        std::unique_ptr<Mp3Stream> decoder;
        bool playing = false;
    };

    static void fill(void* self, uint8_t* out, int bytes);
    void mix(int16_t* out, size_t frames);
    Channel* channel(StreamHandle stream);

    uint32_t device = 0; // SDL audio device id; 0 when not initialised
    std::string tried = "the default output device";
    std::map<StreamHandle, Channel> channels; // changed only with the device locked
    StreamHandle nextHandle = 1;
    std::atomic<uint32_t> volume{100};
    std::vector<int16_t> scratch; // one device buffer of decoded frames
    std::vector<int32_t> sum;
};
