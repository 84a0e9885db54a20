// Each renderer is a fork of the tool made before any GL exists, so it starts the show
// from nothing as a serial capture does. It renders every jobs-th chunk of the range,
// each after the few frames that give it the serial capture's freeze-frame copy, and
// sends each frame down a pipe; the parent keeps a few chunks of each renderer and
// passes frames on strictly in order.
#include "tools/capture/RenderWorkers.h"

#include "platform/SoftwareGlThreads.h"

#include "tools/capture/CaptureModes.h"
#include "tools/capture/FrameChunks.h"
#include "tools/capture/PngFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Small chunks keep the renderers close together, so the frames the parent must hold
// stay few; a chunk that begins in a held stretch costs its renderer a frame of warm-up
// (more where the mirror tiles write the held copy).
constexpr int64_t chunkFrames = 12;
constexpr size_t heldChunks = 2;       // per renderer, beyond the one being passed on
constexpr uint32_t reportMagic = 0x54524f58; // "TROX"
constexpr int guardedSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t interruption = 0;

void noteInterruption(int signal)
{
    interruption = signal;
}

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

struct ReportHeader {
    uint32_t magic;
    int32_t width, height;
    uint32_t pathBytes;
};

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
    const std::string path = framePath(job.pngFolder, k, ".png");
    if (!writePng(path, show.width(), show.height(), show.frame().data(), &error)) {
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

[[noreturn]] void runRenderer(const WorkerJob& job, const std::vector<FrameChunk>& chunks, size_t index, size_t jobs,
                              int fd, pid_t parent)
{
    // A renderer outlives nothing: if the tool dies, so does it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(1);
    for (int s : guardedSignals)
        std::signal(s, SIG_DFL);
    shareSoftwareGlThreads(int(jobs));
    const int status = renderChunks(job, chunks, index, jobs, fd);
    std::fflush(nullptr);
    ::_exit(status);
}

struct Renderer {
    pid_t pid = -1;
    int fd = -1;
    int64_t frames = 0;       // frames it owes
    int64_t received = 0;
    ReportHeader header{};
    size_t headerHave = 0;
    std::string path;
    bool reported = false;
    std::vector<uint8_t> filling;
    size_t filled = 0;
    std::deque<std::vector<uint8_t>> ready;
    bool ended = false;
};

std::string describeStatus(int status)
{
    if (WIFSIGNALED(status))
        return "was killed by signal " + std::to_string(WTERMSIG(status));
    return "ended with exit status " + std::to_string(WEXITSTATUS(status));
}

class RendererSet {
public:
    RendererSet(const WorkerJob& job, const FrameConsumer& consumer) : job(job), consumer(consumer)
    {
        recordBytes = job.pngFolder.empty() ? 0 : 1;
    }
    ~RendererSet() { stop(); }

    bool start(const std::vector<FrameChunk>& chunks, size_t jobs, std::string* error);
    Renderer& at(size_t i) { return renderers[i]; }
    // Reads what the renderers have sent until `current` holds a frame.
    bool awaitFrame(Renderer& current, std::string* error);
    // Reaps every renderer; false unless each ended well after sending all it owed.
    bool finish(std::string* error);
    void recycle(std::vector<uint8_t>&& buffer) { spare.push_back(std::move(buffer)); }
    void stop();

private:
    bool readFrom(Renderer& r, std::string* error);
    bool takeReport(Renderer& r, std::string* error);
    bool failed(Renderer& r, std::string* error);

    const WorkerJob& job;
    const FrameConsumer& consumer;
    std::vector<Renderer> renderers;
    std::vector<std::vector<uint8_t>> spare;
    size_t recordBytes = 0; // a frame's bytes down the pipe: known once a renderer reports
    size_t heldFrames = 0;
    bool consumerReady = false;
};

bool RendererSet::start(const std::vector<FrameChunk>& chunks, size_t jobs, std::string* error)
{
    heldFrames = heldChunks * size_t(chunkFrames);
    renderers.resize(jobs);
    for (size_t c = 0; c < chunks.size(); ++c)
        renderers[c % jobs].frames += chunks[c].end - chunks[c].first;
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    for (size_t i = 0; i < jobs; ++i) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            *error = std::string("cannot make a pipe: ") + std::strerror(errno);
            return false;
        }
        ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
        const pid_t pid = ::fork();
        if (pid < 0) {
            *error = std::string("cannot start a renderer: ") + std::strerror(errno);
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        if (pid == 0) {
            for (size_t j = 0; j < i; ++j)
                ::close(renderers[j].fd);
            ::close(fds[0]);
            runRenderer(job, chunks, i, jobs, fds[1], parent);
        }
        ::close(fds[1]);
        renderers[i].pid = pid;
        renderers[i].fd = fds[0];
    }
    return true;
}

bool RendererSet::failed(Renderer& r, std::string* error)
{
    int status = 0;
    while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.pid = -1;
    *error = "a renderer " + describeStatus(status) + " before its frames were done; nothing was written";
    return false;
}

bool RendererSet::takeReport(Renderer& r, std::string* error)
{
    if (r.header.magic != reportMagic || r.header.width <= 0 || r.header.height <= 0) {
        *error = "a renderer sent nonsense";
        return false;
    }
    r.reported = true;
    const size_t frameBytes = size_t(r.header.width) * size_t(r.header.height) * 4;
    if (job.pngFolder.empty()) {
        if (recordBytes != 0 && recordBytes != frameBytes) {
            *error = "the renderers disagree on the frame size";
            return false;
        }
        recordBytes = frameBytes;
    }
    if (consumerReady)
        return true;
    consumerReady = true;
    return consumer.ready(RendererReport{r.header.width, r.header.height, r.path}, error);
}

bool RendererSet::readFrom(Renderer& r, std::string* error)
{
    uint8_t* into = nullptr;
    size_t want = 0;
    if (r.headerHave < sizeof r.header) {
        into = reinterpret_cast<uint8_t*>(&r.header) + r.headerHave;
        want = sizeof r.header - r.headerHave;
    } else if (!r.reported) {
        r.path.resize(r.header.pathBytes);
        into = reinterpret_cast<uint8_t*>(r.path.data()) + r.filled;
        want = r.header.pathBytes - r.filled;
    } else {
        if (r.filling.empty()) {
            if (!spare.empty()) {
                r.filling = std::move(spare.back());
                spare.pop_back();
            }
            r.filling.resize(recordBytes);
        }
        into = r.filling.data() + r.filled;
        want = recordBytes - r.filled;
    }
    ssize_t n = want ? ::read(r.fd, into, want) : 0;
    if (n < 0)
        return errno == EINTR || errno == EAGAIN ? true : failed(r, error);
    if (n == 0 && want) {
        r.ended = true;
        return r.received == r.frames ? true : failed(r, error);
    }
    if (r.headerHave < sizeof r.header) {
        r.headerHave += size_t(n);
        if (r.headerHave == sizeof r.header && r.header.pathBytes > 4096) {
            *error = "a renderer sent nonsense";
            return false;
        }
        if (r.headerHave == sizeof r.header && r.header.pathBytes == 0)
            return takeReport(r, error);
        return true;
    }
    r.filled += size_t(n);
    if (!r.reported) {
        if (r.filled < r.header.pathBytes)
            return true;
        r.filled = 0;
        return takeReport(r, error);
    }
    if (r.filled == recordBytes) {
        r.ready.push_back(std::move(r.filling));
        r.filling.clear();
        r.filled = 0;
        ++r.received;
    }
    return true;
}

bool RendererSet::awaitFrame(Renderer& current, std::string* error)
{
    std::vector<pollfd> fds;
    std::vector<Renderer*> owners;
    for (;;) {
        if (InterruptGuard::arrived()) {
            *error = "interrupted; nothing was written";
            return false;
        }
        if (!current.ready.empty())
            return true;
        if (current.ended)
            return failed(current, error);
        fds.clear();
        owners.clear();
        for (Renderer& r : renderers)
            if (!r.ended && (&r == &current || r.ready.size() < heldFrames)) {
                fds.push_back({r.fd, POLLIN, 0});
                owners.push_back(&r);
            }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            *error = std::string("cannot wait for the renderers: ") + std::strerror(errno);
            return false;
        }
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents && !readFrom(*owners[i], error))
                return false;
    }
}

bool RendererSet::finish(std::string* error)
{
    for (Renderer& r : renderers) {
        while (!r.ended)
            if (!readFrom(r, error))
                return false;
        int status = 0;
        while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
        }
        r.pid = -1;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            *error = "a renderer " + describeStatus(status) + "; nothing was written";
            return false;
        }
    }
    return true;
}

void RendererSet::stop()
{
    for (Renderer& r : renderers)
        if (r.pid > 0)
            ::kill(r.pid, SIGKILL);
    for (Renderer& r : renderers) {
        if (r.pid > 0)
            while (::waitpid(r.pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        r.pid = -1;
        if (r.fd >= 0)
            ::close(r.fd);
        r.fd = -1;
    }
}

} // namespace

namespace {

bool renderAll(const WorkerJob& job, const FrameConsumer& consumer, std::string* error)
{
    const std::vector<FrameChunk> chunks = cutIntoChunks(job.count, chunkFrames);
    if (chunks.empty()) {
        *error = "no frames to render";
        return false;
    }
    const size_t jobs = std::min(size_t(std::max(job.jobs, 1)), chunks.size());
    RendererSet set(job, consumer);
    if (!set.start(chunks, jobs, error))
        return false;
    for (size_t c = 0; c < chunks.size(); ++c) {
        Renderer& r = set.at(c % jobs);
        for (int64_t k = chunks[c].first; k < chunks[c].end; ++k) {
            if (!set.awaitFrame(r, error))
                return false;
            const bool pixels = job.pngFolder.empty();
            if (!consumer.frame(k, pixels ? r.ready.front().data() : nullptr, error))
                return false;
            set.recycle(std::move(r.ready.front()));
            r.ready.pop_front();
        }
    }
    return set.finish(error);
}

} // namespace

bool renderInWorkers(const WorkerJob& job, const FrameConsumer& consumer, std::string* error)
{
    if (renderAll(job, consumer, error))
        return true;
    // An interrupt from the terminal reaches the renderers too; their end is its effect.
    if (InterruptGuard::arrived())
        *error = "interrupted; nothing was written";
    return false;
}

int defaultJobs()
{
    return usableCores();
}

InterruptGuard::InterruptGuard()
{
    interruption = 0;
    struct sigaction action {};
    action.sa_handler = noteInterruption;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < 3; ++i)
        sigaction(guardedSignals[i], &action, &previous[i]);
}

InterruptGuard::~InterruptGuard()
{
    for (size_t i = 0; i < 3; ++i)
        sigaction(guardedSignals[i], &previous[i], nullptr);
}

int InterruptGuard::arrived()
{
    return interruption;
}

void InterruptGuard::raiseAgain()
{
    const int signal = interruption;
    if (!signal)
        return;
    for (size_t i = 0; i < 3; ++i)
        sigaction(guardedSignals[i], &previous[i], nullptr);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
