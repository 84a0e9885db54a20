/*
 * Checks that paths spelled with backslashes or in another letter case find the file or directory
 * as it is named on disk. A small tree is built before each test, and openHostFile and
 * resolveHostPath are given mainly relative paths, so the tests rely on the tree's root being the
 * current directory while the fixture lives. Files are compared by their content, which shows that
 * the right one was opened.
 */
#include "platform/HostFile.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

class HostFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root / "Data" / "Sub");
        write(root / "Data" / "Peto.OB3", "mesh");
        write(root / "Data" / "Sub" / "x.jpg", "pic");
        write(root / "blow.job", "archive");
        // A directory named like a picture: it must read as missing although its name matches.
        fs::create_directories(root / "data2" / "dir.jpg");
    }
    static void write(const fs::path& p, const char* text) { std::ofstream(p) << text; }
    static std::string readAll(const char* showPath)
    {
        std::FILE* f = openHostFile(showPath);
        if (!f)
            return "<missing>";
        std::string s;
        for (int c; (c = std::fgetc(f)) != EOF;)
            s += char(c);
        std::fclose(f);
        return s;
    }
    // Declared before root, which is initialised from dir.path.
    WorkingDir dir{"trox-hostfile"};
    const fs::path root = dir.path;
};

TEST_F(HostFileTest, OpensShowPathsWhateverTheirCase)
{
    struct Case {
        const char* path;
        const char* content;
    } cases[] = {
        {"data\\peto.ob3", "mesh"},       {"DATA\\PETO.ob3", "mesh"}, {"Data/Peto.OB3", "mesh"},
        {"data\\sub\\X.JPG", "pic"},      {"blow.job", "archive"},    {"BLOW.JOB", "archive"},
        {"data\\missing.ob3", "<missing>"}, {"nodir\\peto.ob3", "<missing>"},
        {"data2\\dir.jpg", "<missing>"},  {"data\\sub", "<missing>"}, {"", "<missing>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAll(c.path), c.content) << c.path;
}

TEST_F(HostFileTest, ResolvesToTheNameOnDisk)
{
    EXPECT_EQ(resolveHostPath("data\\peto.ob3"), "Data/Peto.OB3");
    EXPECT_EQ(resolveHostPath((root.string() + "/DATA/sub").c_str()), (root / "Data" / "Sub").string());
    // A last part that is not on disk keeps its spelling, while its directory still gets the
    // disk's.
    EXPECT_EQ(resolveHostPath("data\\new.txt"), "Data/new.txt");
}

TEST_F(HostFileTest, PathCharactersAreNeverInterpreted)
{
    write(root / "a*b", "star");
    EXPECT_EQ(readAll("a*b"), "star");
    EXPECT_EQ(readAll("a?b"), "<missing>");
    EXPECT_EQ(readAll("$(touch pwned)"), "<missing>");
    EXPECT_FALSE(fs::exists(root / "pwned"));
}
