// The libmp3lame encoder driven with deterministic settings.
#include "tools/soundtrack/Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstring>

namespace {
// All settings must be made before lame_init_params, which checks them together and returns a
// negative value if it refuses them.
bool configure(lame_global_flags* gf, const Mp3Settings& s)
{
    lame_set_in_samplerate(gf, s.rateHz);
    // Naming the output rate stops LAME from choosing a lower one and resampling.
    lame_set_out_samplerate(gf, s.rateHz);
    lame_set_num_channels(gf, s.channels);
    lame_set_mode(gf, s.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, s.kbps);
    lame_set_quality(gf, s.quality);
    lame_set_bWriteVbrTag(gf, 1); // the info frame with delay and padding
    // Without an automatic ID3 tag the output begins with the info frame, which is where
    // writeInfoFrame overwrites it.
    lame_set_write_id3tag_automatic(gf, 0);
    return lame_init_params(gf) >= 0;
}

bool encodeAll(lame_global_flags* gf, const std::vector<int16_t>& samples, int channels,
               std::vector<uint8_t>& out, const std::function<void(double)>& progress)
{
    constexpr size_t chunkFrames = 8192;
    // LAME's worst case for a call, 1.25 bytes per sample plus 7200: here 17440 bytes.
    std::vector<unsigned char> buffer(chunkFrames * 5 / 4 + 7200);
    size_t frames = samples.size() / size_t(channels);
    for (size_t first = 0; first < frames; first += chunkFrames) {
        int count = int(std::min(chunkFrames, frames - first));
        // first counts frames, so it is scaled by the channels to reach the sample.
        const short* pcm = samples.data() + first * size_t(channels);
        int written = channels == 1
                          ? lame_encode_buffer(gf, pcm, pcm, count, buffer.data(), int(buffer.size()))
                          : lame_encode_buffer_interleaved(gf, const_cast<short*>(pcm), count,
                                                           buffer.data(), int(buffer.size()));
        if (written < 0)
            return false;
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
        // Reports on every 32nd chunk, or 262144 frames, starting with 0; the final 1 is not sent.
        if (progress && (first / chunkFrames) % 32 == 0)
            progress(double(first) / double(frames));
    }
    // The encoder holds samples back between calls, and flushing writes out the last frames.
    int written = lame_encode_flush(gf, buffer.data(), int(buffer.size()));
    if (written < 0)
        return false;
    out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    return true;
}

// The first frame was a placeholder; the finished info frame replaces it.
bool writeInfoFrame(lame_global_flags* gf, std::vector<uint8_t>& out)
{
    unsigned char frame[2880];
    size_t size = lame_get_lametag_frame(gf, frame, sizeof frame);
    if (size == 0 || size > out.size())
        return false;
    std::memcpy(out.data(), frame, size);
    return true;
}
} // namespace

std::vector<uint8_t> encodeMp3(const std::vector<int16_t>& samples, const Mp3Settings& settings,
                               std::string* error, const std::function<void(double)>& progress)
{
    std::vector<uint8_t> out;
    // Returns a fresh empty vector, so a failure part of the way through hands out no partial
    // file.
    auto fail = [&](const char* text) {
        if (error)
            *error = text;
        return std::vector<uint8_t>{};
    };
    if (settings.channels != 1 && settings.channels != 2)
        return fail("MP3 encoding needs one or two channels");
    lame_global_flags* gf = lame_init();
    if (!gf)
        return fail("cannot start the MP3 encoder");
    bool ok = configure(gf, settings);
    // The order matters: the info frame describes the finished stream, so it is fetched after the
    // flush and before the encoder is closed. A failed step skips the rest, but lame_close still
    // runs.
    ok = ok && encodeAll(gf, samples, settings.channels, out, progress) && writeInfoFrame(gf, out);
    lame_close(gf);
    if (!ok)
        return fail("the MP3 encoder refused the settings or the samples");
    return out;
}
