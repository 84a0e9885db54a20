// The tests' one sound-library double: it notes every call in order, with its
// arguments, and hands the calls on to a real library when it is given one; without
// one it plays nothing and every call succeeds.
#pragma once

#include "audio/SoundLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

class RecordingSound : public SoundLibrary {
public:
    RecordingSound() = default;
    explicit RecordingSound(SoundLibrary& real) : real(&real) {}

    // "version", "init -1 44100 0", "stream 0 0 0 0x20000 data\5.mp3", "start",
    // "play 0 0", "pause", "position 940741", "volume 100", "stop", "free"; positions read are not noted.
    std::vector<std::string> calls;
    std::vector<int64_t> positions; // bytes, as asked for
    std::vector<uint32_t> volumes;  // as asked for
    uint32_t reportedVersion = sound::version;

    // The calls but those whose first word is `name` (the 21 fade steps, say).
    std::vector<std::string> callsExcept(const std::string& name) const;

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

private:
    bool note(const std::string& call);

    SoundLibrary* real = nullptr;
};
