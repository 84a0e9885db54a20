// The tool run through the shell, its exit status and both outputs kept.
#include "tests/tools/ArchiveToolRun.h"

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

std::string readText(const fs::path& p)
{
    std::vector<uint8_t> b = readFileBytes(p);
    return std::string(b.begin(), b.end());
}

// Waits for the tool to finish. The outputs go to the files stdout and stderr in dir, overwritten
// by the next call and copied into the result. They stay in dir, so tests that compare its
// contents have to count them.
ToolRun tool(const TempDir& dir, const std::string& arguments, const fs::path& cwd, const std::string& prefix)
{
    fs::path out = dir.path / "stdout", err = dir.path / "stderr";
    std::string command = "cd '" + (cwd.empty() ? dir.path : cwd).string() + "' && " + prefix + " '" TROX_BINARY_DIR
                          "/tools/trox-tool' archive " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFileBytes(out), readText(err)};
}

size_t errorLines(const std::string& err)
{
    // 28 is the length of the warning prefix. A line counts once its newline is found, so trailing
    // text without one is left out.
    size_t lines = 0;
    for (size_t start = 0, end; (end = err.find('\n', start)) != std::string::npos; start = end + 1)
        lines += err.compare(start, 28, "trox-tool archive: warning: ") != 0;
    return lines;
}

bool haveUnar()
{
    return std::system("command -v unar >/dev/null 2>&1") == 0;
}

long toolPeakKiB(const TempDir& dir, const std::vector<std::string>& arguments, int* status)
{
    *status = -1;
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>("trox-tool"), const_cast<char*>("archive")};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (::chdir(dir.path.c_str()) == 0 && std::freopen("/dev/null", "w", stdout) &&
            std::freopen("/dev/null", "w", stderr))
            ::execv(TROX_BINARY_DIR "/tools/trox-tool", argv.data());
        ::_exit(127);
    }
    int raw = 0;
    // wait4 reports the usage of this one child, where getrusage with RUSAGE_CHILDREN would give
    // the largest of those waited for so far. Linux counts ru_maxrss in KiB. A tool killed by a
    // signal leaves status at -1.
    struct rusage usage {};
    if (child < 0 || ::wait4(child, &raw, 0, &usage) != child)
        return -1;
    if (WIFEXITED(raw))
        *status = WEXITSTATUS(raw);
    return usage.ru_maxrss;
}
