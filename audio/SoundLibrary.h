// The sound-library interface the player is written against: a default output
// device, MP3 file streams positioned in bytes, a master volume.
#pragma once

#include <cstdint>
#include <string>

namespace sound {
constexpr uint32_t version = 0x60001;        // what version() answers
constexpr int32_t defaultDevice = -1;
constexpr uint32_t exactPositioning = 0x20000; // stream flag: sample-exact positions (full scan at load)
constexpr uint32_t outputRateHz = 44100;
constexpr uint32_t bytesPerFrame = 4;         // 16-bit stereo
constexpr uint32_t deviceBufferFrames = 512;  // small, so output follows positions closely
// PulseAudio's client thread may be kept waiting that long (93 ms) by busy cores; what
// is queued when the music pauses plays out, so the music runs that much ahead of the
// clock after a pause there.
constexpr uint32_t soundServerBufferFrames = 4096;
} // namespace sound

using StreamHandle = uint32_t; // 0: none

// Positions count bytes of the decoded stream as 44.1 kHz 16-bit stereo, whatever
// the file's own rate. Calls come from one thread; decoding happens on the device's.
class SoundLibrary {
public:
    virtual ~SoundLibrary() = default;

    virtual uint32_t version() = 0;
    virtual bool init(int32_t device, uint32_t rateHz, uint32_t flags) = 0; // starts the output
    // A stream of a show path; 0 without an initialised device or a decodable file.
    virtual StreamHandle streamCreateFile(bool fromMemory, const char* path, uint64_t offset,
                                          uint64_t length, uint32_t flags) = 0;
    virtual bool start() = 0; // resumes the output after stop
    virtual bool streamPlay(StreamHandle stream, bool flush, uint32_t flags) = 0;
    // Holds the stream at the sample it reached, the device playing on in silence;
    // streamPlay without flush goes on from that very sample.
    virtual bool channelPause(StreamHandle stream) = 0;
    // Refused (false, nothing changes) when negative or past the end; rounded down to a frame.
    virtual bool channelSetPosition(StreamHandle stream, int64_t positionBytes) = 0;
    virtual int64_t channelGetPosition(StreamHandle stream) = 0; // bytes handed to the device; -1: no stream
    virtual bool setVolume(uint32_t volume) = 0; // 0-100, applied to everything played
    virtual bool stop() = 0;
    virtual bool free() = 0; // closes the device and frees every stream

    // After init: the device it tried, and why it failed if it did, for the viewer.
    virtual std::string deviceTried() { return "the default output device"; }
};

// The library in use: the SDL2 + libmpg123 one unless a test chose another.
SoundLibrary& soundLibrary();
void setSoundLibrary(SoundLibrary* library); // null: back to the default
