// Each chunk starts after the few frames that give it the serial capture's
// freeze-frame copy, so its frames equal the serial ones.
#include "tools/capture/RendererChild.h"

#include "platform/sdl/SoftwareGlThreads.h"

#include "tools/capture/CaptureModes.h"
#include "tools/capture/RendererProtocol.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

bool sendAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

bool sendReport(int fd, const ShowRenderer& show)
{
    const std::string path = show.musicPath();
    const ReportHeader h{reportMagic, show.width(), show.height(), uint32_t(path.size())};
    return sendAll(fd, &h, sizeof h) && sendAll(fd, path.data(), path.size());
}

// Draws the chunk's first frame as the serial capture has it.
void startChunk(ShowRenderer& show, const WorkerJob& job, int64_t first)
{
    if (first == 0) {
        show.renderSettled(frameTime(job.from, job.rate, 0), job.rate);
        return;
    }
    for (int64_t k : warmUpBefore(job.from, job.rate, first))
        show.render(frameTime(job.from, job.rate, k), false);
    show.render(frameTime(job.from, job.rate, first));
}

// The frame's pixels down the pipe, or the frame as a PNG and a byte to say so.
bool sendFrame(const ShowRenderer& show, const WorkerJob& job, int64_t k, int fd)
{
    if (job.pngFolder.empty())
        return sendAll(fd, show.frame().data(), show.frame().size());
    std::string error;
    if (!writeFramePng(job.pngFolder, k, show.width(), show.height(), show.frame().data(), &error)) {
        std::fprintf(stderr, "trox-tool capture: %s\n", error.c_str());
        return false;
    }
    const uint8_t written = 1;
    return sendAll(fd, &written, 1);
}

// The renderer's whole life; its exit status.
int renderChunks(const WorkerJob& job, const std::vector<FrameChunk>& chunks, size_t index, size_t jobs, int fd)
{
    ShowRenderer show;
    std::string error;
    if (!show.start(job.renderer, &error)) {
        std::fprintf(stderr, "trox-tool capture: %s\n", error.c_str());
        return 1;
    }
    if (!sendReport(fd, show))
        return 1;
    for (size_t c = index; c < chunks.size(); c += jobs) {
        const FrameChunk& chunk = chunks[c];
        startChunk(show, job, chunk.first);
        for (int64_t k = chunk.first; k < chunk.end; ++k) {
            if (k != chunk.first)
                show.render(frameTime(job.from, job.rate, k));
            if (!sendFrame(show, job, k, fd))
                return 1;
        }
    }
    return 0;
}

} // namespace

[[noreturn]] void runRenderer(const WorkerJob& job, const std::vector<FrameChunk>& chunks, size_t index, size_t jobs,
                              int fd, pid_t parent)
{
    // A renderer outlives nothing: if the tool dies, so does it. An interrupt from the
    // terminal ends it at once; the parent notes the same one and cleans up.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(1);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        std::signal(s, SIG_DFL);
    // One process per core renders fastest on its own thread; fewer share the cores out.
    if (!std::getenv("LP_NUM_THREADS")) {
        const int threads = usableCores() / int(jobs);
        ::setenv("LP_NUM_THREADS", std::to_string(threads < 2 ? 0 : threads).c_str(), 1);
    }
    const int status = renderChunks(job, chunks, index, jobs, fd);
    std::fflush(nullptr);
    ::_exit(status);
}