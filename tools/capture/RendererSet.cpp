// Frames arrive in pieces of whatever size the pipe gives; each renderer's record is
// filled in place and queued once whole.
#include "tools/capture/RendererSet.h"

#include "output/Interrupts.h"
#include "tools/capture/RendererChild.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The status must come from a waitpid that reaped the child; without WUNTRACED that means it has
// ended, so a child not killed by a signal has exited.
std::string describeStatus(int status)
{
    if (WIFSIGNALED(status))
        return "was killed by signal " + std::to_string(WTERMSIG(status));
    return "ended with exit status " + std::to_string(WEXITSTATUS(status));
}

} // namespace

// A record size of 1 matches the single byte a renderer sends per PNG it wrote; 0 means unknown
// until the first report gives the size.
RendererSet::RendererSet(const WorkerJob& job, const FrameConsumer& consumer, size_t heldFrames)
    : job(job), consumer(consumer), recordBytes(job.pngFolder.empty() ? 0 : 1), heldFrames(heldFrames)
{
}

bool RendererSet::start(const std::vector<FrameChunk>& chunks, size_t jobs, std::string* error)
{
    renderers.resize(jobs);
    // Chunks are dealt round-robin, as the child strides through them: chunks of 12, 12 and 6
    // frames over 2 jobs owe 18 and 12.
    for (size_t c = 0; c < chunks.size(); ++c)
        renderers[c % jobs].frames += chunks[c].end - chunks[c].first;
    // Output still buffered at the fork would be copied into each child and printed again by its
    // own flush.
    std::fflush(nullptr);
    // Taken before any fork, so a child can tell that its parent died before it asked for the
    // death signal.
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
            // The fork also copied the read ends of earlier pipes; kept open here, they would stop
            // those renderers noticing that the parent is gone. runRenderer never returns into
            // this loop.
            for (size_t j = 0; j < i; ++j)
                ::close(renderers[j].fd);
            ::close(fds[0]);
            runRenderer(job, chunks, i, jobs, fds[1], parent);
        }
        ::close(fds[1]);
        // The parent's write end has to be closed by now: while it is open, read never reports the
        // end of the renderer's output.
        renderers[i].pid = pid;
        renderers[i].fd = fds[0];
    }
    return true;
}

// Needs a child not yet reaped, since kill with pid -1 signals every process it may. A child that
// has already ended keeps its own status.
bool RendererSet::failed(Renderer& r, std::string* error)
{
    // One whose pipe failed may still be running: it ends here rather than hang the wait.
    ::kill(r.pid, SIGKILL);
    int status = 0;
    while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Keeps stop() from signalling a pid the system may have given to another process.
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
    // 640x480 gives 1,228,800 bytes. In PNG mode the record stays one byte whatever the size.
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
    // Only the first report to arrive reaches the consumer, and before any frame does, since
    // records follow reports.
    consumerReady = true;
    return consumer.ready(RendererReport{r.header.width, r.header.height, r.path}, error);
}

// Does one read per call, into whichever part is incomplete: header, path, then frame records.
// headerHave, reported and filled carry the position between calls.
bool RendererSet::readFrom(Renderer& r, std::string* error)
{
    uint8_t* into = nullptr;
    size_t want = 0;
    if (r.headerHave < sizeof r.header) {
        into = reinterpret_cast<uint8_t*>(&r.header) + r.headerHave;
        want = sizeof r.header - r.headerHave;
    } else if (!r.reported) {
        // The size was checked against the limit when the header completed. Repeating the resize
        // keeps the bytes already read.
        r.path.resize(r.header.pathBytes);
        into = reinterpret_cast<uint8_t*>(r.path.data()) + r.filled;
        want = r.header.pathBytes - r.filled;
    } else {
        // Empty means a new record starts; a recycled buffer saves an allocation.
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
    // End of output is good only once every owed frame has arrived; the child is then left for
    // finish() to reap.
    if (n == 0 && want) {
        r.ended = true;
        return r.received == r.frames ? true : failed(r, error);
    }
    if (r.headerHave < sizeof r.header) {
        r.headerHave += size_t(n);
        if (r.headerHave == sizeof r.header && r.header.pathBytes > reportPathLimit) {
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
        // The emptiness test above relies on this to begin the next record.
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
        if (output::InterruptNote::arrived()) {
            *error = "interrupted; nothing was written";
            return false;
        }
        if (!current.ready.empty())
            return true;
        if (current.ended)
            return failed(current, error);
        fds.clear();
        owners.clear();
        // A renderer with heldFrames records waiting is not read, so its pipe fills and its write
        // blocks. This bounds memory: 24 frames of 640x480 are about 29 MB each.
        for (Renderer& r : renderers)
            if (!r.ended && (&r == &current || r.ready.size() < heldFrames)) {
                fds.push_back({r.fd, POLLIN, 0});
                owners.push_back(&r);
            }
        // No timeout is needed: a signal breaks the wait with EINTR, and the loop then looks at
        // the interrupt note first.
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            *error = std::string("cannot wait for the renderers: ") + std::strerror(errno);
            return false;
        }
        // A hang-up sets revents too, and readFrom turns it into the end of that renderer.
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents && !readFrom(*owners[i], error))
                return false;
    }
}

bool RendererSet::finish(std::string* error)
{
    for (Renderer& r : renderers) {
        // Reading to the end of the pipe first means the wait below is only for the child's exit.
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
    // All are killed before any is waited for, so they end together. Cleared pids and descriptors
    // make a second call harmless, as when the destructor follows finish().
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
