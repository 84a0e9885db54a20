// The reader on real archives made by other archivers.
#include "data/ArchiveReader.h"

#include "Sha256.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Reads named entries out of stored archives and compares their size and SHA-256 with known
// values, or checks that the read fails without leaving a result. The test is skipped when the
// folder is missing. Rows for the same text with and without a passphrase share one hash, so
// deciphering must give exactly the plain bytes.
const std::string fixtures = std::string(TROX_FIXTURES_DIR) + "/rar20/";

} // namespace

TEST(ArchiveFixtures, EveryDecodableEntryIsByteExactAndTheRestFailCleanly)
{
    if (!std::filesystem::exists(fixtures))
        GTEST_SKIP() << "no fixture archives at " << fixtures;
    struct Case {
        const char* archive;
        const char* entry;
        const char* passphrase;
        int size; // -1: must fail
        const char* sha256;
    } cases[] = {
        {"v20-single.rar", "clam.exe", nullptr, 544, "71e7b604d18aefd839e51a39c88df8383bb4c071dc31f87f00a2b5df580d4495"},
        {"v20-multimember.rar", "a.txt", nullptr, 33, "0bcb14e89b9b366584006042958b065d0b23fc7a4d513c357bb20a4f92bd9584"},
        {"v20-multimember.rar", "b.txt", nullptr, 35, "e4b184d45445c81943cc269e4edbaedb2de547a18d34729eace85a5e68a12f1d"},
        {"rar202-comment-nopsw.rar", "FILE1.TXT", nullptr, 7, "2b6a1cdea899170d27120fa3182666d45dd42058956f83f21f7cdcc49dce0987"},
        {"rar202-comment-nopsw.rar", "file2.txt", nullptr, 7, "2403fef6ed687518b757551e7935995a7d82bc14a913db85b7419460a16c4fad"},
        {"rar202-comment-psw.rar", "FILE1.TXT", "password", 7, "2b6a1cdea899170d27120fa3182666d45dd42058956f83f21f7cdcc49dce0987"},
        {"rar202-comment-psw.rar", "FILE2.TXT", "password", 7, "2403fef6ed687518b757551e7935995a7d82bc14a913db85b7419460a16c4fad"},
        {"rar202-comment-psw.rar", "FILE1.TXT", "passwort", -1, nullptr},
        {"rar202-comment-psw.rar", "FILE2.TXT", nullptr, -1, nullptr},
        {"rar2-unix-owner.rar", "file.txt", nullptr, 4, "b5bb9d8014a0f9b1d61e21e796d78dccdf1352f23cd32812f4850b878ae4944c"},
        {"rar15-comment.rar", "FILE2.TXT", nullptr, 8, "42c3ccb0c4f1b28eb2fbc62d9fb14aa04befd076183284bc82c3819478da5f94"},
        {"rar15-comment.rar", "FILE1.TXT", nullptr, -1, nullptr},
    };
    for (const Case& c : cases) {
        std::string label = std::string(c.archive) + " " + c.entry;
        uint8_t* data = nullptr;
        int size = 0;
        int ok = readArchiveEntry(&data, &size, c.entry, (fixtures + c.archive).c_str(), c.passphrase);
        // A failed read must return 0 and leave the pointer null and the size 0. The rows cover a
        // wrong passphrase, a missing one and an entry that must be refused; they carry no hash,
        // so the loop moves on here.
        if (c.size < 0) {
            EXPECT_EQ(ok, 0) << label;
            EXPECT_EQ(data, nullptr) << label;
            EXPECT_EQ(size, 0) << label;
            continue;
        }
        // Stops the whole test on failure, because the hash below reads through the returned
        // pointer.
        ASSERT_EQ(ok, 1) << label;
        EXPECT_EQ(size, c.size) << label;
        EXPECT_EQ(sha256Hex(std::vector<uint8_t>(data, data + size)), c.sha256) << label;
        // The caller owns the returned buffer and releases it with free, not delete.
        std::free(data);
    }
}
