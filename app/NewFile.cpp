// A temporary in the same folder, then link(2), which refuses an existing name:
// no moment shows a part-written file under the final name.
#include "app/NewFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool syncFile(const std::string& path, std::string* error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (!synced)
        *error = path + ": " + std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
    return synced;
}

} // namespace

NewFile writeNewFile(const std::string& path,
                     const std::function<bool(const std::string& temporary, std::string* error)>& write,
                     std::string* error)
{
    if (::access(path.c_str(), F_OK) == 0)
        return NewFile::taken;
    std::string temporary = folderOf(path) + "/." + nameOf(path) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        *error = folderOf(path) + ": " + std::strerror(errno);
        return NewFile::failed;
    }
    // mkstemp makes the file private; a picture gets the mode any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    NewFile result = NewFile::failed;
    if (write(temporary, error) && syncFile(temporary, error)) {
        if (::link(temporary.c_str(), path.c_str()) == 0)
            result = NewFile::written;
        else if (errno == EEXIST)
            result = NewFile::taken;
        else
            *error = path + ": " + std::strerror(errno);
    }
    ::unlink(temporary.c_str());
    // The name's entry in the folder survives a crash only once the folder is synced.
    if (result == NewFile::written) {
        const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return result;
}
