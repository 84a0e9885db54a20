// trox-tool archive as a user runs it: create, list, test, extract and cat, with
// their errors, on archives it makes and on archives made by other programs.
#include "data/ArchiveWriter.h"
#include "tests/data/Sha256.h"
#include "tests/tools/ArchiveToolRun.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Repeatable test data that mixes compressible and random bytes. In each stretch of 97 bytes the
// first 60 are letters that change after every seventh byte, and the other 37 come from a xorshift
// generator. The same seed gives the same bytes, a shorter result being the start of a longer one,
// so tests can recompute the expected contents instead of keeping them.
Bytes pattern(size_t n, uint32_t seed)
{
    Bytes b(n);
    // A xorshift state of zero would stay zero, so the lowest bit is set. As a consequence an even
    // seed and the odd one after it give the same bytes: seeds 2 and 3 differ only by the length
    // asked for.
    uint32_t s = seed | 1;
    for (size_t i = 0; i < n; ++i) {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        b[i] = uint8_t(i % 97 < 60 ? "abcdefgh"[(i / 7) % 8] : s >> 24);
    }
    return b;
}

// Takes one small tree through a, l, t and x for each way of packing and compares every file byte
// for byte. If unar is there, it has to read the largest file the same way.
TEST(ArchiveTool, CreatesListsTestsAndExtracts)
{
    TempDir dir("trox-archive-tool");
    fs::path src = dir.path / "src";
    writeFileBytes(src / "data" / "peto.ob3", pattern(30000, 1));
    // A file of zero bytes, so that an entry without data passes through each variant too.
    writeFileBytes(src / "data" / "sub" / "empty.bin", {});
    writeFileBytes(src / "readme.txt", pattern(5000, 2));
    // The trailing newline does not belong to the passphrase: unar is given plain secret below and
    // has to open the same archive. The file is named ../pass.txt for a, which runs in src, and
    // pass.txt for the commands that run in dir.
    writeFileBytes(dir.path / "pass.txt", {'s', 'e', 'c', 'r', 'e', 't', '\n'});
    struct Variant {
        const char* options;
        const char* readPassphrase;
    };
    const Variant variants[] = {
        {"--solid", ""},
        {"--store", ""},
        {"--multimedia 2", ""},
        {"-1", ""},
        {"--solid --level=3", ""},
        {"--solid --passphrase-file ../pass.txt", "--passphrase-file pass.txt"},
        {"-p secret", "-p secret"},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.options);
        // With t.job still there, a would add to it instead of starting anew, and x does not
        // replace files that exist.
        for (const char* old : {"out", "one", "t.job"})
            fs::remove_all(dir.path / old);
        ToolRun a = tool(dir, std::string("a ../t.job data readme.txt ") + v.options, src);
        ASSERT_EQ(a.status, 0) << a.err;

        ToolRun l = tool(dir, "l t.job");
        ASSERT_EQ(l.status, 0) << l.err;
        std::string listing(l.out.begin(), l.out.end());
        // Names are listed with '\' as they are stored, though they were given with '/'. No
        // passphrase is passed to l: in the encrypted variants as well, names and sizes can be
        // read without it.
        for (const char* name : {"data\\peto.ob3", "data\\sub\\empty.bin", "readme.txt", "30000", "5000"})
            EXPECT_NE(listing.find(name), std::string::npos) << name << " not in\n" << listing;
        EXPECT_EQ(listing.find("secret"), std::string::npos);

        ToolRun t = tool(dir, std::string("t t.job ") + v.readPassphrase);
        EXPECT_EQ(t.status, 0) << t.err;

        ToolRun x = tool(dir, std::string("x t.job -o out ") + v.readPassphrase);
        ASSERT_EQ(x.status, 0) << x.err;
        for (const char* f : {"data/peto.ob3", "data/sub/empty.bin", "readme.txt"})
            EXPECT_TRUE(readFileBytes(dir.path / "out" / f) == readFileBytes(src / f)) << f;
        EXPECT_EQ(x.err.find("secret"), std::string::npos);

        // readme.txt was added last. In a solid archive the entries before it have to be decoded
        // to reach it, but they must not be written, which the check for data below makes sure of.
        ToolRun one = tool(dir, std::string("x t.job readme.txt -o one ") + v.readPassphrase);
        EXPECT_EQ(one.status, 0) << one.err;
        EXPECT_TRUE(fs::exists(dir.path / "one" / "readme.txt"));
        EXPECT_FALSE(fs::exists(dir.path / "one" / "data"));

        if (haveUnar()) {
            std::string p = std::string(v.readPassphrase).empty() ? "" : " -p secret";
            std::string command = "unar -q -no-directory -o '" + (dir.path / "unar").string() + "'" + p + " '" +
                                  (dir.path / "t.job").string() + "' >/dev/null 2>&1";
            fs::remove_all(dir.path / "unar");
            ASSERT_EQ(std::system(command.c_str()), 0);
            EXPECT_TRUE(readFileBytes(dir.path / "unar" / "data" / "peto.ob3") == readFileBytes(src / "data" / "peto.ob3"));
        }
    }
}

// Wrong passphrases, missing files and bad command lines must fail with the right status, one line
// on standard error and nothing on standard output.
TEST(ArchiveTool, WrongPassphraseAndBadInputFailWithOneLine)
{
    TempDir dir("trox-archive-tool");
    writeFileBytes(dir.path / "a.txt", pattern(2000, 3));
    ASSERT_EQ(tool(dir, "a s.job a.txt -p right").status, 0);
    ToolRun t = tool(dir, "t s.job -p wrong");
    EXPECT_EQ(t.status, 1);
    EXPECT_NE(std::string(t.out.begin(), t.out.end()).find("FAILED a.txt"), std::string::npos);
    struct Bad {
        const char* arguments;
        int status;
    };
    // Status 1 is for a well-formed command that could not be carried out, 2 for a command line
    // that makes no sense: an unknown option or command, a value out of range, options that
    // exclude each other, or a missing archive or name.
    const Bad bad[] = {
        {"x s.job -o out -p wrong", 1},
        {"cat s.job a.txt -p wrong", 1},
        {"cat s.job missing.txt -p right", 1},
        {"cat nothere.job a.txt", 1},
        {"l nothere.job", 1},
        {"l a.txt", 1},
        {"x s.job nosuch.txt -p right -o out", 1},
        {"a new.job /etc/hostname", 1},
        {"a new.job ../no-such-input-beside-the-test-folder", 1},
        {"a new.job a.txt --multimedia 9", 2},
        {"a new.job a.txt --bogus", 2},
        {"a new.job a.txt --store --solid", 2},
        {"a new.job a.txt --level 6", 2},
        {"a new.job a.txt -3 --store", 2},
        {"l s.job -3", 2},
        {"a new.job a.txt -p a --passphrase-file a.txt", 2},
        {"a new.job a.txt -o out", 2},
        {"a new.job", 2},
        {"x", 2},
        {"l s.job extra", 2},
        {"cat s.job", 2},
        {"frobnicate s.job", 2},
    };
    for (const Bad& b : bad) {
        ToolRun r = tool(dir, b.arguments);
        EXPECT_EQ(r.status, b.status) << b.arguments;
        // This matters for cat with the wrong passphrase: bytes decoded with it must not reach a
        // pipe before the failure is known.
        EXPECT_TRUE(r.out.empty()) << b.arguments;
        EXPECT_FALSE(r.err.empty()) << b.arguments;
        // errorLines leaves out the warning that -p causes, so the cases with a passphrase also
        // come to one.
        EXPECT_EQ(errorLines(r.err), 1u) << b.arguments << ": " << r.err;
    }
    // The failed extraction leaves no garbage file, and none of the failed a commands leaves an
    // archive behind.
    EXPECT_FALSE(fs::exists(dir.path / "out" / "a.txt"));
    EXPECT_FALSE(fs::exists(dir.path / "new.job"));
}

TEST(ArchiveTool, ExtractionRefusesNamesOutsideTheDirectory)
{
    TempDir dir("trox-archive-tool");
    // Written through writeArchive and not through the tool, whose a command turns away an input
    // such as /etc/hostname. The names try .. at the start, behind a directory and with '\', an
    // absolute path and a drive letter.
    std::vector<ArchiveInput> entries{{"fine.txt", {'o', 'k'}},
                                      {"../escape.txt", {'x'}},
                                      {"/tmp/absolute.txt", {'x'}},
                                      {"C:\\windows.txt", {'x'}},
                                      {"ok/../../climb.txt", {'x'}},
                                      {"sub\\..\\..\\back.txt", {'x'}}};
    std::string error;
    ASSERT_TRUE(writeArchive((dir.path / "h.job").string(), entries, {}, &error)) << error;
    // The target lies two levels down so that a name which climbs out of it lands inside the
    // TempDir, where it can be found: out/ok/../../climb.txt would be deep/climb.txt.
    fs::create_directories(dir.path / "deep" / "out");
    ToolRun x = tool(dir, "x ../h.job -o out", dir.path / "deep");
    EXPECT_NE(x.status, 0);
    EXPECT_EQ(readFileBytes(dir.path / "deep" / "out" / "fine.txt"), (Bytes{'o', 'k'}));
    // The messages show the stored form of the names, in which each '/' has become '\'.
    for (const char* refused : {"..\\escape.txt", "\\tmp\\absolute.txt", "C:\\windows.txt", "ok\\..\\..\\climb.txt"})
        EXPECT_NE(x.err.find(std::string("refusing entry '") + refused), std::string::npos) << x.err;
    for (const fs::path& p : {dir.path / "deep" / "escape.txt", dir.path / "climb.txt", dir.path / "deep" / "climb.txt",
                              dir.path / "back.txt", dir.path / "deep" / "back.txt", fs::path("/tmp/absolute.txt")})
        EXPECT_FALSE(fs::exists(p)) << p;
    // Counts regular files below deep as a catch-all for places the list above does not name.
    // fine.txt is the one allowed.
    size_t files = 0;
    for (auto& e : fs::recursive_directory_iterator(dir.path / "deep"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

// Overwrites size and version fields of the first entry. The tool must not believe them to the
// point of crashing or exhausting memory, but report the failure and end with status 1.
TEST(ArchiveTool, DamagedSizesFailTheEntryNotTheTool)
{
    TempDir dir("trox-archive-tool");
    std::vector<ArchiveInput> entries{{"a.txt", pattern(3000, 5)}, {"b.txt", pattern(3000, 6)}};
    std::string error;
    ASSERT_TRUE(writeArchive((dir.path / "d.job").string(), entries, {}, &error)) << error;
    Bytes archive = readFileBytes(dir.path / "d.job");
    const size_t first = 7 + 13; // the first file block
    struct Damage {
        size_t offset; // into the first file block
        Bytes bytes;
    };
    const Damage damages[] = {
        {7, {0xF0, 0xFF, 0xFF, 0x7F}},  // packed size far beyond the file
        {11, {0xFF, 0xFF, 0xFF, 0xFF}}, // unpacked size of 4 GiB
        {24, {99}},                     // unknown version
    };
    for (const Damage& d : damages) {
        Bytes damaged = archive;
        std::copy(d.bytes.begin(), d.bytes.end(), damaged.begin() + std::ptrdiff_t(first + d.offset));
        writeFileBytes(dir.path / "damaged.job", damaged);
        for (const char* command : {"t damaged.job", "x damaged.job -o out"}) {
            ToolRun r = tool(dir, command);
            // Exactly 1 is asked for, not merely a failure, because a tool that crashed would end
            // with some other status.
            EXPECT_EQ(r.status, 1) << command << " at " << d.offset;
            EXPECT_NE(r.err.find("trox-tool archive:"), std::string::npos) << r.err;
        }
    }
}

// Decodes entries of the fixture archives with cat and compares digests of the plain contents, so
// the expected files themselves need not be kept.
TEST(ArchiveTool, CatGivesEveryDecodableFixtureEntry)
{
    fs::path fixtures = fs::path(TROX_FIXTURES_DIR) / "rar20";
    if (!fs::exists(fixtures))
        GTEST_SKIP() << "no fixture archives at " << fixtures;
    TempDir dir("trox-archive-tool");
    struct Expected {
        const char* archive;
        const char* entry;
        const char* passphrase;
        const char* sha256; // empty: must fail with nothing written
    };
    // FILE1.TXT and FILE2.TXT have the same digests with and without a passphrase, since
    // encryption must not alter what comes out. The last row uses a wrong passphrase and has to
    // fail.
    const Expected expected[] = {
        {"v20-single.rar", "clam.exe", "", "71e7b604d18aefd839e51a39c88df8383bb4c071dc31f87f00a2b5df580d4495"},
        {"v20-multimember.rar", "a.txt", "", "0bcb14e89b9b366584006042958b065d0b23fc7a4d513c357bb20a4f92bd9584"},
        {"v20-multimember.rar", "b.txt", "", "e4b184d45445c81943cc269e4edbaedb2de547a18d34729eace85a5e68a12f1d"},
        {"rar202-comment-nopsw.rar", "FILE1.TXT", "", "2b69a7f7ba9698a49a49a33d4857610b4408109ff096e5d5ec2a1394cf33314a"},
        {"rar202-comment-nopsw.rar", "FILE2.TXT", "", "24040d7b811b76bf0b32993100e66d4d2dadd90ca3e5d250c17a0f20491a3531"},
        {"rar202-comment-psw.rar", "FILE1.TXT", "-p password",
         "2b69a7f7ba9698a49a49a33d4857610b4408109ff096e5d5ec2a1394cf33314a"},
        {"rar202-comment-psw.rar", "FILE2.TXT", "-p password",
         "24040d7b811b76bf0b32993100e66d4d2dadd90ca3e5d250c17a0f20491a3531"},
        {"rar2-unix-owner.rar", "file.txt", "", "b5bb9d8014a0f9b1d61e21e796d78dccdf1352f23cd32812f4850b878ae4944c"},
        {"rar15-comment.rar", "FILE2.TXT", "", "42c3ccb0c4f1b28eb2fbc62d9fb14aa04befd076183284bc82c3819478da5f94"},
        {"rar15-comment.rar", "FILE1.TXT", "", ""},
        {"rar202-comment-psw.rar", "FILE1.TXT", "-p wrong", ""},
    };
    for (const Expected& e : expected) {
        std::string args = std::string("cat '") + (fixtures / e.archive).string() + "' " + e.entry + " " + e.passphrase;
        ToolRun r = tool(dir, args);
        if (*e.sha256) {
            EXPECT_EQ(r.status, 0) << args << ": " << r.err;
            EXPECT_EQ(sha256Hex(r.out), e.sha256) << args;
        } else {
            EXPECT_NE(r.status, 0) << args;
            EXPECT_TRUE(r.out.empty()) << args;
            EXPECT_EQ(errorLines(r.err), 1u) << args << ": " << r.err;
        }
    }
}

// The names in the folder, so a test can see that nothing was left behind.
std::set<std::string> namesIn(const fs::path& folder)
{
    // Looks at one level only and lists directories and links beside files. The folder must exist,
    // or the iterator throws.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// Adds to an existing archive: c.txt is new, a.txt replaces its namesake and sub/b.txt is not
// mentioned, so it has to be carried over. The variants combine solid, plain and encrypted
// archives, because these decide whether old entries can be copied or have to be packed again.
TEST(ArchiveTool, AddingKeepsTheEntriesAndReplacesThoseOfTheSameName)
{
    struct Variant {
        const char* first;   // options of the first a
        const char* second;  // options of the second a
        const char* reading; // passphrase for t and x
        const char* listed;  // "solid" or "non-solid" after the second a
    };
    const Variant variants[] = {
        {"", "", "", "non-solid"},                  // blocks copied as they are
        {"--solid", "", "", "solid"},               // packed again, still solid
        {"", "--solid", "", "solid"},               // packed again as asked
        {"-p s", "-p s", "-p s", "non-solid"},      // the old entries stay encrypted
        {"--solid -p s", "-p s", "-p s", "solid"},  // unpacked with the passphrase
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(std::string(v.first) + " then " + v.second);
        TempDir dir("trox-archive-tool");
        writeFileBytes(dir.path / "a.txt", pattern(3000, 1));
        writeFileBytes(dir.path / "sub" / "b.txt", pattern(4000, 2));
        ASSERT_EQ(tool(dir, std::string("a t.job a.txt sub ") + v.first).status, 0);
        // The new a.txt differs from the old in length as well as in bytes, so the old one cannot
        // pass for it.
        Bytes newA = pattern(2500, 3);
        writeFileBytes(dir.path / "a.txt", newA);
        writeFileBytes(dir.path / "c.txt", pattern(100, 4));
        ToolRun add = tool(dir, std::string("a t.job c.txt a.txt ") + v.second);
        ASSERT_EQ(add.status, 0) << add.err;
        EXPECT_NE(std::string(add.out.begin(), add.out.end()).find("replaced a.txt"), std::string::npos);

        ToolRun l = tool(dir, "l t.job");
        // rfind with position 0 succeeds only at the very start, so the listing has to begin with
        // the kind of archive and the count. Four entries, not five, shows that the old a.txt is
        // gone.
        std::string listing(l.out.begin(), l.out.end());
        // a.txt, sub, sub/b.txt and c.txt
        EXPECT_EQ(listing.rfind(std::string(v.listed) + " archive, 4 entries", 0), 0u) << listing;
        EXPECT_EQ(tool(dir, std::string("t t.job ") + v.reading).status, 0);
        ToolRun x = tool(dir, std::string("x t.job -o out ") + v.reading);
        ASSERT_EQ(x.status, 0) << x.err;
        EXPECT_EQ(readFileBytes(dir.path / "out" / "a.txt"), newA);
        EXPECT_EQ(readFileBytes(dir.path / "out" / "sub" / "b.txt"), pattern(4000, 2));
        EXPECT_EQ(readFileBytes(dir.path / "out" / "c.txt"), pattern(100, 4));
        // unar gets no passphrase here, so the encrypted variants are left out. It checks
        // sub/b.txt, the entry that came over from the first archive.
        if (haveUnar() && !*v.reading) {
            std::string command = "unar -q -no-directory -o '" + (dir.path / "unar").string() + "' '" +
                                  (dir.path / "t.job").string() + "' >/dev/null 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0);
            EXPECT_EQ(readFileBytes(dir.path / "unar" / "sub" / "b.txt"), pattern(4000, 2));
        }
        // stdout and stderr are the files that tool() writes into the same folder. A temporary
        // archive left behind would appear as an additional name.
        std::set<std::string> left = namesIn(dir.path);
        left.erase("unar");
        EXPECT_EQ(left, (std::set<std::string>{"a.txt", "c.txt", "out", "sub", "t.job", "stdout", "stderr"}))
            << "no temporary file is left";
    }
}

// Stored, packed and encrypted entries cut across volumes come back through our
// reader and unar alike; no volume is larger than asked, and none that exists is
// replaced.
TEST(ArchiveTool, AVolumeSetWrittenIsReadBackWhole)
{
    const struct {
        const char* what;
        const char* options;
        const char* unarPassphrase;
    } cases[] = {{"plain", "", ""}, {"encrypted", "--passphrase secret ", " -p secret"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("trox-archive-tool");
        const fs::path src = dir.path / "src";
        fs::create_directories(src / "sub");
        // Bytes from the top of a linear congruential generator show no pattern a packer could
        // use, which makes noise.bin fill the volumes at its full size.
        std::vector<uint8_t> noise(150000);
        uint32_t s = 7;
        for (uint8_t& b : noise)
            s = s * 1664525u + 1013904223u, b = uint8_t(s >> 24);
        writeFileBytes(src / "noise.bin", noise);           // stored: packing would not shrink it
        writeFileBytes(src / "sub" / "text.txt", pattern(90000, 3)); // packed
        writeFileBytes(src / "small.txt", pattern(10, 4));
        ToolRun a = tool(dir, std::string("a --volume-size 32k ") + c.options + "set.rar src");
        ASSERT_EQ(a.status, 0) << a.err;
        std::vector<std::string> names = {"set.rar"};
        // The volumes are named set.rar, set.r00, set.r01 and so on. With a single digit appended
        // the loop sees continuations up to set.r09, so a larger input or smaller volumes would
        // need another way of counting.
        for (int i = 0; fs::exists(dir.path / ("set.r0" + std::to_string(i))); ++i)
            names.push_back("set.r0" + std::to_string(i));
        // The noise alone needs five volumes, as four hold at most 4 * 32768 = 131072 of its
        // 150000 bytes.
        EXPECT_GE(names.size(), 4u);
        for (const std::string& n : names)
            EXPECT_LE(fs::file_size(dir.path / n), 32u * 1024) << n;

        const std::string read = std::string(c.options);
        // Only the first volume is named, and the reader finds the others by itself.
        EXPECT_EQ(tool(dir, "t " + read + "set.rar").status, 0);
        ToolRun x = tool(dir, "x " + read + "set.rar -o out");
        ASSERT_EQ(x.status, 0) << x.err;
        for (const char* f : {"noise.bin", "sub/text.txt", "small.txt"})
            EXPECT_TRUE(readFileBytes(dir.path / "out" / "src" / f) == readFileBytes(src / f)) << f;
        if (haveUnar()) {
            std::string command = "unar -q -no-directory -o '" + (dir.path / "unar").string() + "'" +
                                  c.unarPassphrase + " '" + (dir.path / "set.rar").string() + "' >/dev/null 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0);
            for (const char* f : {"noise.bin", "sub/text.txt", "small.txt"})
                EXPECT_TRUE(readFileBytes(dir.path / "unar" / "src" / f) == readFileBytes(src / f)) << f;
        }
    }

    // The second part puts a foreign file in the way of a set. Everything written up to that point
    // has to be taken back, and the foreign file must stay untouched.
    TempDir dir("trox-archive-tool");
    writeFileBytes(dir.path / "data.bin", pattern(200000, 5));
    // 200000 stored bytes in volumes of 8192 take at least 25 of them, so the third name,
    // keep.r01, is certain to be needed.
    writeFileBytes(dir.path / "keep.r01", pattern(3, 6));
    ToolRun a = tool(dir, "a --volume-size 8k --store keep.rar data.bin");
    EXPECT_EQ(a.status, 1);
    EXPECT_NE(a.err.find("keep.r01"), std::string::npos) << a.err;
    EXPECT_TRUE(readFileBytes(dir.path / "keep.r01") == pattern(3, 6));
    EXPECT_FALSE(fs::exists(dir.path / "keep.rar"));
    EXPECT_FALSE(fs::exists(dir.path / "keep.r00"));
    // data.bin, keep.r01 and the tool's stdout and stderr: no temporary is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 4);
}

// Interrupts the tool with SIGINT while it rewrites an archive. The old archive must survive byte
// for byte, and the half-written new one must be gone.
TEST(ArchiveTool, AnInterruptedAddLeavesTheOldArchiveAsItWas)
{
    TempDir dir("trox-archive-tool");
    writeFileBytes(dir.path / "small.txt", pattern(1000, 1));
    ASSERT_EQ(tool(dir, "a t.job small.txt").status, 0);
    const Bytes before = readFileBytes(dir.path / "t.job");
    // 48 MiB that do not compress keep the tool busy long enough to be caught in the act. On a
    // faster machine the size may have to grow.
    Bytes big(48 << 20);
    uint32_t s = 7;
    for (uint8_t& b : big)
        s = s * 1664525u + 1013904223u, b = uint8_t(s >> 24);
    writeFileBytes(dir.path / "big.bin", big);
    // Taken after the last file is written and before the tool starts, so that the next new name
    // in the folder can only be the tool's. The same set is compared again at the end.
    const std::set<std::string> files = namesIn(dir.path);

    // Forked by hand because tool() waits for the end and its shell hides the process ID that the
    // signal must go to.
    pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(dir.path.c_str()) == 0)
            ::execl(TROX_BINARY_DIR "/tools/trox-tool", "trox-tool", "archive", "a", "t.job", "big.bin", (char*)nullptr);
        ::_exit(127);
    }
    // The interrupt comes once the new archive is being written beside the old one.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits for the name of the temporary file to appear. The deadline keeps the test from hanging
    // if it never does.
    while (namesIn(dir.path).size() == files.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ::kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The tool has to die by the signal after cleaning up, not exit with a status of its own, so
    // that a calling shell sees the interrupt too.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the add finished before the interrupt; make the input bigger";
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(readFileBytes(dir.path / "t.job") == before);
    EXPECT_EQ(namesIn(dir.path), files);
}

// One of two files is already in the target. Without force it stays as it is and is reported,
// while the other is still extracted; with force it is replaced.
TEST(ArchiveTool, ExtractionKeepsExistingFilesUnlessForced)
{
    TempDir dir("trox-archive-tool");
    writeFileBytes(dir.path / "a.txt", pattern(500, 1));
    writeFileBytes(dir.path / "b.txt", pattern(600, 2));
    ASSERT_EQ(tool(dir, "a t.job a.txt b.txt").status, 0);
    const Bytes mine = {'m', 'i', 'n', 'e'};
    writeFileBytes(dir.path / "out" / "a.txt", mine);

    ToolRun x = tool(dir, "x t.job -o out");
    EXPECT_EQ(x.status, 1);
    EXPECT_NE(x.err.find("out/a.txt exists"), std::string::npos) << x.err;
    EXPECT_EQ(readFileBytes(dir.path / "out" / "a.txt"), mine);
    EXPECT_EQ(readFileBytes(dir.path / "out" / "b.txt"), pattern(600, 2)) << "the others are extracted";
    // Standard output names what was really written, so the file that was kept must not be on it.
    EXPECT_EQ(std::string(x.out.begin(), x.out.end()), "out/b.txt\n");

    // -f and -q given as one word, to force and keep quiet together.
    ToolRun forced = tool(dir, "x t.job -o out -fq");
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(forced.out.empty());
    EXPECT_EQ(readFileBytes(dir.path / "out" / "a.txt"), pattern(500, 1));
    // A temporary file used for the replacement would still be here if it had not been renamed or
    // removed.
    EXPECT_EQ(namesIn(dir.path / "out"), (std::set<std::string>{"a.txt", "b.txt"}));
}

// Covers two dangers in stored names: a link already in the target that leads elsewhere, and
// control characters that would act on the terminal when printed.
TEST(ArchiveTool, NamesThatEscapeOrCarryControlsAreRefused)
{
    TempDir dir("trox-archive-tool");
    fs::create_directories(dir.path / "outside");
    fs::create_directories(dir.path / "out");
    fs::create_directory_symlink(dir.path / "outside", dir.path / "out" / "link");
    struct Case {
        const char* stored;
        const char* listed; // as l prints it
    };
    // A control character is printed as \x and two hex digits, so the tab becomes \x09 and ESC
    // \x1b. Printed raw, the second name would retitle the window and clear the screen.
    const Case cases[] = {
        {"link\\planted.txt", "link\\planted.txt"},          // through a symbolic link already there
        {"\x1b]2;owned\x07\x1b[2Jred.txt", "\\x1b]2;owned\\x07\\x1b[2Jred.txt"},
        {"tab\there.txt", "tab\\x09here.txt"},
        {"new\nline.txt", "new\\x0aline.txt"},
    };
    std::vector<ArchiveInput> entries{{"fine.txt", {'o', 'k'}}};
    for (const Case& c : cases)
        entries.push_back({c.stored, {'x'}});
    std::string error;
    ASSERT_TRUE(writeArchive((dir.path / "h.job").string(), entries, {}, &error)) << error;

    ToolRun l = tool(dir, "l h.job");
    std::string listing(l.out.begin(), l.out.end());
    for (const Case& c : cases)
        EXPECT_NE(listing.find(c.listed), std::string::npos) << c.listed << " not in\n" << listing;
    // The escaped form being present does not prove that the raw byte is absent, so that is
    // checked on its own, and again for the outputs of t and x.
    EXPECT_EQ(listing.find('\x1b'), std::string::npos);
    ToolRun t = tool(dir, "t h.job");
    EXPECT_EQ(std::string(t.out.begin(), t.out.end()).find('\x1b'), std::string::npos);

    ToolRun x = tool(dir, "x h.job -o out");
    EXPECT_EQ(x.status, 1);
    EXPECT_EQ(x.err.find('\x1b'), std::string::npos);
    EXPECT_NE(x.err.find("symbolic link"), std::string::npos) << x.err;
    // link was there before. Names with control characters are refused altogether, not extracted
    // under a changed name.
    EXPECT_EQ(namesIn(dir.path / "out"), (std::set<std::string>{"fine.txt", "link"}));
    EXPECT_TRUE(namesIn(dir.path / "outside").empty());
}

// Damages one header at a time. t must report it even when the data are intact, and must also fail
// for an archive that holds no entry.
TEST(ArchiveTool, TestFindsADamagedHeaderAndAnArchiveWithoutEntries)
{
    TempDir dir("trox-archive-tool");
    std::vector<ArchiveInput> entries{{"first.txt", pattern(300, 1)}, {"second.txt", pattern(300, 2)}};
    // Stored data keep their length of 300 bytes, which the offset of the second block below is
    // built on.
    ArchiveOptions stored;
    stored.store = true;
    std::string error;
    ASSERT_TRUE(writeArchive((dir.path / "d.job").string(), entries, stored, &error)) << error;
    const Bytes good = readFileBytes(dir.path / "d.job");
    // Signature 7, main header 13, fixed fields of the first file header 32, the nine letters of
    // first.txt and its 300 data bytes: 361, the byte the expected message names.
    const size_t secondBlock = 7 + 13 + 32 + 9 + 300;
    struct Damage {
        const char* what;
        size_t offset;
        Bytes bytes;
        const char* named; // in the report
    };
    // The name starts 32 bytes into the block, so one more is the 'e' of second.txt. The other
    // case overwrites the size field, 5 bytes into the main header that follows the signature.
    const Damage damages[] = {
        // The data still matches its CRC: only the header's shows the change.
        {"a letter of the second name", secondBlock + 32 + 1, {'X'}, "the file header of 'sXcond.txt' at byte 361"},
        {"the main header's size", 7 + 5, {0xFF, 0xFF}, "the main header"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        Bytes damaged = good;
        std::copy(d.bytes.begin(), d.bytes.end(), damaged.begin() + std::ptrdiff_t(d.offset));
        writeFileBytes(dir.path / "damaged.job", damaged);
        ToolRun t = tool(dir, "t damaged.job");
        EXPECT_EQ(t.status, 1);
        EXPECT_NE(t.err.find(std::string("damaged header: ") + d.named), std::string::npos) << t.err;
    }
    // The first 20 bytes are a valid start with nothing after it. Without this check t would pass
    // an archive in which it tested nothing.
    writeFileBytes(dir.path / "empty.job", Bytes(good.begin(), good.begin() + 7 + 13));
    ToolRun t = tool(dir, "t empty.job");
    EXPECT_EQ(t.status, 1);
    EXPECT_NE(t.err.find("no readable entry"), std::string::npos) << t.err;
}

// Entries with attribute 0x10 become directories, even docs\empty, which no file below it would
// bring into being.
TEST(ArchiveTool, DirectoryEntriesBecomeDirectories)
{
    TempDir dir("trox-archive-tool");
    std::vector<ArchiveInput> entries{{"docs", {}, 0x00210000, 0x10},
                                      {"docs\\empty", {}, 0x00210000, 0x10},
                                      {"docs\\read.me", pattern(50, 1)}};
    std::string error;
    ASSERT_TRUE(writeArchive((dir.path / "d.job").string(), entries, {}, &error)) << error;
    ToolRun x = tool(dir, "x d.job -o out");
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_TRUE(fs::is_directory(dir.path / "out" / "docs" / "empty"));
    EXPECT_EQ(readFileBytes(dir.path / "out" / "docs" / "read.me"), pattern(50, 1));
    EXPECT_EQ(tool(dir, "x d.job -o out").status, 1) << "the file exists now; the directories are no conflict";
}

// An empty passphrase must be refused before an archive is written, and a passphrase must not turn
// up in an error message, not even when the option around it is mistyped.
TEST(ArchiveTool, PassphrasesAreNeverShownAndNeverEmpty)
{
    TempDir dir("trox-archive-tool");
    writeFileBytes(dir.path / "a.txt", pattern(800, 1));
    writeFileBytes(dir.path / "empty.pass", {});
    // Only the first line of the file is the passphrase. Here it is empty, and the 's' on the
    // second line must not be taken in its place.
    writeFileBytes(dir.path / "blank.pass", {'\n', 's'});
    // Four ways to arrive at an empty passphrase: an empty file, an empty first line, an empty
    // argument and an option with nothing after its '='.
    for (const char* empty : {"--passphrase-file empty.pass", "--passphrase-file blank.pass", "-p ''", "--passphrase="}) {
        ToolRun a = tool(dir, std::string("a e.job a.txt ") + empty);
        EXPECT_NE(a.status, 0) << empty;
        EXPECT_FALSE(fs::exists(dir.path / "e.job")) << empty;
    }
    ASSERT_EQ(tool(dir, "a s.job a.txt -p SECRET").status, 0);
    // Typos that glue the secret to something the parser does not know, and wrong uses.
    for (const char* typo : {"t s.job -PSECRET", "t s.job --passphraseSECRET", "t s.job --pass=SECRET",
                             "x s.job -o out -qPSECRET", "t s.job -pSECRETX", "cat s.job a.txt --passphrase=SECRETX"}) {
        // Some of these are unknown options and some simply wrong passphrases, so the status is
        // merely required not to be 0. The message may name the option but not what was glued to
        // it.
        ToolRun r = tool(dir, typo);
        EXPECT_NE(r.status, 0) << typo;
        EXPECT_EQ(r.err.find("SECRET"), std::string::npos) << typo << ": " << r.err;
    }
    // With no blank after -p the value is accepted too, which is why -pSECRETX above counts as a
    // wrong passphrase and not as a typo.
    ToolRun right = tool(dir, "t s.job -pSECRET");
    EXPECT_EQ(right.status, 0);
    EXPECT_NE(right.err.find("warning: other users of this machine can see a passphrase given with -p"), std::string::npos);
}

// Lets a write fail halfway through an extraction. What was finished stays, and the file that
// failed is removed.
TEST(ArchiveTool, AFailedWriteLeavesNothingAndFails)
{
    TempDir dir("trox-archive-tool");
    writeFileBytes(dir.path / "small.txt", pattern(100, 1));
    writeFileBytes(dir.path / "large.bin", pattern(200000, 2));
    // Stored, large.bin needs its full 200000 bytes, well over the limit of 65536. small.txt comes
    // first, so it is complete before the failure.
    ASSERT_EQ(tool(dir, "a t.job small.txt large.bin --store").status, 0);
    fs::create_directories(dir.path / "out");
    // A file size limit of 64 KiB stands in for a full disk: the large entry's write fails.
    std::string command = "cd '" + dir.path.string() + "' && ulimit -f 128 && trap '' XFSZ && '" TROX_BINARY_DIR
                          "/tools/trox-tool' archive x t.job -o out >/dev/null 2>err.txt";
    // trap '' XFSZ makes the shell ignore the signal for exceeding the limit, and the tool
    // inherits that. Its write then returns an error it can report, where the signal would have
    // killed it.
    int raw = std::system(("sh -c \"" + command + "\"").c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    EXPECT_NE(readText(dir.path / "err.txt").find("cannot write out/large.bin"), std::string::npos);
    EXPECT_EQ(namesIn(dir.path / "out"), (std::set<std::string>{"small.txt"}));
}

// Names are the tool's own: exact, after '\' -> '/', whatever the show's look-up allows.
TEST(ArchiveTool, AddReplacesOnlyTheVerySameName)
{
    struct Pair {
        const char* first;  // added first
        const char* second; // then this one
        bool replaces;
    };
    // README and readme need a file system that tells case apart. ./sub//x.txt is the same file as
    // sub/x.txt and is brought to the same name before it is compared.
    const Pair pairs[] = {
        {"README", "readme", false},
        {"ascii/hello.txt", "ascii_hello.txt", false},
        {"sub/x.txt", "./sub//x.txt", true},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::string(p.first) + " then " + p.second);
        TempDir dir("trox-archive-tool");
        writeFileBytes(dir.path / p.first, pattern(300, 1));
        ASSERT_EQ(tool(dir, std::string("a c.job ") + p.first).status, 0);
        // In the last pair this overwrites the file just added, so the 400 bytes are what the
        // replaced entry must hold.
        writeFileBytes(dir.path / p.second, pattern(400, 2));
        ToolRun add = tool(dir, std::string("a c.job ") + p.second);
        ASSERT_EQ(add.status, 0) << add.err;
        // The add prints its report on replacing first, so 0 means that the output begins with it.
        EXPECT_EQ(std::string(add.out.begin(), add.out.end()).find("replaced"), p.replaces ? 0u : std::string::npos);
        if (!haveUnar())
            continue;
        std::string command = "unar -q -no-directory -o '" + (dir.path / "u").string() + "' '" +
                              (dir.path / "c.job").string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(readFileBytes(dir.path / "u" / p.second), pattern(400, 2));
        // If nothing was replaced, both entries must still be there with their own contents.
        if (!p.replaces) {
            EXPECT_EQ(readFileBytes(dir.path / "u" / p.first), pattern(300, 1));
        }
    }
}

// What a tree walk sees of one path: kind, mode, bytes or link target, time.
struct Node {
    char kind; // f file, d directory, l link
    mode_t mode;
    std::string content; // a file's bytes, a link's target
    time_t mtime;
    bool operator==(const Node& o) const
    {
        // Times count for regular files only, within the 2 s that DOS times resolve. Extracted
        // directories and links may differ in time and still be equal.
        return kind == o.kind && mode == o.mode && content == o.content &&
               (kind != 'f' || std::abs(double(mtime - o.mtime)) <= 2);
    }
};

// Lets gtest print a readable node when two trees differ. A file shows its size instead of its
// bytes, and the mode is in octal, with the stream set back to decimal afterwards.
std::ostream& operator<<(std::ostream& os, const Node& n)
{
    return os << n.kind << " " << std::oct << n.mode << std::dec << " " << n.content.size() << " bytes '"
              << (n.kind == 'l' ? n.content : "") << "' t=" << n.mtime;
}

// Every path below root; writeBit is or-ed into the modes (unar gives the owner write access).
std::map<std::string, Node> walkTree(const fs::path& root, mode_t writeBit = 0)
{
    std::map<std::string, Node> nodes;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st {};
        EXPECT_EQ(::lstat(it->path().c_str(), &st), 0);
        Node n{S_ISDIR(st.st_mode) ? 'd' : S_ISLNK(st.st_mode) ? 'l' : 'f', mode_t((st.st_mode & 07777) | writeBit), {},
               st.st_mtime};
        if (n.kind == 'l') {
            // Cleared after writeBit was mixed in, so that the bit does not show on links.
            n.mode = 0;
            n.content = fs::read_symlink(it->path()).string();
        } else if (n.kind == 'f') {
            n.content = readText(it->path());
        }
        nodes[fs::relative(it->path(), root).string()] = n;
    }
    return nodes;
}

// Packs a tree with varied modes and names beyond ASCII in three ways, unpacks it with unar and
// with the tool itself, and compares each result with the original.
TEST(ArchiveTool, ATreeComesBackWithModesTimesLinksAndEmptyDirectories)
{
    if (!haveUnar())
        GTEST_SKIP() << "unar is not installed: the independent extractor check is skipped";
    TempDir dir("trox-archive-tool");
    const fs::path tree = dir.path / "tree";
    struct File {
        const char* path;
        mode_t mode;
    };
    // The names given as bytes are UTF-8. The second of them also has a directory beyond ASCII.
    const File files[] = {
        {"a.txt", 0644},
        {"bin/run.sh", 0755},
        {"ro.txt", 0444},
        {"group.txt", 0664}, // 0x10 set: a directory under DOS rules
        {"caf\xC3\xA9.txt", 0600},
        {"\xE6\x97\xA5\xE6\x9C\xAC/\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.bin", 0640},
    };
    for (const File& f : files) {
        // The length depends on the path, a.txt getting 2000 + 5 * 100 = 2500 bytes, so contents
        // that changed places would be noticed.
        writeFileBytes(tree / f.path, pattern(2000 + std::strlen(f.path) * 100, uint32_t(f.mode)));
        // Set after writing because a file of mode 0444 could not be opened for it, and with a
        // call that the umask does not affect.
        fs::permissions(tree / f.path, fs::perms(f.mode));
    }
    fs::create_directories(tree / "sub" / "empty");
    fs::create_directory_symlink("../bin", tree / "sub" / "bins");
    fs::create_symlink("../a.txt", tree / "sub" / "link");
    fs::permissions(tree / "bin", fs::perms(0750));
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time. AT_SYMLINK_NOFOLLOW below puts it on the link itself and not on a.txt.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1588748890, 0}}; // 2020-05-06
    ASSERT_EQ(::utimensat(AT_FDCWD, (tree / "a.txt").c_str(), times, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, (tree / "sub" / "link").c_str(), times, AT_SYMLINK_NOFOLLOW), 0);

    for (const char* options : {"", "--solid", "--store -p pw"}) {
        SCOPED_TRACE(options);
        fs::remove_all(dir.path / "u");
        fs::remove(dir.path / "t.job");
        ToolRun a = tool(dir, std::string("a t.job tree ") + options);
        ASSERT_EQ(a.status, 0) << a.err;
        const std::string passphrase = std::strstr(options, "-p") ? "-p pw " : "";
        ASSERT_EQ(tool(dir, "t t.job " + passphrase).status, 0);
        // unar takes the modes through the umask, as for any new file
        std::string command = "umask 0 && unar -q -no-directory " + passphrase + "-o '" +
                              (dir.path / "u").string() + "' '" + (dir.path / "t.job").string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // unar leaves every file writable by its owner
        EXPECT_EQ(walkTree(dir.path / "u" / "tree", S_IWUSR), walkTree(tree, S_IWUSR));
        fs::remove_all(dir.path / "ours");
        ToolRun x = tool(dir, "x t.job -o ours " + passphrase);
        ASSERT_EQ(x.status, 0) << x.err;
        // Compared without the write bit that unar needs: the tool itself has to bring ro.txt back
        // as 0444.
        EXPECT_EQ(walkTree(dir.path / "ours" / "tree"), walkTree(tree));
    }

    // Followed, a link is stored as what it points to.
    ASSERT_EQ(tool(dir, "a f.job tree/sub/link --follow").status, 0);
    std::string command = "unar -q -no-directory -o '" + (dir.path / "f").string() + "' '" + (dir.path / "f.job").string() +
                          "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(fs::is_symlink(dir.path / "f" / "tree" / "sub" / "link"));
    EXPECT_EQ(readText(dir.path / "f" / "tree" / "sub" / "link"), readText(tree / "a.txt"));
}

// Covers inputs that need special treatment when adding: an empty directory, a FIFO, names near
// the length limit and the archive itself lying in the tree that is added.
TEST(ArchiveTool, EmptyDirectoriesFifosAndLongNames)
{
    TempDir dir("trox-archive-tool");
    fs::create_directories(dir.path / "nothing");
    ASSERT_EQ(::mkfifo((dir.path / "pipe").c_str(), 0644), 0);
    writeFileBytes(dir.path / "file.txt", pattern(100, 1));
    auto japanese = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "\xE6\x97\xA5";
        return s;
    };
    // One character takes three bytes in UTF-8, so the longest part, 80 characters, has 240 and
    // stays below the 255 a file system usually allows. It is the length of the whole path that
    // the archive may refuse.
    const std::string fits = japanese(50) + "/" + japanese(50), over = japanese(50) + "/" + japanese(80);
    writeFileBytes(dir.path / fits, pattern(10, 2));
    writeFileBytes(dir.path / over, pattern(10, 3));
    struct Case {
        std::string paths;
        int status;
        const char* said;   // on standard error, or empty
        const char* listed; // in the listing when it succeeds, or empty
    };
    const Case cases[] = {
        // A directory with nothing in it is an entry of its own, which t accepts.
        {"nothing", 0, "", "nothing"},
        // Reading a FIFO would wait for a writer that never comes.
        {"pipe file.txt", 0, "skipped pipe: a FIFO", "file.txt"},
        {"pipe", 1, "nothing to add", ""},
        // 101 characters of which 100 are beyond ASCII: 303 bytes in UTF-8, 230 stored.
        {"'" + fits + "'", 0, "", ""},
        // 131 characters: 297 bytes stored, over the format's 259.
        {"'" + over + "'", 1, "takes 297 bytes in the archive, where 259 is the most", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths);
        fs::remove(dir.path / "c.job");
        // Run by hand instead of through tool() to put it under timeout: a tool that opened the
        // FIFO would otherwise block the test for good. After 20 seconds timeout ends it with
        // status 124, which no case expects.
        std::string command = "cd '" + dir.path.string() + "' && timeout 20 '" TROX_BINARY_DIR
                              "/tools/trox-tool' archive a c.job " + c.paths + " >out.txt 2>err.txt";
        int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << readText(dir.path / "err.txt");
        EXPECT_NE(readText(dir.path / "err.txt").find(c.said), std::string::npos) << readText(dir.path / "err.txt");
        if (c.status != 0) {
            EXPECT_FALSE(fs::exists(dir.path / "c.job"));
            continue;
        }
        ToolRun t = tool(dir, "t c.job");
        EXPECT_EQ(t.status, 0) << t.err;
        ToolRun l = tool(dir, "l c.job");
        EXPECT_NE(std::string(l.out.begin(), l.out.end()).find(c.listed), std::string::npos);
        // The FIFO must be left out of the archive, not stored as an empty file.
        EXPECT_EQ(std::string(l.out.begin(), l.out.end()).find("pipe"), std::string::npos);
    }
    // An archive inside the tree it is made of is not an entry of itself.
    writeFileBytes(dir.path / "w" / "f.txt", pattern(100, 4));
    // The archive must exist before w is added, so that the walk through w comes across it.
    ASSERT_EQ(tool(dir, "a w/in.job w/f.txt").status, 0);
    ToolRun again = tool(dir, "a w/in.job w");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("skipped w/in.job: the archive being written"), std::string::npos) << again.err;
    ToolRun l = tool(dir, "l w/in.job");
    EXPECT_EQ(std::string(l.out.begin(), l.out.end()).find("in.job"), std::string::npos);
}

// The tool's peak for those arguments, KiB; it must also have succeeded.
long peakKiB(const TempDir& dir, const std::vector<std::string>& arguments)
{
    int status = -1;
    const long peak = toolPeakKiB(dir, arguments, &status);
    // Needed beside the bound: if the tool could not be started the peak is -1, which would pass
    // as small.
    EXPECT_EQ(status, 0) << testing::PrintToString(arguments);
    return peak;
}

TEST(ArchiveTool, AddingALargeFileTakesBoundedMemory)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's shadow and quarantine are in every peak: the bound is checked in the normal build";
#endif
    TempDir dir("trox-archive-tool");
    // The 96 MiB vector is a temporary that is freed at the end of this statement. Kept in a
    // variable, it would count towards the peak of each child forked below.
    writeFileBytes(dir.path / "large.bin", pattern(96u << 20, 5));
    constexpr long bound = 48 << 10; // KiB, half the file
    // Storing and packing take separate paths through the tool, so each is measured. The input is
    // twice the bound, so holding the file whole would exceed it.
    EXPECT_LT(peakKiB(dir, {"a", "s.job", "large.bin", "--store"}), bound);
    EXPECT_LT(peakKiB(dir, {"a", "d.job", "large.bin", "-1", "--multimedia", "off"}), bound);
    // Made solid, the archive is unpacked and packed again, its entries never whole in memory.
    writeFileBytes(dir.path / "small.txt", pattern(1000, 6));
    EXPECT_LT(peakKiB(dir, {"a", "d.job", "small.txt", "--solid", "-1", "--multimedia", "off"}), bound);
    if (haveUnar()) {
        std::string command = "unar -q -no-directory -o '" + (dir.path / "u").string() + "' '" +
                              (dir.path / "d.job").string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Reads both copies whole into this process, so it has to stay behind the last
        // measurement.
        EXPECT_TRUE(readFileBytes(dir.path / "u" / "large.bin") == readFileBytes(dir.path / "large.bin"));
        EXPECT_TRUE(readFileBytes(dir.path / "u" / "small.txt") == pattern(1000, 6));
    }
}

} // namespace
