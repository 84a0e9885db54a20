// The mesh archive of the default data set: what the show's reader and an
// independent extractor get out of it, and that it is the same on every run.
#include "tools/assets/DataSet.h"

#include "data/ArchiveReader.h"
#include "data/Settings.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Builds the show's meshes in memory and writes them to an archive in a scratch folder before each
// test, so what comes out can be compared with the bytes that went in. Reading entries back,
// unpacking with unar and writing a second archive all work from that one mesh list.
class DataSetArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The archive is keyed with the default passphrase, which the extractor is given.
        ::unsetenv(archivePassphraseVariable);
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // filled list and a written archive.
        ASSERT_TRUE(buildShowMeshes(&meshes, &error)) << error;
        ASSERT_TRUE(writeMeshArchive(archive().string(), meshes, &error)) << error;
    }
    std::filesystem::path archive() const { return dir / "blow.job"; }

    const TempDir scratch{"trox-archive"};
    // Initialised from scratch, so it must stay declared after it.
    const std::filesystem::path dir = scratch.path;
    std::vector<MeshEntry> meshes;
};

TEST_F(DataSetArchiveTest, TheShowsReaderGetsEveryMeshBackOnlyWithThePassphrase)
{
    ASSERT_EQ(3u, meshes.size());
    size_t meshBytes = 0;
    for (const MeshEntry& mesh : meshes) {
        SCOPED_TRACE(mesh.name);
        meshBytes += mesh.bytes.size();
        uint8_t* data = nullptr;
        int size = 0;
        const SecretText passphrase = archivePassphrase();
        ASSERT_EQ(1, readArchiveEntry(&data, &size, mesh.name, archive().c_str(), passphrase.cStr()));
        EXPECT_EQ(mesh.bytes, std::vector<uint8_t>(data, data + size));
        // The reader hands over a buffer that the caller releases, with free rather than delete.
        std::free(data);
        EXPECT_EQ(0, readArchiveEntry(&data, &size, mesh.name, archive().c_str(), "not the passphrase"));
    }
    EXPECT_LT(std::filesystem::file_size(archive()), meshBytes) << "the archive should compress the meshes";
}

TEST_F(DataSetArchiveTest, AnIndependentExtractorUnpacksTheSameMeshes)
{
    if (std::system("command -v unar >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unar is not installed";
    const std::filesystem::path out = dir / "out";
    // With -no-directory unar adds no enclosing folder, so each mesh lands directly under out,
    // where the loop below looks for it.
    const std::string command = "unar -q -f -no-directory -o '" + out.string() + "' -p '" +
                                defaultArchivePassphrase + "' '" + archive().string() + "' >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.c_str()));
    for (const MeshEntry& mesh : meshes) {
        SCOPED_TRACE(mesh.name);
        EXPECT_EQ(mesh.bytes, readFileBytes(out / mesh.name));
    }
}

TEST_F(DataSetArchiveTest, TwoRunsWriteTheSameBytes)
{
    const std::filesystem::path again = dir / "again.job";
    std::string error;
    ASSERT_TRUE(writeMeshArchive(again.string(), meshes, &error)) << error;
    // Only the writing is repeated, so anything that varies from one write to the next, such as a
    // random salt, would make the files differ.
    EXPECT_EQ(readFileBytes(archive()), readFileBytes(again));
}

} // namespace
