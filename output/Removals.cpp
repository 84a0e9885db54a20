// Entries are never freed, only reused, so a handler running on another thread while
// the list changes still reads valid memory; an entry is reused only when no handler
// is running, so a handler never sees a name change under it.
#include "output/Removals.h"

#include "output/StagedOutput.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/syscall.h>
#include <unistd.h>

namespace output::detail {

struct Removal {
    std::atomic<bool> armed{false};
    int folderFd = -1;
    pid_t owner = 0;  // the process that made it; a forked child leaves it alone
    size_t capacity = 0;
    char* name = nullptr;
    Removal* next = nullptr; // set once, before the entry is published
};

namespace {

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

std::atomic<Removal*> entries{nullptr};
std::atomic<int> handlersRunning{0};
std::atomic<bool> ending{false}; // a handler removes them all before the process ends
std::atomic<int> making{0};      // threads between registering a temporary and making it
std::mutex changing; // between threads registering; handlers never take it

Removal* reusable(size_t bytes)
{
    if (handlersRunning.load() != 0)
        return nullptr;
    for (Removal* r = entries.load(); r; r = r->next)
        if (!r->armed.load() && r->capacity >= bytes)
            return r;
    return nullptr;
}

Removal* fresh(size_t bytes)
{
    auto* r = new Removal;
    r->capacity = bytes < 256 ? 256 : bytes;
    r->name = new char[r->capacity];
    r->next = entries.load();
    entries.store(r);
    return r;
}

struct Directory64 {
    uint64_t inode;
    int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

bool isDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Empties the open folder fd; reads it again from the start after each batch, since
// removing entries while reading a folder may skip some.
bool emptyFolder(int fd) noexcept
{
    alignas(8) char buffer[4096];
    for (;;) {
        if (::lseek(fd, 0, SEEK_SET) < 0)
            return false;
        const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got < 0)
            return false;
        bool removed = false, others = false;
        for (long at = 0; at < got;) {
            const auto* e = reinterpret_cast<const Directory64*>(buffer + at);
            at += e->length;
            if (isDot(e->name))
                continue;
            others = true;
            if (removeEntry(fd, e->name))
                removed = true;
        }
        if (!others)
            return true;
        if (!removed)
            return false;
    }
}

} // namespace

Removal* registerRemoval(int folderFd, const char* name)
{
    const size_t bytes = std::strlen(name) + 1;
    std::lock_guard<std::mutex> hold(changing);
    Removal* r = reusable(bytes);
    if (!r)
        r = fresh(bytes);
    std::memcpy(r->name, name, bytes);
    r->folderFd = folderFd;
    r->owner = ::getpid();
    r->armed.store(true);
    return r;
}

void releaseRemoval(Removal* removal) noexcept
{
    if (removal)
        removal->armed.store(false);
}

bool removeEntry(int folderFd, const char* name) noexcept
{
    // Whatever it is now: a swap may have put a file where a folder was staged.
    if (::unlinkat(folderFd, name, 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR && errno != EPERM)
        return false;
    const int fd = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const bool emptied = emptyFolder(fd);
    ::close(fd);
    return emptied && (::unlinkat(folderFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

void beginMaking() noexcept
{
    making.fetch_add(1);
    if (!ending.load())
        return;
    making.fetch_sub(1);
    for (;;) // the handler ends the process
        ::pause();
}

void endMaking() noexcept
{
    making.fetch_sub(1);
}

void sayLeftBehind(const char* name) noexcept
{
    const char before[] = "could not remove the unfinished ";
    ssize_t ignored = ::write(STDERR_FILENO, before, sizeof before - 1);
    ignored = ::write(STDERR_FILENO, name, std::strlen(name));
    ignored = ::write(STDERR_FILENO, "\n", 1);
    (void)ignored;
}

} // namespace output::detail

namespace output {

void removeStagedOutputsAtEnd() noexcept
{
    using namespace detail;
    ending.store(true);
    // Bounded: the signal may have stopped one of them on this very thread.
    timespec start {}, now {};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    while (making.load() != 0 && ::clock_gettime(CLOCK_MONOTONIC, &now) == 0
           && (now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) < 200000000L) {
    }
    removeStagedOutputs();
}

void removeStagedOutputs() noexcept
{
    using namespace detail;
    const int savedErrno = errno;
    handlersRunning.fetch_add(1);
    const pid_t self = ::getpid();
    for (Removal* r = entries.load(); r; r = r->next)
        if (r->armed.load() && r->owner == self && !removeEntry(r->folderFd, r->name))
            sayLeftBehind(r->name);
    handlersRunning.fetch_sub(1);
    errno = savedErrno;
}

} // namespace output
