// The installed data set's place, found from the program's own path.
#include "app/InstalledData.h"

#include "platform/HostFile.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

std::string installedDataDirectory()
{
    std::error_code error;
    // The link names the real file even when the program was started through a symlink.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty())
        return {};
    return (program.parent_path().parent_path() / "share" / "trox").string();
}

bool holdsDataSet(const std::string& dir)
{
    if (dir.empty())
        return false;
    const std::string soundtrack = resolveHostPath((dir + "/data\\5.mp3").c_str());
    struct stat st;
    return ::stat(soundtrack.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
