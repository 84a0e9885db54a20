// The tests' one MP3 decoder.
#include "tests/support/Mp3Decode.h"

#include <mpg123.h>

#include <cstring>

namespace {

// Decodes a whole MP3 file with libmpg123 into raw bytes, then copies them into a vector of typed
// samples. The three public functions differ only in sample encoding and in whether the output
// format is forced, and the sample type each names must match the encoding it asks for. A file
// that cannot be opened gives rate 0, no channels and no samples.
struct Raw {
    long rateHz = 0;
    int channels = 0;
    std::vector<unsigned char> bytes;
};

// `encoding` is an MPG123_ENC_*; with `asPlayed` the output is 44.1 kHz stereo.
Raw decode(const std::string& path, int encoding, bool asPlayed)
{
    Raw raw;
    mpg123_init();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h)
        return raw;
    mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    // A new handle accepts a whole range of formats; clearing them leaves only the ones added
    // below as possible output.
    mpg123_format_none(h);
    if (asPlayed) {
        mpg123_format(h, 44100, MPG123_STEREO, encoding);
    } else {
        const long* rates;
        size_t count;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, encoding);
    }
    int format = 0;
    if (mpg123_open(h, path.c_str()) == MPG123_OK
        && mpg123_getformat(h, &raw.rateHz, &raw.channels, &format) == MPG123_OK) {
        std::vector<unsigned char> buffer(1 << 16);
        size_t done = 0;
        int result;
        // Bytes are appended before the result is tested, because the read that reports the end
        // may still deliver some.
        do {
            result = mpg123_read(h, buffer.data(), buffer.size(), &done);
            raw.bytes.insert(raw.bytes.end(), buffer.begin(), buffer.begin() + long(done));
        } while (result == MPG123_OK || result == MPG123_NEW_FORMAT);
        mpg123_close(h);
    }
    mpg123_delete(h);
    return raw;
}

template <typename Sample>
DecodedMp3<Sample> samplesOf(const Raw& raw)
{
    // The division drops a trailing partial sample: 7 bytes make three 16-bit samples, and 6 bytes
    // are copied.
    DecodedMp3<Sample> decoded{raw.rateHz, raw.channels, std::vector<Sample>(raw.bytes.size() / sizeof(Sample))};
    std::memcpy(decoded.pcm.data(), raw.bytes.data(), decoded.pcm.size() * sizeof(Sample));
    return decoded;
}

} // namespace

DecodedMp3<int16_t> decodeMp3(const std::string& path)
{
    return samplesOf<int16_t>(decode(path, MPG123_ENC_SIGNED_16, false));
}

DecodedMp3<float> decodeMp3Float(const std::string& path)
{
    return samplesOf<float>(decode(path, MPG123_ENC_FLOAT_32, false));
}

DecodedMp3<int16_t> decodeMp3AsPlayed(const std::string& path)
{
    return samplesOf<int16_t>(decode(path, MPG123_ENC_SIGNED_16, true));
}
