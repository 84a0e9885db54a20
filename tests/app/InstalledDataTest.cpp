// Which folders count as a playable data set when the show looks for one.
#include "app/InstalledData.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// One row of the table: the folder's content, the answer holdsDataSet must give for it, and a
// phrase printed when the two disagree.
struct DataSetCase {
    const char* what;
    std::vector<const char*> files;   // made with a byte in them, relative to the folder
    std::vector<const char*> folders; // made empty
    bool holds;
};

TEST(InstalledData, HoldsADataSetOnlyWithItsSoundtrackAsAFile)
{
    const DataSetCase cases[] = {
        {"the soundtrack where the show reads it", {"data/5.mp3"}, {}, true},
        {"names in another case, as copied from elsewhere", {"DATA/5.MP3"}, {}, true},
        {"an empty folder", {}, {}, false},
        {"an archive and pictures but no soundtrack", {"blow.job", "data/fire.jpg"}, {}, false},
        {"the soundtrack's name taken by a folder", {}, {"data/5.mp3"}, false},
        {"the soundtrack outside data/", {"5.mp3"}, {}, false},
    };
    for (const DataSetCase& c : cases) {
        // Made inside the loop, so nothing written for one row can count for the next.
        TempDir dir("trox-dataset");
        for (const char* f : c.files)
            ASSERT_TRUE(writeFileBytes(dir.path / f, {1})) << f;
        // For "data/5.mp3" this makes data and then a folder called 5.mp3 in it, so the name is
        // there but is not a file.
        for (const char* f : c.folders)
            std::filesystem::create_directories(dir.path / f);
        EXPECT_EQ(holdsDataSet(dir.path.string()), c.holds) << c.what;
    }
}

TEST(InstalledData, NoFolderHoldsNoDataSet)
{
    TempDir dir("trox-dataset");
    // The parent folder has just been made, so this path is sure not to exist.
    EXPECT_FALSE(holdsDataSet((dir.path / "missing").string()));
    EXPECT_FALSE(holdsDataSet(""));
}

} // namespace
