// Renames within one folder, so a finished output replaces nothing until it is whole.
#include "tools/capture/PendingOutput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string systemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

// A successful commit clears temporary, so only a file that was not committed is deleted here.
PendingFile::~PendingFile()
{
    if (!temporary.empty())
        ::unlink(temporary.c_str());
}

bool PendingFile::open(const std::string& finalPath, std::string* error)
{
    const fs::path p(finalPath);
    const std::string extension = p.extension().string();
    // "/out/show.mp4" becomes "/out/.show-XXXXXX.mp4". Staying in the same folder keeps both names
    // on one file system, which rename needs.
    std::string pattern = (p.parent_path() / ("." + p.stem().string() + "-XXXXXX")).string() + extension;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemps writes the chosen name into its argument, hence the writable, null-terminated
    // buffer, and must be told how long the suffix after the X's is.
    const int fd = ::mkstemps(name.data(), int(extension.size()));
    if (fd < 0) {
        *error = systemError("cannot write beside " + finalPath);
        return false;
    }
    // mkstemps makes the file private; the finished one gets what any new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    // Set only once the file exists, so a failed open leaves the destructor nothing to delete. The
    // descriptor is closed by now; writers open the file by path().
    temporary = name.data();
    final = finalPath;
    return true;
}

// The rename replaces a file already at the final path. If it fails, temporary stays set and the
// destructor removes the file.
bool PendingFile::commit(std::string* error)
{
    if (::rename(temporary.c_str(), final.c_str()) != 0) {
        *error = systemError("cannot move the finished file to " + final);
        return false;
    }
    temporary.clear();
    return true;
}

// The staging folder has to go first, because it lies inside the final one, which is removed only
// when empty. The error_code overloads keep file system errors from throwing out of the
// destructor.
PendingFolder::~PendingFolder()
{
    std::error_code ignored;
    if (!staging.empty())
        fs::remove_all(staging, ignored);
    if (madeFinal)
        fs::remove(final, ignored); // only if empty
}

bool PendingFolder::open(const std::string& folder, std::string* error)
{
    std::error_code ec;
    madeFinal = fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        *error = "cannot make the folder " + folder;
        return false;
    }
    // Set before the staging folder is made, so that if mkdtemp fails the destructor can still
    // remove a folder newly made above.
    final = folder;
    std::string pattern = (fs::path(folder) / ".capture-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        *error = systemError("cannot write into " + folder);
        return false;
    }
    staging = name.data();
    return true;
}

bool PendingFolder::commit(std::string* error)
{
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(staging, ec)) {
        const fs::path target = fs::path(final) / e.path().filename();
        if (::rename(e.path().c_str(), target.c_str()) != 0) {
            *error = systemError("cannot move " + e.path().filename().string() + " into " + final);
            return false;
        }
    }
    // If the staging folder cannot be opened the loop runs zero times, which would pass for
    // success without this check.
    if (ec) {
        *error = "cannot read " + staging + ": " + ec.message();
        return false;
    }
    fs::remove(staging, ec);
    staging.clear();
    // The folder now belongs to the caller and stays, even if no file was moved into it.
    madeFinal = false;
    return true;
}
