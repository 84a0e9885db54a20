// Host file access: separator translation and case-blind lookup of each component.
#include "platform/HostFile.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    // lstat looks at the link itself, so a symbolic link whose target is gone still counts as
    // existing and keeps its spelling.
    return ::lstat(path.c_str(), &st) == 0;
}

// The directory entry whose name equals `name` ignoring case; the first in byte
// order when several do, so the choice does not depend on the directory's order.
std::string findCaseBlind(const std::string& dir, const std::string& name)
{
    // An empty dir is the start of a relative path, hence the current directory.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return name;
    std::vector<std::string> matches;
    while (dirent* e = ::readdir(d))
        if (::strcasecmp(e->d_name, name.c_str()) == 0)
            matches.emplace_back(e->d_name);
    ::closedir(d);
    if (matches.empty())
        return name;
    // With both "Data" and "data" present, "Data" wins, as capitals sort first in ASCII.
    return *std::min_element(matches.begin(), matches.end());
}

// Empty parts are dropped, so "a//b/" gives "a" and "b".
std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> parts;
    size_t begin = 0;
    while (begin <= path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        if (end > begin)
            parts.push_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

} // namespace

std::string resolveHostPath(const char* showPath)
{
    std::string path = showPath ? showPath : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || exists(path))
        return path;
    // Each step works on the part already resolved: for "DATA\peto.ob3" with "data" on disk,
    // result grows from "" to "data/" and then "data/peto.ob3/", and the last slash is dropped
    // below.
    std::string result = path[0] == '/' ? "/" : "";
    for (const std::string& part : components(path)) {
        std::string candidate = result + part;
        if (part != "." && part != ".." && !exists(candidate))
            candidate = result + findCaseBlind(result, part);
        result = candidate + "/";
    }
    if (!result.empty() && path.back() != '/')
        result.pop_back();
    return result;
}

// A mode starting with 'w' creates or empties the file; anything else, null included, reads. Since
// the path is resolved first, writing "OUT.TXT" where only "out.txt" exists overwrites that file.
std::FILE* openHostFile(const char* showPath, const char* mode)
{
    std::string path = resolveHostPath(showPath);
    bool writing = mode && mode[0] == 'w';
    int flags = writing ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDONLY;
    // O_NONBLOCK keeps the open from waiting on a pipe with no writer; it is cleared again once
    // the file proves regular.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0)
        return nullptr;
    struct stat st;
    // The check uses the open descriptor, so it describes the very file that will be read or
    // written.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = EISDIR;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    std::FILE* f = ::fdopen(fd, writing ? "wb" : "rb");
    if (!f)
        ::close(fd);
    return f;
}
