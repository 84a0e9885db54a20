// Helpers of the audio tests: sweeps, MP3 files, reference decodes, captures.
#include "tests/audio/AudioTestSupport.h"

#include "tools/soundtrack/Mp3Encoder.h"

#include <mpg123.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

Pcm toneSweep(double seconds, int rateHz, int channels)
{
    size_t frames = size_t(seconds * rateHz);
    Pcm pcm(frames * size_t(channels));
    double phaseL = 0, phaseR = 0;
    for (size_t i = 0; i < frames; ++i) {
        double t = double(i) / double(frames);
        phaseL += 2 * M_PI * (200 + 5000 * t) / rateHz;
        phaseR += 2 * M_PI * (5200 - 5000 * t) / rateHz;
        pcm[i * size_t(channels)] = int16_t(12000 * std::sin(phaseL));
        if (channels == 2)
            pcm[i * 2 + 1] = int16_t(9000 * std::sin(phaseR));
    }
    return pcm;
}

std::string writeSweepMp3(const std::string& path, double seconds, int rateHz, int channels)
{
    Mp3Settings settings;
    settings.rateHz = rateHz;
    settings.channels = channels;
    settings.kbps = channels == 1 ? 96 : 192;
    std::string error;
    auto bytes = encodeMp3(toneSweep(seconds, rateHz, channels), settings, &error);
    if (bytes.empty())
        throw std::runtime_error(error);
    writeFileBytes(path, bytes);
    return path;
}

Pcm decodeWhole(const std::string& path)
{
    mpg123_init();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    mpg123_format_none(h);
    mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    Pcm pcm;
    if (mpg123_open(h, path.c_str()) == MPG123_OK) {
        std::vector<unsigned char> buffer(1 << 16);
        size_t done = 0;
        int result;
        do {
            result = mpg123_read(h, buffer.data(), buffer.size(), &done);
            auto* s = reinterpret_cast<const int16_t*>(buffer.data());
            pcm.insert(pcm.end(), s, s + done / 2);
        } while (result == MPG123_OK || result == MPG123_NEW_FORMAT);
        mpg123_close(h);
    }
    mpg123_delete(h);
    return pcm;
}

AudioDriver AudioDriver::disk(const std::string& captureFile)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", captureFile.c_str(), 1);
    return AudioDriver();
}

AudioDriver AudioDriver::named(const char* driver)
{
    setenv("SDL_AUDIODRIVER", driver, 1);
    return AudioDriver();
}

AudioDriver::~AudioDriver()
{
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

Pcm readCapture(const std::string& path)
{
    const std::vector<uint8_t> bytes = readFileBytes(path);
    Pcm pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

long firstLoudFrame(const Pcm& pcm, int threshold)
{
    for (size_t i = 0; i < pcm.size(); ++i)
        if (std::abs(int(pcm[i])) > threshold)
            return long(i / 2);
    return -1;
}

long matchingFrames(const Pcm& a, long from, const Pcm& b, long bFrom)
{
    long n = 0;
    while (size_t(from + n) * 2 + 1 < a.size() && size_t(bFrom + n) * 2 + 1 < b.size() &&
           a[size_t(from + n) * 2] == b[size_t(bFrom + n) * 2] &&
           a[size_t(from + n) * 2 + 1] == b[size_t(bFrom + n) * 2 + 1])
        ++n;
    return n;
}
