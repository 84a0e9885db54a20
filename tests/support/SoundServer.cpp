// PulseAudio or PipeWire on a null sink for the tests, recorded with parec.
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

// Signals a child and waits until it is gone. The check on pid matters because kill takes 0 and -1
// as groups of processes, not as one child.
void end(pid_t& pid, int signal)
{
    if (pid <= 0)
        return;
    kill(pid, signal);
    // Only an interrupted wait is repeated; any other error ends the loop.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
}

} // namespace

bool SoundServer::available(Kind kind)
{
    if (!onPath("parec") || !onPath("pactl"))
        return false;
    if (kind == Kind::pulseAudio)
        return onPath("pulseaudio");
    for (const char* program : {"dbus-daemon", "pipewire", "wireplumber", "pipewire-pulse", "pw-metadata"})
        if (!onPath(program))
            return false;
    return true;
}

// Every early return leaves ready false. runtimeDir is set before anything starts, so the
// destructor can clean up after a partial start.
SoundServer::SoundServer(Kind kind)
{
    char folder[] = "/tmp/trox-sound-XXXXXX";
    if (!mkdtemp(folder))
        return;
    runtimeDir = folder;
    if (kind == Kind::pulseAudio) {
        // With -n no default script is loaded, so the null sink and the socket module are all the
        // server has. The negative idle time keeps it up while no client is connected.
        servers.push_back(startChild({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                                      "-L", "module-null-sink sink_name=s rate=44100 channels=2", "-L",
                                      "module-native-protocol-unix"},
                                     environment()));
        ready = waitForSocket();
        return;
    }
    // WirePlumber will not run without a session bus.
    servers.push_back(startChild({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + runtimeDir + "/bus"},
                                 environment()));
    std::this_thread::sleep_for(300ms);
    // The order matters: wireplumber and pipewire-pulse are clients of pipewire, so it gets its
    // pause first.
    for (const char* program : {"pipewire", "wireplumber", "pipewire-pulse"}) {
        servers.push_back(startChild({program}, environment()));
        std::this_thread::sleep_for(300ms);
    }
    if (!waitForSocket())
        return;
    // The graph at the music's own rate, so the recording is the samples played.
    bool loaded = false, forced = false;
    // pactl talks through the socket waited for above. The sink must be called s, since
    // startRecording reads s.monitor.
    outputOf({"pactl", "load-module", "module-null-sink", "sink_name=s", "rate=44100", "channels=2"}, environment(),
             &loaded);
    outputOf({"pw-metadata", "-n", "settings", "0", "clock.force-rate", "44100"}, environment(), &forced);
    ready = loaded && forced;
}

bool SoundServer::waitForSocket()
{
    const fs::path socket = fs::path(runtimeDir) / "pulse" / "native";
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(50ms)) {
        // With an error code, a path that does not exist yet counts as no socket instead of
        // throwing.
        std::error_code error;
        if (fs::is_socket(socket, error))
            return true;
    }
    return false;
}

// The recorder ends while its server still runs, then the servers in reverse, so the session bus
// outlasts the programs started after it. The folder goes last, as their sockets are in it.
SoundServer::~SoundServer()
{
    stopRecording();
    for (auto it = servers.rbegin(); it != servers.rend(); ++it)
        end(*it, SIGTERM);
    std::error_code error;
    if (!runtimeDir.empty())
        fs::remove_all(runtimeDir, error);
}

std::vector<std::pair<std::string, std::string>> SoundServer::environment() const
{
    // HOME too: the client looks for its cookie and settings there.
    return {{"XDG_RUNTIME_DIR", runtimeDir},
            {"HOME", runtimeDir},
            {"PULSE_SERVER", "unix:" + runtimeDir + "/pulse/native"},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtimeDir + "/bus"}};
}

bool SoundServer::startRecording(const std::string& path)
{
    // One recording at a time: a second start is refused until stopRecording has set recorder back
    // to -1.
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
    // SIGINT lets parec shut down by itself, and end waits for that, so nothing more is written to
    // the file after this returns. Without a recorder it does nothing.
    end(recorder, SIGINT);
}
