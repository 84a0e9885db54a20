// Running trox-tool archive as a user does, for the tool's tests.
#pragma once

#include "tests/support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ToolRun {
    int status;
    std::vector<uint8_t> out;
    std::string err;
    std::string outText() const { return {out.begin(), out.end()}; }
};

std::string readText(const std::filesystem::path& p);

// Runs trox-tool archive with the arguments (already quoted) in directory cwd
// (default: dir), its output kept in dir; `prefix` goes before the command in the
// shell (a ulimit, say).
ToolRun tool(const TempDir& dir, const std::string& arguments, const std::filesystem::path& cwd = {},
             const std::string& prefix = {});

// The peak resident memory, KiB, of trox-tool archive run with the arguments in
// dir, its output discarded, and in `status` its exit status (-1: it did not run
// to an exit). A peak, not an address-space limit, so that it holds under an
// emulator, which needs room of its own.
long toolPeakKiB(const TempDir& dir, const std::vector<std::string>& arguments, int* status);

// Lines of standard error other than the warning that -p gives.
size_t errorLines(const std::string& err);

bool haveUnar();
