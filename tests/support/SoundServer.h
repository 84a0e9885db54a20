// A PulseAudio server of the test's own, playing into a null sink whose monitor the
// test records: what a desktop's sound server makes of the show's music.
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class SoundServer {
public:
    // Whether pulseaudio and parec are on PATH.
    static bool available();

    // A server in a runtime folder of its own; it dies with the test.
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool running() const { return ready; }
    // What a client needs to find this server.
    std::vector<std::pair<std::string, std::string>> environment() const;

    // Records the sink's monitor as 44.1 kHz 16-bit stereo into path until stopRecording.
    bool startRecording(const std::string& path);
    void stopRecording();

    std::string runtimeDir;

private:
    pid_t server = -1, recorder = -1;
    bool ready = false;
};
