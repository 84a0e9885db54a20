// Failure lines and the shared refusal to overwrite.
#include "tools/cli/Failure.h"

#include <cstdio>
#include <sys/stat.h>

namespace cli {

int fail(std::string_view command, const std::string& message)
{
    std::fprintf(stderr, "%.*s: %s\n", int(command.size()), command.data(), message.c_str());
    return 1;
}

bool mayWrite(std::string_view command, const std::string& path, bool overwrite, const char* forceOption)
{
    struct stat st {};
    // lstat: a dangling symbolic link is there too, and writing through it is not asked for.
    if (overwrite || lstat(path.c_str(), &st) != 0)
        return true;
    fail(command, path + " already exists; give " + forceOption + " to overwrite it");
    return false;
}

} // namespace cli
