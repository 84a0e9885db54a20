// MP3 decoding over libmpg123: gapless, resampled to 44.1 kHz stereo when needed.
#include "audio/sdl/Mp3Stream.h"

#include "audio/SoundLibrary.h"
#include "platform/HostFile.h"

#include <mpg123.h>

namespace {
// Turns an MP3 file into a run of 44.1 kHz stereo frames that can be read and repositioned. open
// hands out an object only when prepare has settled the output format and found a length above
// zero. After that, read and seek work on the same decoder handle, position and ended flag without
// a lock, so the caller must not let them run at the same time.
constexpr long outputRate = sound::outputRateHz;

bool libraryReady()
{
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

// Native rate of the file as mpg123 would decode it unforced.
long nativeRate(mpg123_handle* h)
{
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK)
        return 0;
    return rate;
}
} // namespace

std::unique_ptr<Mp3Stream> Mp3Stream::open(const char* showPath, bool exact)
{
    if (!libraryReady())
        return nullptr;
    std::FILE* file = openHostFile(showPath, "rb");
    if (!file)
        return nullptr;
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h) {
        std::fclose(file);
        return nullptr;
    }
    // The object owns the file and the handle from here on, so a failed prepare releases both
    // through the destructor.
    std::unique_ptr<Mp3Stream> stream(new Mp3Stream(file, h));
    if (!stream->prepare(exact))
        return nullptr;
    return stream;
}

Mp3Stream::Mp3Stream(std::FILE* file, mpg123_handle_struct* handle) : file(file), handle(handle) {}

Mp3Stream::~Mp3Stream()
{
    // mpg123_close leaves a descriptor given to mpg123_open_fd open, so the file is closed
    // separately, once the decoder is done with it.
    mpg123_close(handle);
    mpg123_delete(handle);
    std::fclose(file);
}

bool Mp3Stream::prepare(bool exact)
{
    mpg123_param(handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_STEREO, 0);
    mpg123_param(handle, MPG123_RESYNC_LIMIT, 65536, 0);
    mpg123_format_none(handle);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(handle, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_fd(handle, fileno(file)) != MPG123_OK)
        return false;
    long rate = nativeRate(handle);
    if (rate == 0)
        return false;
    if (rate != outputRate) {
        // The decoder's own resampler keeps its sample counts in output frames.
        mpg123_close(handle);
        // The first open has already read from the descriptor, so the second has to begin at the
        // start of the file again.
        std::rewind(file);
        mpg123_param(handle, MPG123_FORCE_RATE, outputRate, 0);
        mpg123_format_none(handle);
        mpg123_format(handle, outputRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open_fd(handle, fileno(file)) != MPG123_OK || nativeRate(handle) != outputRate)
            return false;
    }
    if (exact && mpg123_scan(handle) != MPG123_OK)
        return false;
    length = mpg123_length(handle);
    return length > 0;
}

size_t Mp3Stream::read(int16_t* frames, size_t frameCount)
{
    auto* out = reinterpret_cast<unsigned char*>(frames);
    size_t wanted = frameCount * sound::bytesPerFrame, got = 0;
    while (!ended && got < wanted) {
        size_t done = 0;
        int result = mpg123_read(handle, out + got, wanted - got, &done);
        got += done;
        if (result == MPG123_DONE || (result != MPG123_OK && result != MPG123_NEW_FORMAT && done == 0))
            ended = true;
    }
    size_t framesRead = got / sound::bytesPerFrame;
    position += static_cast<int64_t>(framesRead);
    return framesRead;
}

bool Mp3Stream::seek(int64_t frame)
{
    // A frame equal to length is accepted and leaves the stream at its end, where read returns 0.
    if (frame < 0 || frame > length)
        return false;
    off_t reached = mpg123_seek(handle, static_cast<off_t>(frame), SEEK_SET);
    if (reached < 0)
        return false;
    position = reached;
    // Lets a stream that had run out be read again.
    ended = false;
    return true;
}
