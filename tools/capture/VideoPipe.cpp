// ffmpeg runs as a child process with an argument vector (no shell), and every
// path is passed with the file: protocol so no name can select another protocol
// or be taken for an option.
#include "tools/capture/VideoPipe.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Builds an ffmpeg command line from the settings, starts the program with a pipe as its standard
// input, and feeds it raw frames. The calls go open(), then write() for each frame, then close(),
// which reports whether the file was finished, or abort() to give up. The destructor closes a pipe
// that is still open and drops the result.
extern char** environ;

namespace {

std::string seconds(int ms)
{
    char text[32];
    // 61500 becomes "61.500" and 5 becomes "0.005"; the padding to three digits keeps 5 ms from
    // reading as half a second.
    std::snprintf(text, sizeof text, "%d.%03d", ms / 1000, ms % 1000);
    return text;
}

std::vector<std::string> ffmpegArguments(const VideoSettings& s)
{
    // Raw video has no header, so format, size and rate must be stated, and before the -i they
    // apply to.
    std::vector<std::string> a = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error",
        "-f", "rawvideo", "-pix_fmt", "rgba",
        "-s", std::to_string(s.width) + "x" + std::to_string(s.height),
        "-framerate", std::to_string(s.rate.numerator) + "/" + std::to_string(s.rate.denominator),
        "-i", "pipe:0"};
    // With music at 400 ms, a video from 1000 ms gives 600 and the track is entered at 0.600 s;
    // one from 0 gives -400 and the sound is delayed by 400 ms.
    int musicOffset = s.firstFrameMs - s.musicStartMs; // music position at video time 0
    if (!s.musicPath.empty()) {
        if (musicOffset > 0)
            a.insert(a.end(), {"-ss", seconds(musicOffset)});
        a.insert(a.end(), {"-i", "file:" + s.musicPath});
    }
    a.insert(a.end(), {"-vf", "vflip", "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p"});
    if (!s.musicPath.empty()) {
        if (musicOffset < 0) {
            // adelay takes one delay per channel, so the value is given twice, for left and right.
            std::string delay = std::to_string(-musicOffset);
            a.insert(a.end(), {"-af", "adelay=" + delay + "|" + delay});
        }
        a.insert(a.end(), {"-c:a", "aac", "-b:a", "256k", "-map", "0:v", "-map", "1:a"});
    }
    // Ends the output at the video's length even if the music runs on.
    a.insert(a.end(), {"-t", seconds(s.durationMs)});
    // MP4 puts its index at the end, which a pipe cannot seek back to; Matroska streams.
    if (s.outputPath == "-")
        a.insert(a.end(), {"-f", "matroska", "pipe:1"});
    else
        a.insert(a.end(), {"-movflags", "+faststart", "file:" + s.outputPath});
    return a;
}

} // namespace

VideoPipe::~VideoPipe()
{
    std::string ignored;
    if (child > 0)
        close(&ignored);
}

bool VideoPipe::open(const VideoSettings& s, std::string* error)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    // argv points into these strings, so they must stay alive and unchanged until the spawn call
    // is done.
    std::vector<std::string> args = ffmpegArguments(s);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    int rc = posix_spawnp(&child, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    // posix_spawnp returns its error code instead of setting errno.
    if (rc != 0) {
        ::close(fds[1]);
        child = -1;
        *error = std::string("cannot start ffmpeg: ") + std::strerror(rc);
        return false;
    }
    input = fds[1];
    frameBytes = size_t(s.width) * size_t(s.height) * 4;
    // Without this, writing to an ffmpeg that has exited would kill the tool; now the write fails
    // and write() can report it. The setting holds for the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

bool VideoPipe::write(const uint8_t* rgba, std::string* error)
{
    size_t done = 0;
    while (done < frameBytes) {
        ssize_t n = ::write(input, rgba + done, frameBytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = "ffmpeg stopped taking frames";
            return false;
        }
        done += size_t(n);
    }
    return true;
}

void VideoPipe::abort()
{
    // Killed before close(), whose wait would otherwise last until ffmpeg had finished the file.
    if (child > 0)
        ::kill(child, SIGKILL);
    std::string ignored;
    close(&ignored);
}

bool VideoPipe::close(std::string* error)
{
    // Comes before the wait: ffmpeg finishes its file only at the end of its input, so waiting
    // with the pipe open would never end.
    if (input >= 0)
        ::close(input);
    input = -1;
    if (child <= 0)
        return true;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    child = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = "ffmpeg failed to write the video";
        return false;
    }
    return true;
}
