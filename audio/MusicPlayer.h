// The soundtrack player: opens the default output, streams the MP3, follows the
// viewer's seeks and fades out at the end.
#pragma once

#include <cstdint>

// Bytes of the decoded 44.1 kHz 16-bit stereo stream at a time in milliseconds,
// formed in 32-bit arithmetic (ms x 1764, wrapping, then / 10 toward zero).
int32_t musicBytePosition(int32_t ms);

class MusicPlayer {
public:
    static constexpr uint32_t expectedVersion = 0x60001;
    static constexpr const char* noDeviceReport = "Cannot initialize device\n--mute plays the show without sound";

    MusicPlayer();
    virtual ~MusicPlayer();

    void load(const char* path);
    void play();
    void seek(int32_t ms);
    // The music held and let go again at the same sample.
    void pause();
    void resume();
    // Moves the held music by whole steps of 1/60 s (735 frames), from where it is held.
    void step(int32_t steps);
    void fadeOut();
    void reportError(const char* text);

    uint32_t stream = 0; // the sound library's stream handle; 0 when none was created
    bool deviceOpen = false;
};
