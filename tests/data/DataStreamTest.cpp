// The data stream: the plain file first, the data archive behind it, and reads
// that stay inside the data.
#include "data/DataStream.h"

#include "ArchiveKit.h"
#include "data/Settings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using kit::Bytes;

namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh working directory holding data/ and blow.job as the show expects.
class DataStreamTest : public ::testing::Test {
protected:
    // Clears the passphrase variable first, so a value set in the developer's own environment
    // cannot change the results. No blow.job is made here: each test writes one if it needs it.
    void SetUp() override
    {
        fs::create_directories(dir.path / "data");
        unsetenv(archivePassphraseVariable);
    }
    void TearDown() override { unsetenv(archivePassphraseVariable); }
    static void write(const fs::path& p, const Bytes& b)
    {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), long(b.size()));
    }
    // An archive whose entry is enciphered with `passphrase` and compressed.
    static void writeArchive(const std::string& name, const Bytes& content, const std::string& passphrase)
    {
        kit::StreamWriter w;
        w.lzTables(kit::flatLzLengths());
        for (uint8_t b : content)
            w.literal(b);
        // The content is compressed, then enciphered. The plain content is passed along as well,
        // to describe what the reader should end up with.
        kit::Entry e = kit::compressed(name, kit::encipher(w.finish(), passphrase), content, 0x0004);
        write("blow.job", kit::archive({kit::fileBlock(e)}));
    }

    WorkingDir dir{"trox-stream"};
};

// Four 16-bit values, low byte first: 03 00 is 3, FF FF is -1, 34 12 is 0x1234 and 00 80 is
// -32768. The comparison with signed values means that readU16 must give negative numbers, despite
// its name.
const Bytes mesh = {0x03, 0x00, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80};
const int16_t meshValues[] = {3, -1, 0x1234, int16_t(0x8000)};

void expectMeshValues(DataStream& s)
{
    for (int16_t v : meshValues)
        EXPECT_EQ(s.readU16(), v);
}

} // namespace

TEST_F(DataStreamTest, PlainFileComesFirst)
{
    write("data/peto.ob3", mesh);
    // The archive is unusable on purpose, so the values can come from the plain file alone. The
    // source is 1 for a plain file, 2 for the archive and 0 when neither could be opened.
    write("blow.job", kit::text("not an archive at all"));
    DataStream s(RefString("data\\peto.ob3"), "rb");
    EXPECT_EQ(s.hasError(), 0);
    EXPECT_EQ(s.source, 1);
    expectMeshValues(s);
    s.close();
}

TEST_F(DataStreamTest, MissingFileIsReadFromTheArchiveUnderItsFileName)
{
    // The entry has a bare name in capitals. The stream has to drop everything up to the last
    // backslash and find the rest without regard to case.
    writeArchive("PETO.OB3", mesh, defaultArchivePassphrase);
    for (const char* path : {"data\\peto.ob3", "peto.ob3", "other\\dir\\Peto.ob3"}) {
        DataStream s(RefString(path), "rb");
        EXPECT_EQ(s.hasError(), 0) << path;
        EXPECT_EQ(s.source, 2) << path;
        EXPECT_EQ(s.size, int(mesh.size())) << path;
        expectMeshValues(s);
        s.close();
    }
    // Only the backslash separates directories here.
    DataStream slash(RefString("data/peto.ob3"), "rb");
    EXPECT_EQ(slash.hasError(), 1);
    slash.close();
}

TEST_F(DataStreamTest, PassphraseComesFromTheEnvironmentWhenSet)
{
    writeArchive("peto.ob3", mesh, "otherkey");
    DataStream withDefault(RefString("data\\peto.ob3"), "rb");
    EXPECT_EQ(withDefault.hasError(), 1);
    withDefault.close();
    // The variable is set between two streams in one process, so it must be looked up again for
    // each stream and not kept from the first.
    setenv(archivePassphraseVariable, "otherkey", 1);
    DataStream withSetting(RefString("data\\peto.ob3"), "rb");
    EXPECT_EQ(withSetting.hasError(), 0);
    expectMeshValues(withSetting);
    withSetting.close();
}

TEST_F(DataStreamTest, BothMissingSetsTheErrorAndCloseIsHarmless)
{
    DataStream s(RefString("data\\peto.ob3"), "rb");
    EXPECT_EQ(s.hasError(), 1);
    EXPECT_EQ(s.source, 0);
    EXPECT_EQ(s.data, nullptr);
    // Reading after a failed open gives 0, and closing twice must do no harm.
    EXPECT_EQ(s.readU16(), 0);
    s.close();
    s.close();
}

TEST_F(DataStreamTest, ReadsStopAtTheEndOfTheData)
{
    writeArchive("odd.bin", {0x01, 0x02, 0x03}, defaultArchivePassphrase);
    write("data/odd.bin", {0x01, 0x02, 0x03});
    // The first path exists on disk, while the second is found only in the archive, so both
    // sources go through the same checks.
    for (const char* path : {"data\\odd.bin", "odd.bin"}) {
        DataStream s(RefString(path), "rb");
        ASSERT_EQ(s.hasError(), 0) << path;
        EXPECT_EQ(s.readU16(), 0x0201) << path;
        EXPECT_EQ(s.readU16(), 0x0003) << path; // the missing byte reads as 0
        EXPECT_EQ(s.readU16(), 0) << path;
        s.close();
    }
    DataStream m(RefString("odd.bin"), "rb");
    uint8_t out[8] = {};
    // Asks for 2 * 4 = 8 bytes where 3 are left. The result counts bytes, not elements, and the
    // position advances by the same 3.
    EXPECT_EQ(m.readMemory(out, 2, 4), 3);
    EXPECT_EQ(m.position, 3);
    EXPECT_EQ(m.readMemory(out, 1, 1), 0);
    // A negative size must copy nothing.
    EXPECT_EQ(m.readMemory(out, -1, 5), 0);
    m.close();
}
