// Directory file descriptors walk the path, so a symbolic link planted in the target
// cannot redirect a write, whatever happens between the checks.
#include "tools/archive/ExtractedFiles.h"

#include "tools/cli/PendingFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes extracted files and directories below a target directory. openDirectories walks the
// relative path one part at a time, making each directory and opening it relative to the one
// before, and returns a descriptor for the last. writeExtractedFile works through that descriptor:
// it writes a temporary file there, closes it and has putInPlace rename it, so a half-written file
// does not appear under the final name. Callers must pass a relative path already free of '..'
// parts, as the walk does not look for them.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// a/b/c gives three parts and a name without a slash gives one. The result is never empty, which
// writeExtractedFile relies on for parts.back().
std::vector<std::string> partsOf(const std::string& relative)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1)
        parts.push_back(relative.substr(start, slash - start));
    parts.push_back(relative.substr(start));
    return parts;
}

// Opens directory/parts[0]/.../parts[count-1], making what is missing; -1 with *why.
int openDirectories(const std::string& directory, const std::vector<std::string>& parts, size_t count, std::string* why)
{
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    // No O_NOFOLLOW here: the target the user names may itself be a symbolic link, and only the
    // parts below it may not. A failure to create it above shows up here too.
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *why = "cannot open the directory " + directory + ": " + std::strerror(errno);
        return -1;
    }
    std::string walked = directory;
    for (size_t i = 0; i < count; ++i) {
        walked += "/" + parts[i];
        // EEXIST does not say what is there; the openat below finds out whether it is a real
        // directory.
        if (::mkdirat(fd, parts[i].c_str(), 0777) != 0 && errno != EEXIST) {
            *why = "cannot make the directory " + walked + ": " + std::strerror(errno);
            ::close(fd);
            return -1;
        }
        int next = ::openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Kept now, because fstatat and close can change errno before the message is made.
        int error = errno;
        struct stat st {};
        // The errno of openat alone may not tell a link from a plain file, so the name is looked
        // up again, without following it, to give the right reason.
        bool link = next < 0 && ::fstatat(fd, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        ::close(fd);
        if (next < 0) {
            *why = link ? walked + " is a symbolic link, which could lead outside the target"
                 : error == ENOTDIR ? walked + " is not a directory"
                 : "cannot open the directory " + walked + ": " + std::strerror(error);
            return -1;
        }
        fd = next;
    }
    return fd;
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so each round goes on from done.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, and the caller reports errno.
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Renames without replacing unless asked; the check and the rename are one step.
bool putInPlace(int dir, const char* from, const char* to, bool overwrite)
{
    if (overwrite)
        return ::renameat(dir, from, dir, to) == 0;
    if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0)
        return true;
    // These two mean that the flag or the call is not supported. Other errors, EEXIST among them,
    // go back to the caller in errno.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st {};
    // A file system without the no-replace rename: a check just before is the best there is.
    if (::fstatat(dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // The same error as the no-replace rename gives, so the caller needs one test for both
        // ways.
        errno = EEXIST;
        return false;
    }
    return ::renameat(dir, from, dir, to) == 0;
}

} // namespace

bool writeExtractedFile(const std::string& directory, const std::string& relative,
                        const std::vector<uint8_t>& bytes, bool overwrite, std::string* why)
{
    const std::vector<std::string> parts = partsOf(relative);
    const std::string target = directory + "/" + relative;
    Fd dir(openDirectories(directory, parts, parts.size() - 1, why));
    if (dir.fd < 0)
        return false;
    const char* name = parts.back().c_str();
    struct stat st {};
    // Saves writing the whole file when the name is already taken; putInPlace still decides, as
    // the name may appear in the meantime.
    if (!overwrite && ::fstatat(dir.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        *why = target + " exists; give -f to overwrite it";
        return false;
    }
    const std::string temporary = ".trox-extract-" + std::to_string(::getpid());
    // The pending file is known by path, not by descriptor: out/a/b.txt has its temporary file in
    // out/a/.
    const std::string temporaryPath = target.substr(0, target.size() - parts.back().size()) + temporary;
    ::unlinkat(dir.fd, temporary.c_str(), 0); // left by a process of the same number that was killed
    // Set up before the file is made, so that an interrupt just after the creation finds it
    // registered.
    cli::PendingFile pending(temporaryPath);
    Fd out(::openat(dir.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.fd < 0) {
        *why = "cannot write " + target + ": " + std::strerror(errno);
        return false;
    }
    bool ok = writeAll(out.fd, bytes);
    int error = ok ? 0 : errno;
    // close can be the first to report a failed write, so it comes before the rename and its
    // result counts.
    if (::close(out.fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // Keeps the destructor from closing the same number again, which could by then belong to
    // another file.
    out.fd = -1;
    if (ok && !putInPlace(dir.fd, temporary.c_str(), name, overwrite)) {
        ok = false;
        error = errno;
    }
    if (ok)
        return true;
    ::unlinkat(dir.fd, temporary.c_str(), 0);
    if (error == EEXIST) {
        *why = target + " exists; give -f to overwrite it";
        return false;
    }
    *why = "cannot write " + target + ": " + std::strerror(error);
    return false;
}

bool makeExtractedDirectory(const std::string& directory, const std::string& relative, std::string* why)
{
    const std::vector<std::string> parts = partsOf(relative);
    // The last part is a directory here too, so all parts are walked; writeExtractedFile leaves it
    // out as the file name.
    Fd dir(openDirectories(directory, parts, parts.size(), why));
    return dir.fd >= 0;
}
