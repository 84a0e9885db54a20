// trox-tool archive reading archives assembled by hand: host rules, exact names,
// damage, bounded memory, times, modes and links.
#include "data/Crc32.h"
#include "data/Settings.h"
#include "tests/data/ArchiveKit.h"
#include "tests/tools/ArchiveToolRun.h"
#include "tests/tools/HandMadeArchives.h"
#include "tools/archive/EntryAttributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace fs = std::filesystem;
using kit::Bytes;
using kit::Entry;

namespace {

// Every path below root with what a user compares after an extraction.
struct Node {
    char kind;          // 'f', 'd', 'l'
    std::string bytes;  // contents or link target
    unsigned mode;      // permission bits
    std::time_t mtime;
    bool operator==(const Node& o) const
    {
        // DOS times count in 2 s.
        return kind == o.kind && bytes == o.bytes && mode == o.mode && std::abs(double(mtime - o.mtime)) <= 2;
    }
};

// Walks the tree without entering linked directories, as recursive_directory_iterator does by
// default, so a link to a directory gives one node. Keys are paths relative to root; since the map
// is sorted by them, two extractions can be compared with == whatever order the directories were
// read in.
std::map<std::string, Node> treeOf(const fs::path& root)
{
    std::map<std::string, Node> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // lstat describes a link itself. With stat, bin/up in the tree test below would show up as
        // the regular file docs/readme it points to, and a dangling link would give nothing at
        // all.
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        // Whatever is neither link nor directory counts as 'f'. The mask 07777 keeps the set-ID
        // and sticky bits beside the nine permission bits, so one of them left on a file shows as
        // a difference.
        Node n{S_ISLNK(st.st_mode) ? 'l' : S_ISDIR(st.st_mode) ? 'd' : 'f', {}, unsigned(st.st_mode & 07777),
               st.st_mtime};
        if (n.kind == 'l') {
            n.bytes = fs::read_symlink(it->path()).string();
            n.mode = 0; // a link's own mode means nothing on Linux
        } else if (n.kind == 'f') {
            n.bytes = readText(it->path());
        }
        tree[it->path().lexically_relative(root).string()] = n; // relative() would follow the links
    }
    return tree;
}

// Packs one entry per case, extracts it and compares kind, mode and contents on disk, then looks
// for the attribute column in what l prints. Disk and listing are checked apart because they may
// differ: the 04755 entry is listed as -rwsr-xr-x but has to arrive as 0755.
TEST(ArchiveRead, AttributesAreReadByTheRulesOfTheHostThatMadeTheEntry)
{
    struct Case {
        const char* what;
        Entry entry;
        char kind;     // on disk after x
        unsigned mode; // permission bits on disk; 0: as the umask makes them
        const char* listed;
    };
    // Unix entries carry a whole st_mode in octal: 0100000 marks a file, 0120000 a link, 040000 a
    // directory. DOS entries carry attribute bits, 0x01 read-only, 0x10 directory and 0x20
    // archive, so 0x21 is listed as .R..A and comes out as 0444, without write permission.
    const Case cases[] = {
        // 0664 has bit 0x10, the DOS directory bit.
        {"Unix file 0664", unixEntry("f.txt", "foo\n", 0100664), 'f', 0664, "-rw-rw-r--"},
        {"Unix program", unixEntry("run.sh", "#!/bin/sh\n", 0100755), 'f', 0755, "-rwxr-xr-x"},
        {"Unix read-only", unixEntry("ro.txt", "keep", 0100444), 'f', 0444, "-r--r--r--"},
        {"Unix link", unixEntry("l", "f.txt", 0120777), 'l', 0, "lrwxrwxrwx"},
        {"Unix directory", unixEntry("d", "", 040750), 'd', 0750, "drwxr-x---"},
        {"set-user-ID dropped", unixEntry("suid", "x", 0104755), 'f', 0755, "-rwsr-xr-x"},
        {"DOS directory", dosEntry("dd", "", 0x10), 'd', 0, "D...."},
        {"DOS file", dosEntry("df", "dos", 0x20), 'f', 0, "....A"},
        {"DOS read-only", dosEntry("dr", "dos", 0x21), 'f', 0444, ".R..A"},
        {"Windows directory", dosEntry("wd", "", 0x10, 2), 'd', 0, "D...."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("trox-archive-read");
        put(dir, "a.rar", archiveOf({c.entry}));
        // The prefix is pasted between the cd and the tool, so it has to bring its own trailing
        // &&. Fixing the umask at 022 keeps the expected modes independent of the shell that runs
        // the tests.
        ToolRun x = tool(dir, "x a.rar -o out", {}, "umask 022 &&");
        ASSERT_EQ(x.status, 0) << x.err;
        struct stat st {};
        fs::path p = dir.path / "out" / c.entry.name;
        ASSERT_EQ(::lstat(p.c_str(), &st), 0);
        char kind = S_ISLNK(st.st_mode) ? 'l' : S_ISDIR(st.st_mode) ? 'd' : 'f';
        EXPECT_EQ(kind, c.kind);
        // A case with mode 0 expects what umask 022 leaves of the usual creation modes: 0777
        // becomes 0755 for a directory, 0666 becomes 0644 for a file.
        unsigned expected = c.mode ? c.mode : kind == 'd' ? 0755 : 0644;
        if (kind != 'l') {
            EXPECT_EQ(st.st_mode & 07777, expected);
        }
        if (kind == 'f') {
            // The packed bytes serve as the expected contents, which works because these entries
            // are stored without compression. A case with really packed data would need its plain
            // contents beside it.
            EXPECT_EQ(readText(p), std::string(c.entry.packed.begin(), c.entry.packed.end()));
        }
        EXPECT_TRUE(has(tool(dir, "l a.rar").outText(), c.listed)) << tool(dir, "l a.rar").outText();
    }
}

// A default ACL giving read and write to all: new files below get 0666 whatever the umask.
bool giveDefaultAcl(const fs::path& directory)
{
    // This is the binary form Linux expects in the attribute: a 4-byte version, then entries of 8
    // bytes, 28 bytes in all without padding. Permission 6 is read plus write, and the id ~0u
    // stands for none, as these three tags name no particular user or group. Changing a field's
    // width or order makes the kernel reject the value.
    const struct {
        uint32_t version = 2;
        struct {
            uint16_t tag, perm;
            uint32_t id;
        } entries[3] = {{0x01, 6, ~0u}, {0x04, 6, ~0u}, {0x20, 6, ~0u}}; // owner, group, others
    } acl;
    return ::setxattr(directory.c_str(), "system.posix_acl_default", &acl, sizeof acl, 0) == 0;
}

// A mode that the umask (or a default ACL) would give a new file anyway, and one it
// would not.
TEST(ArchiveRead, UnixModesComeOutExactWhateverTheUmask)
{
    TempDir dir("trox-archive-read");
    put(dir, "a.rar", archiveOf({unixEntry("open.txt", "o", 0100644), unixEntry("own.txt", "w", 0100600)}));
    // umask 077 cuts a new file down to 0600. That is already right for own.txt, but open.txt
    // reaches 0644 only if the tool sets the mode explicitly instead of relying on the one it asks
    // for at creation.
    ToolRun x = tool(dir, "x a.rar -o out", {}, "umask 077 &&");
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(fs::status(dir.path / "out/open.txt").permissions(), fs::perms(0644));
    EXPECT_EQ(fs::status(dir.path / "out/own.txt").permissions(), fs::perms(0600));

    // The directory and its default ACL must be there before extraction, since files inherit the
    // ACL at the moment they are created. Here both files would start out too open, so both 0644
    // and 0600 depend on the mode being set.
    fs::create_directory(dir.path / "acl");
    // The skip comes after the umask half has run, so a failure found there still counts on a file
    // system without ACLs.
    if (!giveDefaultAcl(dir.path / "acl"))
        GTEST_SKIP() << "this file system takes no default ACL";
    x = tool(dir, "x a.rar -o acl", {}, "umask 022 &&");
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(fs::status(dir.path / "acl/open.txt").permissions(), fs::perms(0644));
    EXPECT_EQ(fs::status(dir.path / "acl/own.txt").permissions(), fs::perms(0600));
}

// Packs a local time the DOS way: seven bits of years since 1980, then month, day, hour, minute
// and half seconds. 2026-10-04 02:10:00 becomes 0x5D441140. Nothing is range-checked, so a value
// too large for its field would spill into the one above, and an odd second is rounded down to the
// even one.
uint32_t dosTime(int year, int month, int day, int hour, int minute, int second)
{
    return uint32_t(year - 1980) << 25 | uint32_t(month) << 21 | uint32_t(day) << 16 | uint32_t(hour) << 11 |
           uint32_t(minute) << 5 | uint32_t(second / 2);
}

// Times in and around the hours where the clock jumps, in an order that tempts any
// shortcut taken from the time before: each that exists is given as exactly that
// local time.
TEST(ArchiveRead, EntryTimesAreTheLocalTimesTheyName)
{
    struct Zone {
        const char* name;
        std::vector<uint32_t> times;
    };
    // Lord Howe skips just half an hour, which catches code that takes every jump for a full one:
    // 2:10:00 and 2:29:58 do not exist there, while 2:31:00 and 2:45:00 do. In Berlin 2:30:00 is
    // the missing one. Valid and missing times alternate, so a result carried over from the
    // previous call would be wrong.
    const Zone zones[] = {
        // Clocks go from 2:00 to 2:30 on 2026-10-04.
        {"Australia/Lord_Howe",
         {dosTime(2026, 10, 4, 2, 10, 0), dosTime(2026, 10, 4, 2, 45, 0), dosTime(2026, 10, 4, 2, 50, 10),
          dosTime(2026, 10, 4, 1, 59, 58), dosTime(2026, 10, 4, 2, 29, 58), dosTime(2026, 10, 4, 2, 31, 0),
          dosTime(2026, 10, 4, 3, 5, 0)}},
        // From 2:00 to 3:00 on 2027-03-28.
        {"Europe/Berlin",
         {dosTime(2027, 3, 28, 1, 59, 58), dosTime(2027, 3, 28, 3, 0, 0), dosTime(2027, 3, 28, 2, 30, 0),
          dosTime(2027, 3, 28, 3, 59, 58), dosTime(2027, 3, 28, 3, 1, 0), dosTime(2027, 1, 2, 14, 5, 36)}},
    };
    const char* before = std::getenv("TZ");
    // Copied into a string because the setenv calls below may change or free the memory that
    // getenv points into.
    const std::string saved = before ? before : "";
    // The zone is switched for the whole process. tzset has to follow setenv, because localtime_r
    // is not required to notice a changed TZ by itself.
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.name);
        if (!fs::exists(fs::path("/usr/share/zoneinfo") / z.name)) {
            GTEST_SKIP() << "no zone file for " << z.name;
        }
        ::setenv("TZ", z.name, 1);
        ::tzset();
        for (uint32_t d : z.times) {
            // Undoes dosTime field by field. Seconds are stored halved, so 2:50:10 has 5 in the
            // lowest five bits and is doubled back to 10.
            const int hour = int(d >> 11 & 31), minute = int(d >> 5 & 63), second = int(d & 31) * 2;
            std::tm want{};
            // tm_year counts from 1900 and the DOS year from 1980, so 2026 is stored as 46 and
            // becomes 126. tm_mon starts at 0 where the DOS month starts at 1.
            want.tm_year = int(d >> 25) + 80;
            want.tm_mon = int(d >> 21 & 15) - 1;
            want.tm_mday = int(d >> 16 & 31);
            want.tm_hour = hour;
            want.tm_min = minute;
            want.tm_sec = second;
            // -1 leaves it to mktime to find out whether summer time applies. A fixed 0 or 1 would
            // shift the reference by the length of the jump on one side of it.
            want.tm_isdst = -1;
            // mktime rewrites its argument to a normalized time, so it works on a copy.
            std::tm probe = want;
            const std::time_t reference = std::mktime(&probe);
            // A time the clock skips cannot survive mktime: 2:30 in Berlin comes back as 1:30 or
            // 3:30. If hour and minute are unchanged, the time exists and entryTime has to hit it
            // to the second.
            const bool exists = probe.tm_hour == hour && probe.tm_min == minute;
            const std::time_t t = entryTime(d);
            SCOPED_TRACE(entryTimeText(d));
            ASSERT_GE(t, 0);
            std::tm got{};
            ASSERT_TRUE(localtime_r(&t, &got));
            if (exists) {
                EXPECT_EQ(t, reference);
                EXPECT_EQ(got.tm_hour, hour);
                EXPECT_EQ(got.tm_min, minute);
                EXPECT_EQ(got.tm_sec, second);
            } else {
                // For a skipped time there is no single right answer, as it can be counted from
                // either side of the gap. One hour, the larger of the two jumps in the table, is
                // the most by which the result may differ from mktime's.
                EXPECT_LE(std::abs(double(t - reference)), 3600.0);
            }
        }
    }
    // The pointer serves here only to tell an unset TZ from a set one, and its text comes from the
    // copy. Unset and empty have to stay apart, since an empty TZ means UTC and an unset one the
    // system's zone.
    if (before)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(ArchiveRead, TheFixtureMadeOnUnixGivesItsFile)
{
    fs::path fixture = fs::path(TROX_FIXTURES_DIR) / "rar20" / "rar2-unix-owner.rar";
    if (!fs::exists(fixture))
        GTEST_SKIP() << "no fixture archive at " << fixture;
    TempDir dir("trox-archive-read");
    ToolRun x = tool(dir, "x '" + fixture.string() + "' -o out", {}, "umask 022 &&");
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_TRUE(fs::is_regular_file(dir.path / "out" / "file.txt"));
    EXPECT_EQ(readText(dir.path / "out" / "file.txt"), "foo\n");
    // umask 022 alone would leave 0644, so the group's write bit shows that the mode came from the
    // archive.
    EXPECT_EQ(fs::status(dir.path / "out" / "file.txt").permissions(), fs::perms(0664));
}

// Names match by exact case and exact characters, with '\' and '/' taken as the same separator. A
// selection that names a directory takes what lies below it, and one that matches nothing ends
// with status 1.
TEST(ArchiveRead, EntriesAreSelectedByExactNameDirectoryOrPattern)
{
    TempDir dir("trox-archive-read");
    put(dir, "a.rar",
        archiveOf({dosEntry("README", "upper", 0x20), dosEntry("readme", "lower", 0x20),
                   dosEntry("ascii\\hello.txt", "hello", 0x20), dosEntry("docs\\a.txt", "a", 0x20),
                   dosEntry("docs\\b.md", "b", 0x20), dosEntry("docs\\sub\\c.txt", "c", 0x20)}));
    struct Case {
        const char* selection;
        std::set<std::string> extracted;
        int status;
    };
    const Case cases[] = {
        {"README", {"README"}, 0},
        {"readme", {"readme"}, 0},
        {"ascii_hello.txt", {}, 1},
        {"ASCII/hello.txt", {}, 1},
        {"ascii/hello.txt", {"ascii/hello.txt"}, 0},
        {"'ascii\\hello.txt'", {"ascii/hello.txt"}, 0},
        {"'docs/*.txt'", {"docs/a.txt"}, 0},
        {"docs/", {"docs/a.txt", "docs/b.md", "docs/sub/c.txt"}, 0},
        {"docs/sub", {"docs/sub/c.txt"}, 0},
        {"'d*'", {"docs/a.txt", "docs/b.md", "docs/sub/c.txt"}, 0},
        {"'*/*.md'", {"docs/b.md"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        // Files left from the previous case would be counted as extracted by this one.
        fs::remove_all(dir.path / "out");
        ToolRun x = tool(dir, std::string("x a.rar -o out ") + c.selection);
        EXPECT_EQ(x.status, c.status) << x.err;
        EXPECT_EQ(filesIn(dir.path / "out"), c.extracted);
    }
    EXPECT_EQ(tool(dir, "cat a.rar README").outText(), "upper");
    EXPECT_EQ(tool(dir, "cat a.rar readme").outText(), "lower");
    EXPECT_EQ(tool(dir, "cat a.rar ascii_hello.txt").status, 1);
}

// Ten entries, the kind a cut or a flipped byte is shown on.
std::vector<Entry> tenEntries()
{
    // The contents differ from entry to entry, so a mix-up shows. Entry 1 alone lies in a
    // directory, and the damage tests below rely on its name and on the order.
    std::vector<Entry> entries;
    for (int i = 0; i < 10; ++i)
        entries.push_back(dosEntry(i == 1 ? "ascii\\hello.txt" : "file" + std::to_string(i) + ".txt",
                                   "content of entry " + std::to_string(i), 0x20));
    return entries;
}

// The offset in archiveOf(entries) at which the block of the entry at index begins: 7 bytes of
// signature, 13 of main header, then the earlier blocks with their data. Index 0 gives 20. It
// holds just for an archive made from the same entries in the same order.
size_t blockStart(const std::vector<Entry>& entries, size_t index)
{
    size_t at = 7 + 13;
    for (size_t i = 0; i < index; ++i)
        at += kit::fileBlock(entries[i]).size();
    return at;
}

TEST(ArchiveRead, EntriesBeforeTheEndOfACutArchiveAreExtracted)
{
    TempDir dir("trox-archive-read");
    const std::vector<Entry> entries = tenEntries();
    Bytes whole = archiveOf(entries);
    struct Cut {
        const char* what;
        size_t at;
        size_t extracted;
        std::string said;
    };
    // Blocks count from 0, so a cut inside block 9 leaves nine whole entries and one inside block
    // 4 leaves four. The message has to name the byte where the broken header begins, not the byte
    // where the file ends.
    const Cut cuts[] = {
        {"10 bytes into the last header", blockStart(entries, 9) + 10, 9, "archive cut short: it ends inside"},
        {"inside the last entry's data", whole.size() - 3, 9, "'file9.txt': its data is cut short"},
        {"inside the fifth header", blockStart(entries, 4) + 20, 4, "at byte " + std::to_string(blockStart(entries, 4))},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path / "out");
        put(dir, "cut.rar", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(c.at)));
        ToolRun x = tool(dir, "x cut.rar -o out");
        EXPECT_EQ(x.status, 1);
        // With the cut inside the data of file9.txt most of its bytes are there, yet the count is
        // 9: a partly read entry must not stay on disk.
        EXPECT_EQ(filesIn(dir.path / "out").size(), c.extracted);
        EXPECT_TRUE(has(x.err, c.said)) << x.err;
        EXPECT_EQ(tool(dir, "t cut.rar").status, 1);
    }
}

// Changes one letter of a name and leaves the data alone, so the header's CRC is the only check
// that fails. The entry is skipped by default and delivered under its changed name with
// --keep-broken.
TEST(ArchiveRead, AnEntryWhoseHeaderFailsItsCrcIsExtractedOnlyWhenAsked)
{
    TempDir dir("trox-archive-read");
    const std::vector<Entry> entries = tenEntries();
    Bytes damaged = archiveOf(entries);
    // The name follows 32 bytes of fixed fields in these headers. Index 2 from there is the 'c' of
    // ascii.
    const size_t name = blockStart(entries, 1) + 32;
    damaged[name + 2] = 'b'; // ascii\hello.txt becomes asbii\hello.txt
    put(dir, "d.rar", damaged);

    ToolRun x = tool(dir, "x d.rar -o out");
    EXPECT_EQ(x.status, 1);
    EXPECT_TRUE(has(x.err, "damaged header: the file header of 'asbii\\hello.txt' at byte " +
                               std::to_string(blockStart(entries, 1))))
        << x.err;
    std::set<std::string> got = filesIn(dir.path / "out");
    EXPECT_EQ(got.size(), 9u);
    EXPECT_FALSE(fs::exists(dir.path / "out" / "asbii"));

    // --keep-broken changes what is written, not the verdict: the status stays 1, so a script
    // still learns that the archive is damaged.
    ToolRun kept = tool(dir, "x d.rar -o kept --keep-broken");
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(readText(dir.path / "kept" / "asbii" / "hello.txt"), "content of entry 1");
    EXPECT_TRUE(has(kept.outText(), "kept/asbii/hello.txt  (damaged, kept as --keep-broken asks)")) << kept.outText();
    EXPECT_EQ(tool(dir, "cat d.rar asbii/hello.txt").status, 1);
    EXPECT_EQ(tool(dir, "cat d.rar asbii/hello.txt --keep-broken").outText(), "content of entry 1");
}

// Overwrites one header field of file3.txt at a time. The reader has to report where that block
// starts and pick up again at a later header, since the damaged block may no longer say where it
// ends.
TEST(ArchiveRead, ReadingGoesOnPastAHeaderWhoseSizesAreDamaged)
{
    TempDir dir("trox-archive-read");
    const std::vector<Entry> entries = tenEntries();
    struct Damage {
        const char* what;
        size_t offset; // into the fourth block
        Bytes bytes;
    };
    // The offsets are those of the block header: type at 2, header size at 5, packed size at 7,
    // numbers with the low byte first. F0 FF FF 7F therefore reads as 0x7FFFFFF0, almost 2 GiB, in
    // an archive of a few hundred bytes.
    const Damage damages[] = {
        {"header size below 7", 5, {3, 0}},
        {"packed size far beyond the file", 7, {0xF0, 0xFF, 0xFF, 0x7F}},
        {"the block type", 2, {0x42}},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        Bytes damaged = archiveOf(entries);
        std::copy(d.bytes.begin(), d.bytes.end(), damaged.begin() + std::ptrdiff_t(blockStart(entries, 3) + d.offset));
        put(dir, "d.rar", damaged);
        fs::remove_all(dir.path / "out");
        ToolRun x = tool(dir, "x d.rar -o out");
        EXPECT_EQ(x.status, 1);
        EXPECT_TRUE(has(x.err, "at byte " + std::to_string(blockStart(entries, 3)))) << x.err;
        // Nine files means file4.txt to file9.txt were found behind the damage, beside the three
        // before it.
        EXPECT_EQ(filesIn(dir.path / "out").size(), 9u) << x.err;
        EXPECT_FALSE(fs::exists(dir.path / "out" / "file3.txt"));
    }
}

// Measures the tool's peak memory for x, t and cat first, then runs the same commands again to
// check their results. The 96 MiB entry is twice the bound of 48 MiB.
TEST(ArchiveRead, ALargeEntryStreamsThroughBoundedMemory)
{
    TempDir dir("trox-archive-read");
    constexpr uint32_t size = 96u << 20;
    put(dir, "big.rar", archiveOf({largeEntry("big.bin", size)}));
    // A small archive that declares 2 GiB: the data runs out long before.
    Entry declared = largeEntry("declared.bin", 1 << 20);
    declared.unpackedSize = 2u << 30;
    put(dir, "declared.rar", archiveOf({declared}));

    // First, while this process holds nothing large: a child starts its peak from
    // what its parent held. Half the entry: a tool that held an entry whole, or what
    // a header declares, is over it.
#if !defined(__SANITIZE_ADDRESS__) // its shadow and quarantine are in every peak
    constexpr long bound = 48 << 10; // KiB
    struct Case {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"x", "big.rar", "-o", "peak"}, 0},
        {{"t", "big.rar"}, 0},
        {{"cat", "big.rar", "big.bin"}, 0},
        {{"x", "declared.rar", "-o", "peak-declared"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        int status = -1;
        // This call fills in status, so it has to come before the check below. That check also
        // catches a tool that did not run: the peak is then -1, which would pass as below the
        // bound.
        EXPECT_LT(toolPeakKiB(dir, c.arguments, &status), bound);
        EXPECT_EQ(status, c.status);
    }
#endif

    ToolRun x = tool(dir, "x big.rar -o out");
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(fs::file_size(dir.path / "out" / "big.bin"), size);
    EXPECT_EQ(tool(dir, "t big.rar").status, 0);
    // Brings the whole 96 MiB of output into this process, one more reason for this part to follow
    // the measurements.
    ToolRun cat = tool(dir, "cat big.rar big.bin");
    EXPECT_EQ(cat.status, 0) << cat.err;
    EXPECT_EQ(cat.out.size(), size);
    ToolRun d = tool(dir, "x declared.rar -o out");
    EXPECT_EQ(d.status, 1);
    EXPECT_TRUE(has(d.err, "'declared.bin': damaged data")) << d.err;
    EXPECT_FALSE(fs::exists(dir.path / "out" / "declared.bin"));
}

TEST(ArchiveRead, QuietExtractionPrintsNothingAndCatTakesALongName)
{
    TempDir dir("trox-archive-read");
    std::vector<Entry> entries;
    for (int i = 0; i < 30; ++i)
        entries.push_back(dosEntry("f" + std::to_string(i), "x", 0x20));
    // 120 + 1 + 200 = 321 characters in total, while each part stays below the 255 bytes that
    // Linux file systems commonly allow for one name.
    const std::string longName = std::string(120, 'd') + "\\" + std::string(200, 'n');
    entries.push_back(dosEntry(longName, "far down", 0x20));
    put(dir, "q.rar", archiveOf(entries));
    ToolRun x = tool(dir, "x q.rar -q -o out");
    EXPECT_EQ(x.status, 0);
    EXPECT_TRUE(x.out.empty());
    EXPECT_EQ(x.err, "");
    EXPECT_EQ(filesIn(dir.path / "out").size(), 31u);
    std::string slashed = longName;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    ToolRun cat = tool(dir, "cat q.rar " + slashed);
    EXPECT_EQ(cat.status, 0) << cat.err;
    EXPECT_EQ(cat.outText(), "far down");
}

// Extracts a small Unix tree and compares it with a table written out by hand, then with what unar
// makes of the same archive if it is installed.
TEST(ArchiveRead, ATreeMadeOnUnixComesBackWithTimesModesLinksAndDirectories)
{
    TempDir dir("trox-archive-read");
    const uint32_t older = kit::dosTime(2019, 6, 30, 23, 59, 58);
    // As archivers write them: '\' between directories, and directories flagged as such too.
    auto directory = [](const std::string& name, uint32_t mode, uint32_t time) {
        Entry e = unixEntry(name, "", mode, time);
        e.flags = 0x00E0;
        return e;
    };
    put(dir, "tree.rar",
        archiveOf({directory("bin", 040755, older), unixEntry("bin\\run", "#!/bin/sh\necho hi\n", 0100755),
                   unixEntry("bin\\conf", "fixed", 0100444, older), unixEntry("bin\\latest", "run", 0120777),
                   unixEntry("bin\\up", "../docs/readme", 0120777), unixEntry("docs\\readme", "read me", 0100640),
                   directory("empty", 040700, older), directory("docs", 040751, someTime)}));
    ToolRun x = tool(dir, "x tree.rar -o ours");
    ASSERT_EQ(x.status, 0) << x.err;
    std::map<std::string, Node> ours = treeOf(dir.path / "ours");
    // Converts through mktime directly and not through entryTime, so that an error there cannot
    // hide by appearing on both sides.
    auto local = [](uint32_t dos) {
        std::tm tm{};
        tm.tm_year = int(dos >> 25) + 80;
        tm.tm_mon = int(dos >> 21 & 15) - 1;
        tm.tm_mday = int(dos >> 16 & 31);
        tm.tm_hour = int(dos >> 11 & 31);
        tm.tm_min = int(dos >> 5 & 63);
        tm.tm_sec = int(dos & 31) * 2;
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    };
    const std::time_t t = local(someTime), o = local(older);
    const std::map<std::string, Node> expected{
        {"bin", {'d', "", 0755, o}},
        {"bin/run", {'f', "#!/bin/sh\necho hi\n", 0755, t}},
        {"bin/conf", {'f', "fixed", 0444, o}},
        {"bin/latest", {'l', "run", 0, t}},
        {"bin/up", {'l', "../docs/readme", 0, t}},
        {"docs", {'d', "", 0751, t}},
        {"docs/readme", {'f', "read me", 0640, t}},
        {"empty", {'d', "", 0700, o}},
    };
    EXPECT_TRUE(ours == expected);
    // The comparison of the whole maps also catches paths too many; this loop repeats it by path
    // to name the one that differs. count is asked first because ours[name] would insert a missing
    // path.
    for (const auto& [name, node] : expected)
        EXPECT_TRUE(ours.count(name) && ours[name] == node) << name;
    if (haveUnar()) {
        // The independent extractor gives the same tree.
        std::string command = "unar -q -no-directory -o '" + (dir.path / "unar").string() + "' '" +
                              (dir.path / "tree.rar").string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::map<std::string, Node> theirs = treeOf(dir.path / "unar");
        EXPECT_EQ(theirs.size(), ours.size());
        for (auto& [name, node] : theirs) {
            // A path that ours lacks yields a zeroed Node here, whose kind matches none, so the
            // comparison below fails. It also grows ours, which is why the sizes are compared
            // before this loop.
            Node mine = ours[name];
            // unar gives the owner the write permission back; all else must agree.
            mine.mode |= node.mode & 0200;
            EXPECT_TRUE(node == mine) << name;
        }
    }
}

// Each bad link travels with a harmless file: the link is refused by name and the status is 1, but
// the file still arrives. The last part turns to an entry whose path runs through a link.
TEST(ArchiveRead, LinksThatLeadOutOfTheTargetAreRefused)
{
    struct Case {
        const char* name;
        const char* target;
    };
    // How far a target climbs is judged from the link's own directory: at the top one .. already
    // leaves the target, while deep/up needs two.
    const Case cases[] = {
        {"up", "../outside"},
        {"deep/up", "../../outside"},
        {"abs", "/etc/passwd"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("trox-archive-read");
        put(dir, "l.rar", archiveOf({unixEntry(c.name, c.target, 0120777), unixEntry("fine", "ok", 0100644)}));
        ToolRun x = tool(dir, "x l.rar -o out");
        EXPECT_EQ(x.status, 1);
        EXPECT_TRUE(has(x.err, std::string("refusing link '") + c.name + "'")) << x.err;
        EXPECT_FALSE(fs::is_symlink(dir.path / "out" / c.name));
        EXPECT_EQ(readText(dir.path / "out" / "fine"), "ok");
    }
    // A link made by the archive does not carry a later entry out of the target.
    TempDir dir("trox-archive-read");
    fs::create_directories(dir.path / "elsewhere");
    // hop itself is a permitted link, as inner lies within the target. hop/x is refused all the
    // same, although it would land in out/inner, because its path passes through a link.
    put(dir, "l.rar", archiveOf({unixEntry("hop", "inner", 0120777), unixEntry("inner", "", 040755),
                                 unixEntry("hop/x", "through", 0100644)}));
    ToolRun x = tool(dir, "x l.rar -o out");
    EXPECT_EQ(x.status, 1);
    EXPECT_TRUE(has(x.err, "is a symbolic link")) << x.err;
    EXPECT_FALSE(fs::exists(dir.path / "out" / "inner" / "x"));
}

} // namespace
