// Starting helper programs for the tests.
#include "tests/support/ChildProcess.h"

#include "tests/support/XServer.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs helper programs through fork and exec and collects their exit codes. startChild returns at
// once with the pid, which waitChild later reaps; outputOf joins the two with a pipe between them.
bool onPath(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t startChild(const std::vector<std::string>& argv, const EnvironmentList& environment, int out)
{
    // Taken before the fork, because in the child getpid would give the child's own number.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        childDiesWithTest(parent);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        const int quiet = open("/dev/null", O_WRONLY);
        // The copy made by dup2 lacks the close-on-exec flag, so output stays open across exec
        // even when `out` is the pipe end from outputOf.
        dup2(out >= 0 ? out : quiet, 1);
        dup2(quiet, 2);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return child;
}

int waitChild(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string outputOf(const std::vector<std::string>& argv, const EnvironmentList& environment, bool* ok)
{
    *ok = false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    const pid_t child = startChild(argv, environment, fds[1]);
    // The read loop sees the end of the output only once no write end is open, including this one.
    close(fds[1]);
    std::string text;
    char chunk[65536];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, size_t(n));
    close(fds[0]);
    *ok = waitChild(child) == 0;
    return text;
}
