// Directory file descriptors walk the path, so a symbolic link planted in the target
// cannot redirect a write, whatever happens between the checks; the staged file is
// made inside the directory so walked, through its descriptor.
#include "tools/archive/ExtractedFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Creates files, directories and symbolic links below one root, working through directory
// descriptors instead of whole paths. openFile, makeDirectory and makeLink get the directory they
// need from openParents, which keeps the last one open and calls openFresh for a different one.
// One file at a time goes through openFile, write and then commitFile or discardFile, sharing the
// staged file and its first write error. Times and modes of directories are only collected on the
// way, so finish must be called after the last entry.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // A copy would close the same descriptor a second time, perhaps after its number had gone to
    // another file.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Splits at each '/', keeping empty parts: "a/b" gives "a" and "b", and "" gives one empty part.
// The result thus has at least one element, which the callers' pop_back(), back() and size() - 1
// rely on.
std::vector<std::string> partsOf(const std::string& relative)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1)
        parts.push_back(relative.substr(start, slash - start));
    parts.push_back(relative.substr(start));
    return parts;
}

std::string joined(const std::vector<std::string>& parts, size_t count)
{
    std::string s;
    for (size_t i = 0; i < count; ++i)
        s += (i ? "/" : "") + parts[i];
    return s;
}

// A new file's mode is most often the one asked for already (the umask's, or a
// default ACL's): asking the file is a read, where setting it changes the inode.
bool setFacts(int fd, const EntryFacts& facts, bool askFirst = false)
{
    // The times are set even when the mode failed, and the result is true only if both worked. If
    // the fstat fails, the mode is simply set.
    bool ok = true;
    struct stat st {};
    if (facts.mode >= 0 && !(askFirst && ::fstat(fd, &st) == 0 && int(st.st_mode & 07777) == facts.mode))
        ok = ::fchmod(fd, mode_t(facts.mode)) == 0;
    if (facts.mtime >= 0) {
        const timespec times[2] = {{facts.mtime, 0}, {facts.mtime, 0}};
        ok = ::futimens(fd, times) == 0 && ok;
    }
    return ok;
}

} // namespace

// Follows the target part by part from the link's own directory, on the text alone. For a link at
// a/b/l the walk starts at a, b: "../../x" ends at x and passes, while "../../../x" finds nothing
// left to go up from and is refused. A target that leaves and comes back is refused too.
bool linkStaysInside(const std::string& relative, const std::string& target, std::string* why)
{
    if (target.empty()) {
        *why = "the link has no target";
        return false;
    }
    if (target[0] == '/') {
        *why = "the link points to an absolute path";
        return false;
    }
    std::vector<std::string> at = partsOf(relative);
    at.pop_back();
    for (const std::string& part : partsOf(target)) {
        if (part == "..") {
            if (at.empty()) {
                *why = "the link points outside the directory";
                return false;
            }
            at.pop_back();
        } else if (!part.empty() && part != ".") {
            at.push_back(part);
        }
    }
    return true;
}

// Nothing is opened or made yet; openFresh makes the root when the first entry needs it.
ExtractTarget::ExtractTarget(std::string directory, bool overwrite) : root(std::move(directory)), overwrite(overwrite)
{
    // Thousands of files, each synced on its own, would take most of the time.
    staged.leaveSyncToSystem();
}

// A file not committed is dropped here. Directory times and modes still waiting are not applied,
// as only finish() does that.
ExtractTarget::~ExtractTarget()
{
    staged.discard();
    if (cachedFd >= 0)
        ::close(cachedFd);
}

std::string ExtractTarget::shown(const std::string& relative) const
{
    return root == "." ? relative : root + "/" + relative;
}

// Opens root/parts[0]/.../parts[count-1], making what is missing; -1 with *why.
int ExtractTarget::openFresh(const std::vector<std::string>& parts, size_t count, std::string* why) const
{
    std::error_code ec;
    // An error here is left to the open below, which fails and gives the reason. The root itself
    // may be a symbolic link; only the parts below it are opened with O_NOFOLLOW.
    std::filesystem::create_directories(root, ec);
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *why = "cannot open the directory " + root + ": " + std::strerror(errno);
        return -1;
    }
    std::string walked = root;
    for (size_t i = 0; i < count; ++i) {
        walked += "/" + parts[i];
        int next = ::openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Only a missing part is made. It is then opened with the same flags, so a link put there
        // in the meantime is still not followed.
        if (next < 0 && errno == ENOENT && ::mkdirat(fd, parts[i].c_str(), 0777) == 0)
            next = ::openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved now, because the fstatat and close that follow may change errno.
        int error = errno;
        struct stat st {};
        bool link = next < 0 && ::fstatat(fd, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        ::close(fd);
        if (next < 0) {
            *why = link ? walked + " is a symbolic link, which could lead outside the target"
                 : error == ENOTDIR ? walked + " is not a directory"
                 : "cannot make the directory " + walked + ": " + std::strerror(error);
            return -1;
        }
        fd = next;
    }
    return fd;
}

// The entries of a directory come one after another, so its descriptor is kept for the next.
int ExtractTarget::openParents(const std::vector<std::string>& parts, size_t count, std::string* why)
{
    // With count 0 the key is empty and means the root. An empty cachedParent also stands for no
    // directory at all, hence the test of cachedFd beside it.
    std::string key = joined(parts, count);
    if (cachedFd >= 0 && key == cachedParent)
        return cachedFd;
    int fd = openFresh(parts, count, why);
    if (fd < 0)
        return -1;
    // The old descriptor is closed only once the new one is open, so a failure leaves the cache
    // usable. The returned descriptor stays owned by the cache: callers must not close it, and it
    // lasts until another directory is asked for.
    if (cachedFd >= 0)
        ::close(cachedFd);
    cachedFd = fd;
    cachedParent = key;
    return fd;
}

bool ExtractTarget::openFile(const std::string& relative, std::string* why)
{
    const std::vector<std::string> parts = partsOf(relative);
    int dir = openParents(parts, parts.size() - 1, why);
    if (dir < 0)
        return false;
    // A file that exists shows at the commit, which never replaces it without -f. The
    // staged file is made in the walked directory itself, so no link is followed.
    std::string error;
    if (!staged.openIn(dir, shown(relative), overwrite ? output::Existing::replace : output::Existing::keep,
                       &error)) {
        *why = "cannot write " + shown(relative) + ": " + std::strerror(errno);
        return false;
    }
    stagedRelative = relative;
    writeError = 0;
    return true;
}

void ExtractTarget::write(const uint8_t* bytes, size_t count)
{
    std::string error;
    // After the first failure the remaining bytes are ignored, so the errno kept is that of the
    // first cause. EIO stands in when errno is 0, since 0 would read as success.
    if (writeError == 0 && count > 0 && !staged.write(bytes, count, &error))
        writeError = errno ? errno : EIO;
}

bool ExtractTarget::commitFile(const EntryFacts& facts, std::string* why)
{
    const std::string target = shown(stagedRelative);
    // Set before the commit, so the file appears with its mode and time in place, and after the
    // last write, which would have changed the time again.
    if (writeError == 0 && !setFacts(staged.fd(), facts, true))
        writeError = errno;
    std::string error;
    if (writeError != 0 || !staged.commit(&error)) {
        // Taken before discard(), which may change errno.
        int cause = writeError ? writeError : errno;
        staged.discard();
        *why = cause == EEXIST ? target + " exists; give -f to overwrite it"
                               : "cannot write " + target + ": " + std::strerror(cause);
        return false;
    }
    return true;
}

void ExtractTarget::discardFile()
{
    staged.discard();
}

bool ExtractTarget::makeDirectory(const std::string& relative, const EntryFacts& facts, std::string* why)
{
    const std::vector<std::string> parts = partsOf(relative);
    if (openParents(parts, parts.size(), why) < 0)
        return false;
    if (facts.mode >= 0 || facts.mtime >= 0)
        directories.push_back({relative, facts});
    return true;
}

bool ExtractTarget::makeLink(const std::string& relative, const std::string& target, const EntryFacts& facts,
                             std::string* why)
{
    if (!linkStaysInside(relative, target, why))
        return false;
    const std::vector<std::string> parts = partsOf(relative);
    int dir = openParents(parts, parts.size() - 1, why);
    if (dir < 0)
        return false;
    const char* name = parts.back().c_str();
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!overwrite || S_ISDIR(st.st_mode)) {
            *why = shown(relative) + " exists; give -f to overwrite it";
            return false;
        }
        ::unlinkat(dir, name, 0);
    }
    if (::symlinkat(target.c_str(), dir, name) != 0) {
        *why = "cannot make the link " + shown(relative) + ": " + std::strerror(errno);
        return false;
    }
    // The time goes to the link itself, not to what it points to. Failing to set it does not fail
    // the entry, and facts.mode is not used for links.
    if (facts.mtime >= 0) {
        const timespec times[2] = {{facts.mtime, 0}, {facts.mtime, 0}};
        ::utimensat(dir, name, times, AT_SYMLINK_NOFOLLOW);
    }
    return true;
}

bool ExtractTarget::finish(std::string* why)
{
    // Deepest first: setting a directory's time before its children are done would be undone.
    std::stable_sort(directories.begin(), directories.end(), [](const Later& a, const Later& b) {
        // "a/b/c" with two slashes comes before "a/b" with one. The order also matters for modes:
        // a parent without search permission would block the way to its children. The stable sort
        // lets the later of two entries for one directory win.
        return std::count(a.relative.begin(), a.relative.end(), '/') > std::count(b.relative.begin(), b.relative.end(), '/');
    });
    if (cachedFd >= 0)
        ::close(std::exchange(cachedFd, -1));
    bool ok = true;
    for (const Later& d : directories) {
        const std::vector<std::string> parts = partsOf(d.relative);
        // Opened fresh because Fd closes it at the end of each round, which would leave a cached
        // descriptor dangling.
        Fd fd(openFresh(parts, parts.size(), why));
        if (fd.fd < 0 || !setFacts(fd.fd, d.facts)) {
            if (fd.fd >= 0)
                *why = "cannot set the time or mode of " + shown(d.relative) + ": " + std::strerror(errno);
            // The others are still done after a failure, and *why then holds the last reason.
            ok = false;
        }
    }
    directories.clear();
    return ok;
}
