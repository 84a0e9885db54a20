// A sound server of the test's own, PulseAudio or PipeWire (with WirePlumber and its
// PulseAudio service), playing into a null sink at 44.1 kHz whose monitor the test
// records: what a desktop's sound server makes of the show's music.
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class SoundServer {
public:
    enum class Kind { pulseAudio, pipeWire };

    // Whether the server's programs and the recorder are on PATH.
    static bool available(Kind kind);

    // A server in a runtime folder (and, for PipeWire, a session bus) of its own; it
    // dies with the test.
    explicit SoundServer(Kind kind);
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
    bool waitForSocket();

    std::vector<pid_t> servers; // in the order started
    pid_t recorder = -1;
    bool ready = false;
};
