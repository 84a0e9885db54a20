// Staged files and folders over the removal registry. Each keeps its final path's
// folder open, so the temporary, the rename and any removal all refer to the same
// folder whatever the working directory does meanwhile.
#include "output/StagedOutput.h"

#include "output/Interrupts.h"
#include "output/Removals.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace output {

using detail::registerRemoval;
using detail::releaseRemoval;
using detail::removeEntry;
using detail::sayLeftBehind;

namespace {

// Output is built under a random hidden name beside its target and takes the final name only on
// commit. stage() opens the folder, registers the temporary and makes it; the caller fills it;
// commit() syncs it and calls place(), which renames it. Discarding, destruction and failed
// commits end in drop(), which removes the temporary. A non-null removal marks something as
// staged, and folder has to stay open as long as it is set, since the registry entry uses that
// descriptor. Failures return false with the reason in *error.
std::string failure(const std::string& what, int cause)
{
    errno = cause;
    return what + ": " + std::strerror(cause);
}

struct Place {
    std::string folder; // as given, "." when none
    std::string name;
};

// Splits at the last slash: "a/b.png" gives "a" and "b.png", "/b" gives "/" and "b". A path ending
// in a slash gives an empty name, which openFolder() refuses.
Place placeOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Seeded once from the system, then a mixed counter: a call to the system for each of
// thousands of names would cost more than the names' files. A clash only retries.
uint64_t randomBits()
{
    static const uint64_t seed = [] {
        uint64_t s = 0;
        if (::getrandom(&s, sizeof s, 0) != ssize_t(sizeof s))
            s = uint64_t(std::rand()) << 32 ^ uint64_t(::getpid());
        return s;
    }();
    // Each call, from whichever thread, takes its own counter value, and the mixing steps map
    // different values to different results.
    static std::atomic<uint64_t> counter{0};
    uint64_t z = seed + 0x9E3779B97F4A7C15u * ++counter; // splitmix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// A scope rather than two calls, because registerRemoval() may throw: endMaking() then still runs,
// and a handler does not wait out its time limit for this thread.
struct MakingScope {
    MakingScope() { detail::beginMaking(); }
    ~MakingScope() { detail::endMaking(); }
    MakingScope(const MakingScope&) = delete;
    MakingScope& operator=(const MakingScope&) = delete;
};

// ".STEM-XXXXXX.EXT", or ".NAME-XXXXXX" for a folder, the X random letters and digits.
std::string temporaryName(const std::string& name, bool keepExtension)
{
    const size_t dot = keepExtension ? name.find_last_of('.') : std::string::npos;
    // A leading dot starts no extension: ".profile" is all stem, while "a.tar.gz" splits into
    // "a.tar" and ".gz".
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : "";
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint64_t random = randomBits();
    std::string suffix;
    // Each letter uses up one byte of the 64 random bits, so six letters take 48 of them. The
    // terminating zero is left out of the 62 choices.
    for (int i = 0; i < 6; ++i, random >>= 8)
        suffix += letters[(random & 0xFF) % (sizeof letters - 1)];
    return "." + stem + "-" + suffix + extension;
}

// Returns a descriptor the caller must close, or -1. A folder given by the caller is duplicated,
// so that closing ours leaves theirs open; the folder part of the path then serves only for
// messages and joined names.
int openFolder(const std::string& finalPath, int given, Place* place, std::string* error)
{
    *place = placeOf(finalPath);
    if (place->name.empty() || place->name == "." || place->name == "..") {
        errno = EINVAL;
        *error = "cannot write " + finalPath + ": it names no file";
        return -1;
    }
    const int fd = given >= 0 ? ::fcntl(given, F_DUPFD_CLOEXEC, 0)
                              : ::open(place->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        *error = failure("cannot write " + finalPath, errno);
    return fd;
}

std::string joined(const Place& place, const std::string& name)
{
    return place.folder == "/" ? "/" + name : place.folder + "/" + name;
}

// EINVAL and EROFS mean that this kind of file or file system has no syncing to offer, which
// counts as success; a real write error does not.
bool syncFd(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// rename without replacing; where the file system cannot, a link does the same for files.
bool renameNoReplace(int folder, const char* from, const char* to, bool isFolder)
{
    if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0)
        return true;
    // These two say that the flag or the call is not supported. Anything else, EEXIST included, is
    // a real answer and goes back to place() in errno.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // Folders cannot be hard linked, so the name is looked up first, and one already taken is
    // reported with the errno renameat2() would give.
    if (isFolder) {
        struct stat st {};
        if (::fstatat(folder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
            return false;
        }
        return ::renameat(folder, from, folder, to) == 0;
    }
    // A link never replaces its target: it fails with EEXIST when the name is taken, which is what
    // place() tests for.
    if (::linkat(folder, from, folder, to, 0) != 0)
        return false;
    ::unlinkat(folder, from, 0);
    return true;
}

// Whatever cannot be opened as a folder counts as not empty, a symbolic link to an empty folder
// included, so place() does not treat it as free to overwrite.
bool isEmptyFolder(int folder, const char* name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        // Once fdopendir() succeeds the descriptor belongs to dir and closedir() closes it; only
        // on failure is it still ours.
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    bool empty = true;
    while (const dirent* e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
            empty = false;
    ::closedir(dir);
    return empty;
}

} // namespace

namespace detail {

Staging::~Staging()
{
    drop();
}

Staging::Staging(Staging&& other) noexcept
{
    *this = std::move(other);
}

// Drops what this object had staged, then takes over the temporary. Its registry entry stays armed
// throughout, as only the pointer changes hands; the source is left with no removal and folder -1,
// so its own drop() touches nothing.
Staging& Staging::operator=(Staging&& other) noexcept
{
    if (this != &other) {
        drop();
        temporary = std::exchange(other.temporary, {});
        final = std::move(other.final);
        name = std::exchange(other.name, {});
        folder = std::exchange(other.folder, -1);
        isFolder = other.isFolder;
        durable = other.durable;
        existing = other.existing;
        removal = std::exchange(other.removal, nullptr);
    }
    return *this;
}

// Makes the temporary through the callback, which gets the open folder and a name in it and must
// leave its reason in errno when it returns false. Whatever was staged before is dropped first. On
// success the folder stays open and the entry registered until place() or drop().
bool Staging::stage(const std::string& finalPath, Existing whenExisting, bool folderWanted,
                    bool (*make)(int folderFd, const char* name, void* context), void* context, std::string* error,
                    int heldFolder)
{
    drop();
    ownInterrupts();
    std::string trimmed = finalPath;
    // "out/" becomes "out", as the part after the last slash would otherwise be empty; a lone "/"
    // is kept and refused by openFolder().
    while (folderWanted && trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    Place place;
    folder = openFolder(trimmed, heldFolder, &place, error);
    if (folder < 0)
        return false;
    // Registered before it exists, so that no signal can leave it behind.
    for (int attempt = 0; attempt < 100 && !removal; ++attempt) {
        name = temporaryName(place.name, !folderWanted);
        bool made = false;
        int cause = 0;
        {
            const MakingScope scope;
            removal = registerRemoval(folder, name.c_str());
            made = make(folder, name.c_str(), context);
            // Taken inside the scope, before later calls can change errno.
            cause = errno;
        }
        if (made)
            break;
        // The entry is released without removing anything: on a clash the name belongs to someone
        // else's file. Only EEXIST is worth another random name; a full disk or missing permission
        // would fail the same way again.
        releaseRemoval(std::exchange(removal, nullptr));
        errno = cause;
        if (cause != EEXIST)
            break;
    }
    if (!removal) {
        *error = failure("cannot write beside " + trimmed, errno);
        ::close(std::exchange(folder, -1));
        return false;
    }
    temporary = joined(place, name);
    final = trimmed;
    isFolder = folderWanted;
    existing = whenExisting;
    return true;
}

// Gives the finished temporary its final name. A file that may replace takes one plain rename,
// which is atomic; everything else first tries a rename that refuses an existing target. On
// failure the temporary is dropped and errno holds the cause.
bool Staging::place(std::string* error)
{
    const std::string finalName = placeOf(final).name;
    bool moved = false, swapped = false;
    if (!isFolder && existing == Existing::replace) {
        moved = ::renameat(folder, name.c_str(), folder, finalName.c_str()) == 0;
    } else {
        moved = renameNoReplace(folder, name.c_str(), finalName.c_str(), isFolder);
        // Remembered now, since isEmptyFolder() may change errno. If folder "out" exists and is
        // empty, a plain rename goes over it; if it holds files, Existing::replace exchanges the
        // two names, because a rename cannot replace a filled folder, and any other choice ends in
        // EEXIST.
        const bool there = !moved && errno == EEXIST;
        // An empty folder holds nothing to keep, and a plain rename replaces only such a one.
        if (there && isFolder && isEmptyFolder(folder, finalName.c_str()))
            moved = ::renameat(folder, name.c_str(), folder, finalName.c_str()) == 0;
        else if (there && isFolder && existing == Existing::replace)
            moved = swapped = ::renameat2(folder, name.c_str(), folder, finalName.c_str(), RENAME_EXCHANGE) == 0;
        else if (there)
            errno = EEXIST;
    }
    if (!moved) {
        // ENOTEMPTY comes from the plain rename when the empty folder was filled in the meantime,
        // so it is reported as already existing.
        const int cause = errno == ENOTEMPTY ? EEXIST : errno;
        *error = cause == EEXIST ? failure(final + " already exists; it was left as it is", EEXIST)
                                 : failure("cannot put the finished output at " + final, cause);
        drop();
        errno = cause;
        return false;
    }
    // After a swap the temporary name holds what was replaced, still registered.
    if (swapped && !removeEntry(folder, name.c_str()))
        sayLeftBehind(temporary.c_str());
    // Released only after the move: a signal in between finds the temporary name gone, which
    // removeEntry() takes as success.
    releaseRemoval(std::exchange(removal, nullptr));
    // The rename is an entry in the folder, so the folder needs its own sync for the new name to
    // outlast a crash.
    if (durable)
        syncFd(folder);
    ::close(std::exchange(folder, -1));
    temporary.clear();
    return true;
}

// Can be called again or with nothing staged. The temporary goes before its entry is released, so
// a signal in between still covers it, and the folder is closed last because both need it. errno
// is put back for callers that are reporting an earlier failure.
void Staging::drop() noexcept
{
    const int cause = errno;
    if (removal) {
        if (!removeEntry(folder, name.c_str()))
            sayLeftBehind(temporary.c_str());
        releaseRemoval(std::exchange(removal, nullptr));
    }
    if (folder >= 0)
        ::close(std::exchange(folder, -1));
    temporary.clear();
    errno = cause;
}

} // namespace detail

StagedFile::~StagedFile()
{
    discard();
}

StagedFile::StagedFile(StagedFile&& other) noexcept
{
    *this = std::move(other);
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept
{
    if (this != &other) {
        discard();
        Staging::operator=(std::move(other));
        descriptor = std::exchange(other.descriptor, -1);
        file = std::exchange(other.file, nullptr);
    }
    return *this;
}

bool StagedFile::open(const std::string& finalPath, Existing whenExisting, std::string* error)
{
    return openIn(-1, finalPath, whenExisting, error);
}

// A folderFd of -1 makes stage() open the folder named in the path.
bool StagedFile::openIn(int folderFd, const std::string& finalPath, Existing whenExisting, std::string* error)
{
    discard();
    // Captures nothing, so that it converts to the plain function pointer stage() takes; the
    // descriptor comes back through the context pointer.
    auto make = [](int folderFd, const char* n, void* into) {
        int& fd = *static_cast<int*>(into);
        // O_EXCL turns a name clash into EEXIST, which stage() answers with another name, and
        // never opens a file that was there before.
        fd = ::openat(folderFd, n, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        return fd >= 0;
    };
    return stage(finalPath, whenExisting, false, make, &descriptor, error, folderFd);
}

// Works on a duplicate, so that closing the stream leaves descriptor open for the sync in
// commit(). The stream stays owned here: commit() and discard() close it, the caller must not.
std::FILE* StagedFile::stream()
{
    if (!file && descriptor >= 0) {
        const int copy = ::dup(descriptor);
        file = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
        if (!file && copy >= 0)
            ::close(copy);
    }
    return file;
}

// Goes on after short writes and interruptions until all bytes are out; a size of 0 succeeds at
// once. A write that takes nothing is reported as a full disk. On failure the temporary stays
// until discard(), a failed commit or destruction.
bool StagedFile::write(const void* bytes, size_t size, std::string* error)
{
    const auto* at = static_cast<const unsigned char*>(bytes);
    for (size_t left = size; left > 0;) {
        const ssize_t n = descriptor < 0 ? -1 : ::write(descriptor, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = failure("cannot write " + (final.empty() ? std::string("this file") : final),
                             descriptor < 0 ? EBADF : n < 0 ? errno : ENOSPC);
            return false;
        }
        at += n;
        left -= size_t(n);
    }
    return true;
}

bool StagedFile::commit(std::string* error)
{
    if (descriptor < 0) {
        *error = failure("nothing staged for " + (final.empty() ? std::string("this file") : final), EBADF);
        return false;
    }
    bool written = true;
    // The stream is closed before the sync, or its buffered bytes would miss it. The flush is done
    // separately so that its errno, the first cause, survives the fclose().
    if (file) {
        const bool flushed = std::fflush(file) == 0;
        const int flushCause = errno;
        written = std::fclose(std::exchange(file, nullptr)) == 0 && flushed;
        if (!flushed)
            errno = flushCause;
    }
    if (!written || (durable && !syncFd(descriptor))) {
        *error = failure("cannot write " + final, errno);
        discard();
        return false;
    }
    ::close(std::exchange(descriptor, -1));
    return place(error);
}

void StagedFile::discard()
{
    if (file)
        std::fclose(std::exchange(file, nullptr));
    if (descriptor >= 0)
        ::close(std::exchange(descriptor, -1));
    drop();
}

StagedFolder::~StagedFolder()
{
    discard();
}

bool StagedFolder::open(const std::string& finalPath, Existing whenExisting, std::string* error)
{
    auto make = [](int folderFd, const char* n, void*) { return ::mkdirat(folderFd, n, 0777) == 0; };
    return stage(finalPath, whenExisting, true, make, nullptr, error);
}

bool StagedFolder::commit(std::string* error)
{
    // The registry entry is the sign that a folder is staged, as there is no descriptor of its own
    // to test.
    if (!removal) {
        *error = failure("nothing staged for " + (final.empty() ? std::string("this folder") : final), EBADF);
        return false;
    }
    const int staged = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // One call for all its files: a sequence may hold thousands of frames.
    const bool synced = staged >= 0 && ::syncfs(staged) == 0;
    // Saved because close() may overwrite it before the message is made.
    const int cause = errno;
    if (staged >= 0)
        ::close(staged);
    if (!synced) {
        *error = failure("cannot write " + final, cause);
        discard();
        return false;
    }
    return place(error);
}

void StagedFolder::discard()
{
    drop();
}

// A failure at any step skips the rest, and the destructor then removes the temporary, so the
// final path is not touched before commit().
bool writeWholeFile(const std::string& finalPath, const void* bytes, size_t size, Existing existing,
                    std::string* error)
{
    StagedFile file;
    return file.open(finalPath, existing, error) && file.write(bytes, size, error) && file.commit(error);
}

} // namespace output
