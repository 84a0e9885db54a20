// Where screenshots go and how they are written: the pictures folder chosen, a new
// name for each, whole files only, nothing over a file that is there.
#include "app/NewFile.h"
#include "app/Screenshot.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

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
    std::filesystem::create_directory(launched.file("rel"));
    EXPECT_EQ(picturesFolder("rel", nullptr, here), launched.file("rel")) << "relative to where the show started";
    EXPECT_EQ(picturesFolder(nullptr, nullptr, here), here);
}

TEST(Screenshot, NamesCarryTheShowTime)
{
    EXPECT_EQ(screenshotName(61850, 1), "trox-61850.png");
    EXPECT_EQ(screenshotName(61850, 2), "trox-61850-2.png");
    EXPECT_EQ(screenshotName(-4933, 1), "trox--4933.png");
}

TEST(NewFileTest, WrittenWholeUnderItsNameAndNeverOverAFile)
{
    TempDir dir("trox-newfile");
    const std::string path = dir.file("trox-400.png");
    auto fill = [](const std::string& text) {
        return [text](const std::string& temporary, std::string*) { return writeText(temporary, text); };
    };
    std::string error;
    ASSERT_EQ(writeNewFile(path, fill("first"), &error), NewFile::written) << error;
    EXPECT_EQ(contents(path), "first");
    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "the mode of any new file, not the temporary's";

    EXPECT_EQ(writeNewFile(path, fill("second"), &error), NewFile::taken);
    EXPECT_EQ(contents(path), "first") << "the file there is kept";

    // A writer that fails leaves nothing: no final file and no temporary.
    const std::string failing = dir.file("trox-500.png");
    auto broken = [](const std::string& temporary, std::string* why) {
        writeText(temporary, "half");
        *why = "disk full";
        return false;
    };
    EXPECT_EQ(writeNewFile(failing, broken, &error), NewFile::failed);
    EXPECT_EQ(error, "disk full");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path))
        ++files;
    EXPECT_EQ(files, 1u) << "only the first file";

    EXPECT_EQ(writeNewFile(dir.file("no such folder/trox-1.png"), fill("x"), &error), NewFile::failed);
    EXPECT_NE(error.find("no such folder"), std::string::npos) << error;
}

} // namespace
