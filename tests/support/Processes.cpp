// fork and exec rather than posix_spawn, for the resource limit in between.
#include "tests/support/Processes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void limitFileSize(uint64_t bytes)
{
    if (bytes) {
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
}

} // namespace

pid_t forkCalling(const std::function<int()>& body, uint64_t fileSizeLimit)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        limitFileSize(fileSizeLimit);
        ::_exit(body());
    }
    return pid;
}

pid_t launch(std::vector<std::string> args, const Launch& how)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // SDL unloads the GL driver and the session bus library as a program ends, so
        // the leak checker cannot attribute what they leave; the programs' own code is
        // leak-checked by the unit tests.
        std::string asan = "detect_leaks=0";
        if (const char* given = std::getenv("ASAN_OPTIONS"))
            asan = std::string(given) + ":" + asan;
        ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
        if (how.out >= 0)
            ::dup2(how.out, 1);
        if (how.err >= 0)
            ::dup2(how.err, 2);
        limitFileSize(how.fileSizeLimit);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int waitStatus(pid_t pid)
{
    // A child that could not be started or waited for reads as one a shell could not
    // run (exit 127), never as a success.
    constexpr int notRun = 127 << 8;
    if (pid <= 0)
        return notRun;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return notRun;
    return status;
}

int exitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> hiddenEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> hidden;
    std::error_code ec;
    // A folder that cannot be read is not one with nothing hidden in it.
    if (!std::filesystem::is_directory(folder, ec))
        return {"(no folder " + folder.string() + ")"};
    for (auto i = std::filesystem::recursive_directory_iterator(folder, ec);
         i != std::filesystem::recursive_directory_iterator(); i.increment(ec))
        if (i->path().filename().string()[0] == '.')
            hidden.push_back(std::filesystem::relative(i->path(), folder).string());
    return hidden;
}
