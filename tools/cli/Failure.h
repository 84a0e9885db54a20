// How trox-tool's commands report a failure of their work (exit 1), as opposed to a
// mistake on the command line (ArgParser's UsageError, exit 2).
#pragma once

#include <string>
#include <string_view>

namespace cli {

// One line on standard error, "COMMAND: message"; returns the exit status 1.
int fail(std::string_view command, const std::string& message);

// True when path may be written: it does not exist yet, or overwriting was asked for.
// Otherwise says so, naming forceOption (e.g. "-y"), and returns false.
bool mayWrite(std::string_view command, const std::string& path, bool overwrite, const char* forceOption);

} // namespace cli
