// trox-tool assets refuses bad arguments and unwritable places with a clear status.
#include "tools/Commands.h"

#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The arguments start after the command's name, so an empty list calls assetsCommand with a count
// of 0.
int run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return assetsCommand(int(argv.size()), argv.data());
}

TEST(AssetsCommand, FailsWithoutWritingOnBadArgumentsOrPlaces)
{
    const TempDir dir("trox-assets");
    const std::filesystem::path file = dir.path / "file";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // first run.
    std::ofstream(file) << "not a directory";
    // Status 2 means the arguments were wrong, 1 that the work itself failed.
    EXPECT_EQ(2, run({}));
    EXPECT_EQ(2, run({"a", "b"}));
    EXPECT_EQ(2, run({"--frobnicate"}));
    EXPECT_EQ(0, run({"--help"}));
    EXPECT_EQ(1, run({(file / "show").string()})) << "a directory under a plain file cannot be made";
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

} // namespace
