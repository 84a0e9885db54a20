// Where screenshots go and how they are written: the pictures folder chosen, a new
// name for each, whole files only, nothing over a file that is there.
#include "app/Screenshot.h"
#include "image/PngFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// Checks the three steps of taking a screenshot: choosing a folder, composing a name and writing
// the PNG. The tests that touch the disk work in temporary directories of their own, and the two
// helpers plant and read back raw bytes, so a file that must be left alone can be compared
// exactly.
std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

TEST(Screenshot, ThePicturesFolderIsTheFirstOfThreeThatExists)
{
    // Folders are created from the last choice to the first, so each new one has to win over those
    // already there: the launch directory, then Pictures, then the configured one.
    TempDir home("trox-home");
    TempDir launched("trox-launched");
    const std::string xdg = home.file("shots"), pictures = home.file("Pictures");
    const std::string here = launched.path.string();
    const std::string homeDir = home.path.string();
    EXPECT_EQ(picturesFolder(xdg.c_str(), homeDir.c_str(), here), here) << "neither folder exists yet";
    std::filesystem::create_directory(pictures);
    EXPECT_EQ(picturesFolder(xdg.c_str(), homeDir.c_str(), here), pictures);
    EXPECT_EQ(picturesFolder(nullptr, homeDir.c_str(), here), pictures);
    EXPECT_EQ(picturesFolder("", homeDir.c_str(), here), pictures);
    std::filesystem::create_directory(xdg);
    EXPECT_EQ(picturesFolder(xdg.c_str(), homeDir.c_str(), here), xdg);
    // Made under the launch directory, so a match shows that a relative setting is resolved
    // against the third argument.
    std::filesystem::create_directory(launched.file("rel"));
    EXPECT_EQ(picturesFolder("rel", nullptr, here), launched.file("rel")) << "relative to where the show started";
    EXPECT_EQ(picturesFolder(nullptr, nullptr, here), here);
}

TEST(Screenshot, NamesCarryTheShowTime)
{
    // The counter is left out for 1 and appended from 2 on; a negative time keeps its minus sign,
    // hence the double dash.
    EXPECT_EQ(screenshotName(61850, 1), "trox-61850.png");
    EXPECT_EQ(screenshotName(61850, 2), "trox-61850-2.png");
    EXPECT_EQ(screenshotName(-4933, 1), "trox--4933.png");
}

// Without a GL context the read-back gives black pixels; the files are what is tested.
TEST(Screenshot, WrittenWholeUnderANewNameAndNeverOverAFile)
{
    TempDir dir("trox-shots");
    // Takes the first name for 500 ms, so the save has to move on to trox-500-2.png.
    ASSERT_TRUE(writeText(dir.file("trox-500.png"), "mine"));
    ASSERT_TRUE(saveScreenshot(dir.path.string(), 500, 4, 3));
    EXPECT_EQ(contents(dir.path / "trox-500.png"), "mine") << "the file there is kept";
    int width = 0, height = 0;
    std::string rgba, error;
    ASSERT_TRUE(readPng(dir.file("trox-500-2.png"), &width, &height, &rgba, &error)) << error;
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    struct stat info{};
    ASSERT_EQ(::stat(dir.file("trox-500-2.png").c_str(), &info), 0);
    // umask can only be read by setting it, so it is put back at once. With a mask of 022 the
    // expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "the mode of any new file, not a temporary's";
    ASSERT_TRUE(saveScreenshot(dir.path.string(), 500, 4, 3));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "trox-500-3.png"));

    EXPECT_FALSE(saveScreenshot(dir.file("no such folder"), 500, 4, 3));
    // Counts the planted file, -2 and -3; a folder created by the failed save would be a fourth
    // entry.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path))
        ++files;
    EXPECT_EQ(files, 3u) << "no temporary left beside them";
}

} // namespace
