// Archives from the writer, read back byte-exact by the show's reader and by an
// independent extractor (unar), for every kind of entry the writer makes.
#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/Crc32.h"
#include "data/StoredName.h"
#include "WriterCorpus.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The shell's own lookup decides, by exit status alone. Tests use this to leave out the outside
// check on machines without the tool.
bool haveUnar()
{
    return std::system("command -v unar >/dev/null 2>&1") == 0;
}

// Reads one entry back and compares it with the input. A failed ASSERT leaves only this helper, so
// the calling test goes on with its next entry.
void expectReaderGives(const std::string& archive, const ArchiveInput& e, const std::string& passphrase)
{
    uint8_t* data = nullptr;
    int size = -1;
    ASSERT_EQ(readArchiveEntry(&data, &size, e.name.c_str(), archive.c_str(), passphrase.c_str()), 1) << e.name;
    Bytes got(data, data + size);
    // The reader hands over a malloc'ed buffer, which is released here once its bytes are copied.
    std::free(data);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing hundreds of thousands of bytes;
    // the two sizes are reported instead.
    EXPECT_TRUE(got == e.data) << e.name << ": " << got.size() << " bytes, expected " << e.data.size();
}

// Unpacks the whole archive once, then compares each file on disk. Paths and passphrase are put
// between single quotes for the shell, so they must not contain one themselves.
void expectUnarGives(const std::string& archive, const std::vector<ArchiveInput>& entries,
                     const std::string& passphrase, const fs::path& into)
{
    // Without an enclosing directory of unar's making, each file lands at its entry name directly
    // below the target folder.
    std::string command = "unar -q -no-directory -o '" + into.string() + "'";
    if (!passphrase.empty())
        command += " -p '" + passphrase + "'";
    command += " '" + archive + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const ArchiveInput& e : entries) {
        fs::path p = into / e.name;
        ASSERT_TRUE(fs::exists(p)) << e.name;
        EXPECT_TRUE(readFileBytes(p) == e.data) << e.name;
    }
}

struct Case {
    const char* label;
    ArchiveOptions options;
    // A function rather than the data itself, so that megabytes of input are built only when the
    // case runs and not while the static table is set up.
    std::function<std::vector<ArchiveInput>()> entries;
};

// Besides ordinary data this holds the smallest inputs, of 0, 1 and 2 bytes, and a name with two
// directory levels. In a solid run the order matters, since each entry follows on the history of
// those before it.
std::vector<ArchiveInput> mixed()
{
    return {{"notes.txt", corpus::text(200000, 3)},
            {"empty.bin", {}},
            {"one.bin", {42}},
            {"two.bin", {7, 7}},
            {"records.bin", corpus::records(400000, 5)},
            {"noise.bin", corpus::noise(50000, 9)},
            {"dir/sub/mesh.ob3", corpus::mesh(40)},
            {"tune.pcm", corpus::audio16(200000, 2, 4)}};
}

std::vector<ArchiveInput> many()
{
    std::vector<ArchiveInput> out;
    // Sizes run from 50 to at most 3049 bytes, as the remainder is taken before 50 is added: entry
    // 82 has 50 + 3034 % 3000 = 84 bytes.
    for (int i = 0; i < 300; ++i)
        out.push_back({"part" + std::to_string(i) + ".txt", corpus::text(50 + i * 37 % 3000, i + 1)});
    return out;
}

// Sets what the table of cases varies and leaves level and threads at their defaults. For
// multimedia, -1 lets the writer choose, 0 keeps to LZ, and a positive number forces the coding
// with that many channels.
ArchiveOptions options(bool solid, bool store, int multimedia, const char* passphrase)
{
    ArchiveOptions o;
    o.solid = solid;
    o.store = store;
    o.multimedia = multimedia;
    o.passphrase = passphrase;
    return o;
}

const Case cases[] = {
    {"stored", options(false, true, -1, ""), mixed},
    {"compressed", options(false, false, 0, ""), mixed},
    {"multimediaAuto", options(false, false, -1, ""), mixed},
    {"multimediaForcedOn", options(false, false, 3, ""), mixed},
    {"multimediaOneChannel", options(false, false, 1, ""),
     [] { return std::vector<ArchiveInput>{{"mono.pcm", corpus::audio16(150000, 1, 2)}}; }},
    {"solid", options(true, false, -1, ""), mixed},
    {"solidStored", options(true, true, -1, ""), mixed},
    {"encryptedStored", options(false, true, -1, "lemonkit"), mixed},
    {"encryptedCompressed", options(false, false, -1, "a longer passphrase, odd"), mixed},
    {"encryptedSolid", options(true, false, -1, "lemonkit"), mixed},
    {"largerThanWindow", options(false, false, -1, ""),
     [] {
         // Both sizes exceed 1048576 bytes, the farthest distance the format's 48 slots can
         // express, so early data falls out of reach within a single entry.
         return std::vector<ArchiveInput>{{"big.bin", corpus::records(2600000, 11)},
                                          {"bigtext.txt", corpus::text(1500000, 12)}};
     }},
    {"solidAcrossWindow", options(true, false, -1, ""),
     [] {
         // The first two entries together already pass 1048576 bytes, so history carried from
         // entry to entry has to wrap in the middle of the run. The audio entry in between also
         // makes the coding change inside the solid stream.
         return std::vector<ArchiveInput>{{"a.bin", corpus::records(900000, 13)},
                                          {"b.bin", corpus::records(900000, 13)},
                                          {"c.pcm", corpus::audio16(400000, 4, 1)},
                                          {"d.bin", corpus::records(700000, 13)},
                                          {"e.bin", corpus::records(1500000, 13)},
                                          {"f.bin", corpus::records(800000, 13)}};
     }},
    {"modesSwitchInsideAnEntry", options(false, false, -1, ""),
     [] {
         Bytes mixed = corpus::text(300000, 6);
         // Text, two-channel samples, records and three-channel samples follow one another in one
         // entry, so neither one coding nor one channel count suits the whole of it.
         for (const Bytes& part : {corpus::audio16(400000, 2, 6), corpus::records(300000, 6), corpus::audio16(300000, 3, 7)})
             mixed.insert(mixed.end(), part.begin(), part.end());
         return std::vector<ArchiveInput>{{"mixed.bin", mixed}};
     }},
    {"manyEntriesSolid", options(true, false, -1, ""), many},
    {"manyEntries", options(false, false, -1, ""), many},
    // A copy whose last coding block is a few matches with tables of their own,
    // padded by the cipher: what follows its last symbol must not read as a switch.
    {"encryptedSolidCopy", options(true, false, -1, "lemonkit"),
     [] {
         Bytes noise = corpus::noise(262491, 4);
         // Both large entries are the same bytes, so in the solid stream the second can be coded
         // as matches reaching 262491 bytes back, although noise offers nothing to compress by
         // itself.
         return std::vector<ArchiveInput>{{"a.gz", noise}, {"b.gz", noise}, {"c.txt", corpus::text(1301, 2)}};
     }},
};

// GoogleTest finds this by argument lookup and prints the label for a parameter, where it would
// otherwise dump the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.label;
}

class WriterRoundTrip : public ::testing::TestWithParam<Case> {};

// Writes the entries of one case, reads each back by name, then has the whole archive unpacked by
// the other program. The folder belongs to this one run, so cases don't see each other's files.
TEST_P(WriterRoundTrip, ReadBackByTheReaderAndByUnar)
{
    const Case& c = GetParam();
    TempDir dir("trox-writer");
    std::string archive = (dir.path / "test.job").string();
    std::vector<ArchiveInput> entries = c.entries();
    std::string error;
    ASSERT_TRUE(writeArchive(archive, entries, c.options, &error)) << error;
    // Entries are asked for one at a time, so in a solid archive a later one comes out right only
    // if the reader also works through the entries it depends on.
    for (const ArchiveInput& e : entries)
        expectReaderGives(archive, e, c.options.passphrase);
    // The skip comes after the reader's checks, so those have run in any case, and a failure among
    // them still counts as a failure.
    if (!haveUnar())
        GTEST_SKIP() << "unar is not installed: the independent extractor check is skipped";
    expectUnarGives(archive, entries, c.options.passphrase, dir.path / "out");
}

// The labels become parts of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Kinds, WriterRoundTrip, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.label); });

uintmax_t archiveSize(const std::vector<ArchiveInput>& entries, const ArchiveOptions& o, const fs::path& at)
{
    std::string error;
    // ASSERT cannot be used in a function that returns a value. After a failed write the size is
    // still asked for, and file_size throws if there is no file.
    EXPECT_TRUE(writeArchive(at.string(), entries, o, &error)) << error;
    return fs::file_size(at);
}

ArchiveOptions leveled(int level, int threads)
{
    ArchiveOptions o;
    o.level = level;
    o.threads = threads;
    return o;
}

// Every level reads back everywhere, each is larger than the one above it,
// and entries packed on several threads give the very bytes of one thread.
TEST(ArchiveWriter, EveryLevelReadsBackAndThreadsChangeNoByte)
{
    TempDir dir("trox-writer");
    std::vector<ArchiveInput> entries = mixed();
    Bytes repeats = corpus::text(20000, 7); // long matches, whose insides the fast levels leave out
    for (int i = 0; i < 4; ++i)
        repeats.insert(repeats.end(), repeats.begin(), repeats.begin() + 20000);
    entries.push_back({"repeats.txt", repeats});
    // Holds the size from the level tried just before. The loop goes down from 5, so each archive
    // must be strictly larger than the last, and the first only has to be larger than 0.
    uintmax_t best = 0;
    for (int level : {5, 4, 3, 2, 1}) {
        SCOPED_TRACE("level " + std::to_string(level));
        std::string one = (dir.path / ("one" + std::to_string(level))).string();
        // Inside the loop this path hides the function of the same name.
        std::string many = (dir.path / ("many" + std::to_string(level))).string();
        std::string error;
        ASSERT_TRUE(writeArchive(one, entries, leveled(level, 1), &error)) << error;
        ASSERT_TRUE(writeArchive(many, entries, leveled(level, 4), &error)) << error;
        // The threads may only change the speed: the whole files are compared, headers included.
        // That is why reading back just the single-threaded archive below is enough for both.
        EXPECT_TRUE(readFileBytes(one) == readFileBytes(many));
        for (const ArchiveInput& e : entries)
            expectReaderGives(one, e, "");
        if (haveUnar())
            expectUnarGives(one, entries, "", dir.path / ("out" + std::to_string(level)));
        uintmax_t size = fs::file_size(one);
        // Each level below another packs less tightly: they are not one in all but name.
        EXPECT_GT(size, best) << "level " << level << " gives no more than the level above it";
        best = size;
    }
}

TEST(ArchiveWriter, CompressesAndPicksMultimediaForSamples)
{
    TempDir dir("trox-writer");
    std::vector<ArchiveInput> audio{{"tune.pcm", corpus::audio16(400000, 2, 1)}};
    uintmax_t lzOnly = archiveSize(audio, options(false, false, 0, ""), dir.path / "lz");
    uintmax_t automatic = archiveSize(audio, options(false, false, -1, ""), dir.path / "auto");
    // Integer arithmetic for "below 90 percent": if LZ alone gives 300000 bytes, the automatic
    // choice must stay under 270000.
    EXPECT_LT(automatic * 10, lzOnly * 9) << "automatic mode should choose multimedia coding for 16-bit samples";

    std::vector<ArchiveInput> text{{"t.txt", corpus::text(300000, 2)}};
    // Text must shrink to less than a third, here under 100000 bytes.
    EXPECT_LT(archiveSize(text, options(false, false, -1, ""), dir.path / "t") * 3, 300000u);
}

// A pure tone repeats exactly every few thousand bytes, which LZ finds and the
// predictor does not: automatic mode must not take the predictor for it.
TEST(ArchiveWriter, AutomaticMultimediaIsNeverMuchLargerThanLz)
{
    TempDir dir("trox-writer");
    Bytes tone;
    for (int i = 0; i < 2 * 44100; ++i) {
        // 440 Hz at 44100 samples a second makes 22 whole cycles in 2205 sample pairs. With two
        // channels of 16 bits the pattern therefore returns every 8820 bytes, near enough for LZ
        // matches.
        int v = int(std::lround(12000 * std::sin(2 * M_PI * 440 * i / 44100.0)));
        for (int channel = 0; channel < 2; ++channel)
            corpus::put16(tone, v);
    }
    const std::pair<const char*, Bytes> inputs[] = {
        {"tone", tone}, {"samples", corpus::audio16(400000, 2, 3)}, {"mesh", corpus::mesh(120)}, {"text", corpus::text(200000, 4)}};
    for (const auto& [label, bytes] : inputs) {
        SCOPED_TRACE(label);
        std::vector<ArchiveInput> entry{{"e.bin", bytes}};
        uintmax_t lz = archiveSize(entry, options(false, false, 0, ""), dir.path / "lz");
        uintmax_t automatic = archiveSize(entry, options(false, false, -1, ""), dir.path / "auto");
        // Leaves room for one percent: against 20000 bytes with LZ only, the automatic choice may
        // take up to 20200.
        EXPECT_LE(automatic * 100, lz * 101) << automatic << " bytes against " << lz << " with LZ only";
    }
}

TEST(ArchiveWriter, SolidEntriesShareTheirHistory)
{
    TempDir dir("trox-writer");
    Bytes block = corpus::records(200000, 21);
    std::vector<ArchiveInput> twins{{"a.bin", block}, {"b.bin", block}};
    uintmax_t separate = archiveSize(twins, options(false, false, -1, ""), dir.path / "s");
    uintmax_t solid = archiveSize(twins, options(true, false, -1, ""), dir.path / "solid");
    // The solid archive must stay below 60 percent of the separate one. The second twin should
    // cost almost nothing once the first is in the history, which would bring it near half.
    EXPECT_LT(solid * 10, separate * 6);
}

// Little-endian reads at a fixed offset, without a bounds check: callers make sure that the bytes
// are there.
uint16_t u16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t u32(const Bytes& b, size_t at) { return u16(b, at) | uint32_t(u16(b, at + 2)) << 16; }

// Walks the raw bytes of a solid, enciphered archive from block to block, without the reader, so
// that an error shared by writer and reader would still show.
TEST(ArchiveWriter, HeadersCarryCrcNamesTimesAndAttributes)
{
    TempDir dir("trox-writer");
    std::vector<ArchiveInput> entries{{"dir/a.txt", corpus::text(1000), 0x5A8C6B21, 0x21},
                                      {"b.bin", corpus::noise(100), 0x4B211234, 0x20}};
    std::string archive = (dir.path / "h.job").string();
    std::string error;
    ASSERT_TRUE(writeArchive(archive, entries, options(true, false, -1, "pw"), &error)) << error;
    Bytes b = readFileBytes(archive);
    ASSERT_GT(b.size(), 20u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 7), (Bytes{0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00}));
    // The main header is 13 bytes long and begins after the 7-byte marker. Its CRC covers the 11
    // bytes after the CRC field, and only the low 16 bits are stored.
    EXPECT_EQ(u16(b, 7), crc32(b.data() + 9, 11) & 0xFFFF) << "main header CRC";
    EXPECT_EQ(b[9], 0x73);
    EXPECT_EQ(u16(b, 10) & 0x0008, 0x0008) << "solid flag";
    // The main header's own size field leads to the first file block: for a header of 13 bytes
    // that is offset 20.
    size_t at = 7 + u16(b, 12);
    for (size_t i = 0; i < entries.size(); ++i) {
        const ArchiveInput& e = entries[i];
        // The fixed part of a file header is 32 bytes, so from here on all its fields can be read.
        ASSERT_LE(at + 32, b.size());
        uint16_t headerSize = u16(b, at + 5);
        uint16_t flags = u16(b, at + 3);
        EXPECT_EQ(b[at + 2], 0x74);
        EXPECT_EQ(u16(b, at), crc32(b.data() + at + 2, headerSize - 2) & 0xFFFF) << e.name;
        EXPECT_EQ(flags & 0x0004, 0x0004) << "encrypted";
        // The first entry has no history to continue, so it must not carry this flag; every later
        // one in a solid archive must.
        EXPECT_EQ(flags & 0x0010, i > 0 ? 0x0010 : 0) << "continues the previous entry";
        EXPECT_EQ(u32(b, at + 11), e.data.size());
        // Size and CRC belong to the original data, not to the compressed and enciphered bytes
        // that follow the header.
        EXPECT_EQ(u32(b, at + 16), crc32(e.data.data(), e.data.size()));
        EXPECT_EQ(u32(b, at + 20), e.dosTime);
        EXPECT_EQ(b[at + 24], 20);
        EXPECT_EQ(u32(b, at + 28), e.attributes);
        EXPECT_EQ(u32(b, at + 7) % 16, 0u) << "enciphered data is whole blocks";
        std::string name(b.begin() + at + 32, b.begin() + at + 32 + u16(b, at + 26));
        std::string expected = e.name;
        // Names are given with forward slashes but stored with backslashes.
        std::replace(expected.begin(), expected.end(), '/', '\\');
        EXPECT_EQ(name, expected);
        // A block is its header followed by its packed data, so both sizes are needed to reach the
        // next one.
        at += headerSize + u32(b, at + 7);
    }
    // The walk must end exactly at the end of the file: nothing follows the last entry's data.
    EXPECT_EQ(at, b.size());
}

// Tries compressible text and short noise, each both compressed and stored, since a wrong key has
// to be noticed whichever way the data was packed.
TEST(ArchiveWriter, WrongPassphraseFailsEverywhere)
{
    TempDir dir("trox-writer");
    std::vector<ArchiveInput> entries{{"secret.txt", corpus::text(5000)}, {"raw.bin", corpus::noise(40)}};
    for (bool store : {false, true}) {
        std::string archive = (dir.path / (store ? "s.job" : "c.job")).string();
        std::string error;
        ASSERT_TRUE(writeArchive(archive, entries, options(false, store, -1, "right"), &error)) << error;
        for (const ArchiveInput& e : entries) {
            // Starts from values that are neither null nor zero, so the checks below pass only if
            // the failing call resets both outputs itself.
            uint8_t* data = reinterpret_cast<uint8_t*>(1);
            int size = -1;
            EXPECT_EQ(readArchiveEntry(&data, &size, e.name.c_str(), archive.c_str(), "wrong"), 0) << e.name;
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 0);
        }
        if (haveUnar()) {
            std::string command = "unar -q -o '" + (dir.path / "x").string() + "' -p wrong '" + archive + "' >/dev/null 2>&1";
            // The messages are thrown away, so the exit status is all that tells whether the
            // extraction failed.
            EXPECT_NE(std::system(command.c_str()), 0) << "unar accepted a wrong passphrase";
        }
    }
}

TEST(ArchiveWriter, RefusesWhatTheFormatCannotHold)
{
    TempDir dir("trox-writer");
    struct Bad {
        std::vector<ArchiveInput> entries;
        ArchiveOptions options;
        std::string path;
    };
    // In order: an empty name, a name of 300 characters, too many channels, a passphrase of 300
    // characters, a folder that doesn't exist, and the levels just below and just above the range
    // 1 to 5.
    const Bad bad[] = {
        {{{"", {1}}}, {}, (dir.path / "a").string()},
        {{{std::string(300, 'n'), {1}}}, {}, (dir.path / "b").string()},
        {{{"x", {1}}}, options(false, false, 5, ""), (dir.path / "c").string()},
        {{{"x", {1}}}, options(false, false, -1, std::string(300, 'p').c_str()), (dir.path / "d").string()},
        {{{"x", {1}}}, {}, (dir.path / "missing" / "e").string()},
        {{{"x", {1}}}, leveled(0, 1), (dir.path / "f").string()},
        {{{"x", {1}}}, leveled(6, 1), (dir.path / "g").string()},
    };
    for (const Bad& b : bad) {
        std::string error;
        EXPECT_FALSE(writeArchive(b.path, b.entries, b.options, &error)) << b.path;
        // A refusal has to come with a reason that fits on one line, and must leave no file behind
        // at the target path.
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_FALSE(fs::exists(b.path));
    }
}

// The file block of the first entry: flags, host, attributes and the name field.
struct FirstBlock {
    uint16_t flags;
    uint8_t host;
    uint32_t attributes;
    Bytes name;
};

// Finds the block by way of the main header's size, as the header test does. The name is returned
// as bytes because a two-part name has a zero byte in the middle.
FirstBlock firstBlock(const std::string& archive)
{
    Bytes b = readFileBytes(archive);
    size_t at = 7 + u16(b, 12);
    return {u16(b, at + 3), b[at + 15], u32(b, at + 28),
            Bytes(b.begin() + std::ptrdiff_t(at + 32), b.begin() + std::ptrdiff_t(at + 32 + u16(b, at + 26)))};
}

TEST(ArchiveWriter, NamesBeyondAsciiAreStoredInTwoParts)
{
    TempDir dir("trox-writer");
    const std::string archive = (dir.path / "n.job").string();
    std::string error;
    // The format's own worked example, byte for byte.
    ASSERT_TRUE(writeArchive(archive, {{"caf\xC3\xA9.txt", {1, 2, 3}}}, {}, &error)) << error;
    FirstBlock b = firstBlock(archive);
    EXPECT_EQ(b.flags & 0x0200, 0x0200);
    // In the text part an underscore stands in for the accented letter. The zero byte ends that
    // part, and the wide form after it carries the letter as 0xE9.
    const Bytes example{'c', 'a', 'f', '_', '.', 't', 'x', 't', 0, 0x00, 0x00, 0x63, 0x61, 0x66, 0xE9, 0x00, 0x2E, 0x74, 0x78, 0x74};
    EXPECT_EQ(b.name, example);

    ASSERT_TRUE(writeArchive(archive, {{"dir/plain.txt", {1}}}, {}, &error)) << error;
    b = firstBlock(archive);
    EXPECT_EQ(b.flags & 0x0200, 0) << "ASCII names stay text only";
    // The field ends with the text: no zero byte and no wide form are added for a name that needs
    // neither.
    EXPECT_EQ(b.name, (Bytes{'d', 'i', 'r', '\\', 'p', 'l', 'a', 'i', 'n', '.', 't', 'x', 't'}));

    // unar shows each name as written.
    const std::vector<std::string> names{
        "caf\xC3\xA9.txt",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E/\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt", // two high bytes
        "\xCE\xB1\xCE\xB2\xCE\xB3-\xD0\xB4\xD0\xB5-\xC3\xA9", // Greek, Cyrillic and Latin: three high bytes
        "smile\xF0\x9F\x98\x80.txt",                            // beyond 16 bits: a surrogate pair
    };
    std::vector<ArchiveInput> entries;
    for (size_t i = 0; i < names.size(); ++i) {
        bool twoPart = false;
        // Confirms that each of these names really takes the two-part form, as otherwise the
        // extraction below would prove nothing about it.
        storedNameOf(names[i], &twoPart);
        EXPECT_TRUE(twoPart) << names[i];
        entries.push_back({names[i], corpus::text(100 + i, uint32_t(i + 1))});
    }
    ASSERT_TRUE(writeArchive(archive, entries, {}, &error)) << error;
    if (!haveUnar())
        GTEST_SKIP() << "unar is not installed: the independent extractor check is skipped";
    expectUnarGives(archive, entries, "", dir.path / "out");
}

// Entries read from files, piece by piece, give the bytes of the same entries
// held in memory, whatever their size and kind; the large ones stay in bounded memory.
TEST(ArchiveWriter, EntriesReadFromFilesMatchEntriesInMemory)
{
    TempDir dir("trox-writer");
    Bytes large = corpus::records(9u << 20, 3); // beyond the size from which files are streamed
    Bytes noise = corpus::noise(9u << 20, 4);   // compressed, it is larger: stored instead
    Bytes text = corpus::text(70000, 5);
    std::vector<ArchiveInput> inMemory{{"large.bin", large}, {"empty.bin", {}}, {"noise.bin", noise}, {"t.txt", text}};
    std::vector<ArchiveInput> fromFiles = inMemory;
    for (ArchiveInput& e : fromFiles) {
        // Each source is written out, its size noted and the bytes in memory dropped, so the
        // writer can only get the content from the file.
        e.source = (dir.path / e.name).string();
        writeFileBytes(e.source, e.data);
        e.sourceSize = e.data.size();
        e.data.clear();
    }
    // The four variants pair compressed, stored and solid writing with and without a cipher. The
    // two that use the passphrase keep to LZ, while the other two leave the choice of coding to
    // the writer.
    ArchiveOptions variants[] = {options(false, false, -1, ""), options(false, true, -1, ""), options(true, false, 0, "pw"),
                                 options(false, false, 0, "pw")};
    for (ArchiveOptions& o : variants) {
        o.level = 1; // the fastest: the path through the files is what differs, not the parse
        SCOPED_TRACE(std::string(o.solid ? "solid " : "") + (o.store ? "stored " : "") + o.passphrase);
        std::string a = (dir.path / "memory.job").string(), b = (dir.path / "files.job").string(), error;
        ASSERT_TRUE(writeArchive(a, inMemory, o, &error)) << error;
        ASSERT_TRUE(writeArchive(b, fromFiles, o, &error)) << error;
        // Equal archives show that reading in pieces changes neither the coding decisions nor the
        // headers, including for the noise entry that ends up stored.
        EXPECT_TRUE(readFileBytes(a) == readFileBytes(b));
        // The expected bytes come from the entries in memory, because those from files no longer
        // hold any. Only the two large entries are read back; the archives have already been found
        // equal.
        expectReaderGives(b, inMemory[0], o.passphrase);
        expectReaderGives(b, inMemory[2], o.passphrase);
    }
    std::string error;
    // Removes the source of the last entry while its recorded size stays. The write must then fail
    // with a message naming that file, and no archive may remain.
    fs::remove(fromFiles[3].source);
    EXPECT_FALSE(writeArchive((dir.path / "gone.job").string(), fromFiles, {}, &error));
    EXPECT_NE(error.find("cannot read " + fromFiles[3].source), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir.path / "gone.job"));
}

// The same attribute bits mean different things on different hosts, so the directory flag must
// follow from host and attributes together. Host 3 marks a Unix mode, host 0 DOS bits.
TEST(ArchiveWriter, UnixEntriesKeepTheirHostModeAndDirectoryFlags)
{
    TempDir dir("trox-writer");
    const std::string archive = (dir.path / "u.job").string();
    struct Kind {
        uint32_t mode;
        uint8_t host;
        bool directory; // all dictionary bits set
    };
    const Kind kinds[] = {
        {0100664, 3, false}, // bit 0x10 set, yet a file under Unix rules
        {0040755, 3, true},
        {0120777, 3, false},
        {0x10, 0, true},     // a DOS directory
        {0x20, 0, false},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.mode);
        // Every entry is empty, so having no data cannot be what marks a directory.
        ArchiveInput e{"x", {}, 0x00210000, k.mode};
        e.hostOs = k.host;
        std::string error;
        ASSERT_TRUE(writeArchive(archive, {e}, {}, &error)) << error;
        FirstBlock b = firstBlock(archive);
        EXPECT_EQ(b.host, k.host);
        EXPECT_EQ(b.attributes, k.mode);
        // A directory sets all three bits of this field. Everything else, the symbolic link
        // included, must show 0x0080.
        EXPECT_EQ(b.flags & 0x00E0, k.directory ? 0x00E0 : 0x0080);
    }
}

} // namespace
