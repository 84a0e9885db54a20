// Helpers of the audio tests: sweeps, MP3 files, reference decodes, captures.
#include "tests/audio/AudioTestSupport.h"

#include "tests/support/Mp3Decode.h"
#include "tools/soundtrack/Mp3Encoder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

// Adds up the phase sample by sample because the pitch changes all the time: the left glides from
// 200 to 5200 Hz while the right falls from 5200 to 200. With one channel only the left sweep is
// written.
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
    // Both settings give 96 kbps per channel.
    settings.kbps = channels == 1 ? 96 : 192;
    std::string error;
    auto bytes = encodeMp3(toneSweep(seconds, rateHz, channels), settings, &error);
    // An empty result means the encoder failed, and throwing its message stops the test before it
    // plays a missing file.
    if (bytes.empty())
        throw std::runtime_error(error);
    writeFileBytes(path, bytes);
    return path;
}

Pcm decodeWhole(const std::string& path)
{
    return decodeMp3AsPlayed(path).pcm;
}

AudioDriver AudioDriver::disk(const std::string& captureFile)
{
    // SDL takes its driver from the environment when audio is initialised, so the object must
    // exist before the library opens its device.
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
    // Halving rounds down, so an odd last byte is dropped and the copy stays inside the buffer.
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

long lastLoudFrame(const Pcm& pcm, int threshold)
{
    // The decrement sits in the condition because i is unsigned: the body sees size - 1 down to 0,
    // and an empty capture skips the loop.
    for (size_t i = pcm.size(); i-- > 0;)
        if (std::abs(int(pcm[i])) > threshold)
            return long(i / 2);
    return -1;
}

long matchingFrames(const Pcm& a, long from, const Pcm& b, long bFrom, int tolerance)
{
    auto near = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
    long n = 0;
    // Both samples of a frame must exist in each buffer. A start of -1, the answer for silence,
    // wraps to a huge index and gives 0.
    while (size_t(from + n) * 2 + 1 < a.size() && size_t(bFrom + n) * 2 + 1 < b.size() &&
           near(a[size_t(from + n) * 2], b[size_t(bFrom + n) * 2]) &&
           near(a[size_t(from + n) * 2 + 1], b[size_t(bFrom + n) * 2 + 1]))
        ++n;
    return n;
}
