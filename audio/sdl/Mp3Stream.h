// One MP3 file decoded by libmpg123 as 44.1 kHz 16-bit stereo, positioned in frames.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

struct mpg123_handle_struct;

class Mp3Stream {
public:
    // Null when the file is missing or holds no decodable MP3. With exact, the
    // whole file is scanned so lengths and seeks are sample-exact.
    static std::unique_ptr<Mp3Stream> open(const char* showPath, bool exact);
    ~Mp3Stream();
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    // Decodes up to frameCount stereo frames; fewer only at the end of the music.
    size_t read(int16_t* frames, size_t frameCount);
    bool seek(int64_t frame); // false when outside 0..length
    int64_t lengthFrames() const { return length; }
    int64_t positionFrame() const { return position; }

private:
    Mp3Stream(std::FILE* file, mpg123_handle_struct* handle);
    bool prepare(bool exact);

    std::FILE* file;
    mpg123_handle_struct* handle;
    int64_t length = 0;   // frames at 44.1 kHz
    int64_t position = 0; // frames at 44.1 kHz
    bool ended = false;
};
