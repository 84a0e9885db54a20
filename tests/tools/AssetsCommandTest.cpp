// trox-tool assets refuses bad arguments and unwritable places with a clear status, and
// each file it writes over an existing data set appears whole.
#include "tools/Commands.h"

#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/wait.h>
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

std::map<std::string, std::vector<uint8_t>> filesIn(const std::filesystem::path& dir)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file())
            files[e.path().filename().string()] = readFileBytes(e.path());
    return files;
}

bool isWholeJpeg(const std::vector<uint8_t>& bytes)
{
    return bytes.size() > 4 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[bytes.size() - 2] == 0xff &&
           bytes.back() == 0xd9;
}

// The data set written over an older one, cut short by an interrupt while the pictures
// are written, or by a file size limit (as `ulimit -f` sets) that the soundtrack
// exceeds: each file is the old one or a whole new one, and no temporary is left.
TEST(AssetsCommand, EachFileWrittenOverAnOldDataSetIsWholeOrTheOldOne)
{
    const TempDir dir("trox-assets");
    const std::filesystem::path data = dir.path / "data";
    std::filesystem::create_directories(data);
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (const char* name : {"5.mp3", "fire.jpg", "mouth.jpg", "aula2.jpg"})
        ASSERT_TRUE(writeFileBytes(data / name, old));
    auto writing = [&](uint64_t fileSizeLimit) { return forkCalling([&] { return run({dir.path.string()}); }, fileSizeLimit); };
    auto checkLeft = [&] {
        const auto files = filesIn(data);
        ASSERT_EQ(old, files.at("5.mp3"));
        for (const auto& [name, bytes] : files)
            EXPECT_TRUE(name == "5.mp3" || bytes == old || isWholeJpeg(bytes)) << name;
        EXPECT_EQ(std::vector<std::string>{}, hiddenEntries(dir.path));
    };

    const pid_t interrupted = writing(0);
    // The soundtrack is staged first and written last; a new picture means part-way.
    ASSERT_TRUE(eventually([&] {
        const auto files = filesIn(data);
        return !hiddenEntries(data).empty() &&
               std::any_of(files.begin(), files.end(), [](const auto& f) { return isWholeJpeg(f.second); });
    }));
    ::kill(interrupted, SIGINT);
    const int status = waitStatus(interrupted);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    checkLeft();

    EXPECT_EQ(1, exitCode(waitStatus(writing(1024 * 1024))));
    checkLeft();
}

} // namespace
