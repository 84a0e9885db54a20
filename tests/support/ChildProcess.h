// Programs the tests start beside them: found on PATH, started with an environment of
// the test's, and waited for.
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

using EnvironmentList = std::vector<std::pair<std::string, std::string>>;

bool onPath(const char* program);

// argv[0] looked up on PATH; `environment` set over the test's own; standard output to
// `out` (or nowhere when -1), standard error nowhere. The child dies with the test.
pid_t startChild(const std::vector<std::string>& argv, const EnvironmentList& environment, int out = -1);

// The child's exit code, -1 when a signal ended it.
int waitChild(pid_t pid);

// Runs a program to its end; what it printed on standard output, and in `ok` whether
// it exited with 0.
std::string outputOf(const std::vector<std::string>& argv, const EnvironmentList& environment, bool* ok);
