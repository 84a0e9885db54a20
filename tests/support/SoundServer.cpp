// PulseAudio on a null sink for the tests, recorded with parec.
#include "tests/support/SoundServer.h"

#include "tests/support/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void end(pid_t& pid, int signal)
{
    if (pid <= 0)
        return;
    kill(pid, signal);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
}

} // namespace

bool SoundServer::available()
{
    return onPath("pulseaudio") && onPath("parec");
}

SoundServer::SoundServer()
{
    char folder[] = "/tmp/trox-pulse-XXXXXX";
    if (!mkdtemp(folder))
        return;
    runtimeDir = folder;
    server = startChild({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                    "-L", "module-null-sink sink_name=s rate=44100 channels=2",
                    "-L", "module-native-protocol-unix"},
                        environment());
    const fs::path socket = fs::path(runtimeDir) / "pulse" / "native";
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(50ms)) {
        std::error_code error;
        if (fs::is_socket(socket, error)) {
            ready = true;
            break;
        }
    }
}

SoundServer::~SoundServer()
{
    stopRecording();
    end(server, SIGTERM);
    std::error_code error;
    if (!runtimeDir.empty())
        fs::remove_all(runtimeDir, error);
}

std::vector<std::pair<std::string, std::string>> SoundServer::environment() const
{
    // HOME too: the client looks for its cookie and settings there.
    return {{"XDG_RUNTIME_DIR", runtimeDir}, {"HOME", runtimeDir}, {"PULSE_SERVER", "unix:" + runtimeDir + "/pulse/native"}};
}

bool SoundServer::startRecording(const std::string& path)
{
    if (!ready || recorder > 0)
        return false;
    const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    recorder = startChild({"parec", "-d", "s.monitor", "--format=s16le", "--rate=44100", "--channels=2", "--raw",
                           "--latency-msec=20"},
                          environment(), out);
    close(out);
    std::this_thread::sleep_for(500ms); // connected and recording before the show starts
    return recorder > 0;
}

void SoundServer::stopRecording()
{
    end(recorder, SIGINT);
}
