// trox-tool archive on hand-made archives: two-part names, listings, sets of
// volumes, and the reasons it gives.
#include "data/Crc32.h"
#include "data/Settings.h"
#include "tests/tools/ArchiveToolRun.h"
#include "tests/tools/HandMadeArchives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using kit::Bytes;
using kit::Entry;

namespace {

// Writes small archives byte by byte into a temporary folder, runs the tool on them as a command,
// and checks its exit status, its output and the files it leaves. Entries are made whole first and
// then altered field by field, in flags, version, CRC or packed bytes, so that each archive
// differs from a good one in a known way. The volume sets come from volumeSet, which serves both
// the reading test and the failure table. Each test has its own folder, and the runs within one
// test share it.
TEST(ArchiveRead, TheWidePartOfATwoPartNameIsTheName)
{
    using namespace std::string_literals;
    TempDir dir("trox-archive-read");
    // "café.txt" as the format's worked example writes it, and "日本.txt" with kind 1.
    Entry cafe = dosEntry("caf_.txt\0\x00\x00" "caf\xE9\x00.txt"s, "coffee", 0x20);
    // 65 is the shared high byte and 60 holds the kinds 1, 2, 0, 0: E5 becomes U+65E5, 2C 67
    // becomes U+672C, then come the dot and t. The next kind byte, 00, covers x and t.
    Entry japan = dosEntry("__.txt\0"s + "\x65\x60\xE5\x2C\x67\x2E\x74\x00\x78\x74"s, "nihon", 0x20);
    // Marks the name as having two parts, text and wide, with a zero byte between them.
    cafe.flags = japan.flags = 0x0200;
    put(dir, "w.rar", archiveOf({cafe, japan}));
    ToolRun l = tool(dir, "l w.rar");
    EXPECT_TRUE(has(l.outText(), " café.txt\n")) << l.outText();
    EXPECT_TRUE(has(l.outText(), " 日本.txt\n")) << l.outText();
    ToolRun x = tool(dir, "x w.rar -o out");
    EXPECT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(readText(dir.path / "out" / "café.txt"), "coffee");
    EXPECT_EQ(readText(dir.path / "out" / "日本.txt"), "nihon");
    EXPECT_EQ(tool(dir, "cat w.rar café.txt").outText(), "coffee");
}

TEST(ArchiveRead, ADosNameWithoutAWidePartIsInTheDosCodePage)
{
    TempDir dir("trox-archive-read");
    // 0x82 is é in code page 437; the Windows entry has the flag of a two-part name
    // but no wide part.
    Entry dos = dosEntry("caf\x82.txt", "coffee", 0x20);
    // The literal is split because b and e are hex digits and would join the escape.
    Entry windows = dosEntry("docs\\\x9A" "ber.txt", "about", 0x20, 2);
    windows.flags = 0x0200;
    put(dir, "o.rar", archiveOf({dos, windows}));
    ToolRun l = tool(dir, "l o.rar");
    EXPECT_TRUE(has(l.outText(), " café.txt\n")) << l.outText();
    EXPECT_TRUE(has(l.outText(), " docs\\Über.txt\n")) << l.outText();
    ToolRun x = tool(dir, "x o.rar -o out");
    EXPECT_EQ(x.status, 0) << x.err;
    // The listing keeps the stored backslash, but extraction takes it as a directory separator.
    EXPECT_EQ(filesIn(dir.path / "out"), (std::set<std::string>{"café.txt", "docs/Über.txt"}));
    EXPECT_EQ(readText(dir.path / "out" / "docs" / "Über.txt"), "about");
    EXPECT_EQ(tool(dir, "cat o.rar café.txt").outText(), "coffee");
}

TEST(ArchiveRead, ListingsShowDatesModesAndTheTechnicalFields)
{
    TempDir dir("trox-archive-read");
    Entry packed = largeEntry("big.bin", 5000);
    // The solid mark, looked for below as S in the long listing and as true in the JSON.
    packed.flags = 0x0010;
    // The seconds are even because DOS times count them in steps of two.
    put(dir, "m.rar", archiveOf({unixEntry("run", "x", 0100755, kit::dosTime(2026, 12, 31, 23, 59, 58)), packed}));
    ToolRun l = tool(dir, "l m.rar");
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_TRUE(has(l.outText(), "-rwxr-xr-x          1          1 100.0%  2026-12-31 23:59:58  run\n")) << l.outText();
    ToolRun v = tool(dir, "l -v m.rar");
    ASSERT_EQ(v.status, 0) << v.err;
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", packed.crc);
    for (const std::string& part : std::vector<std::string>{"Unix ", "MS-DOS", "stored", "m3 ", crc, " S "})
        EXPECT_TRUE(has(v.outText(), part)) << part << " not in\n" << v.outText();
    ToolRun j = tool(dir, "l --json m.rar");
    ASSERT_EQ(j.status, 0) << j.err;
    for (const char* part : {"\"name\": \"run\"", "\"mode\": \"-rwxr-xr-x\"", "\"modified\": \"2026-12-31 23:59:58\"",
                             "\"host\": \"MS-DOS\"", "\"solid\": true", "\"size\": 5000"})
        EXPECT_TRUE(has(j.outText(), part)) << part << " not in\n" << j.outText();
    if (std::system("command -v python3 >/dev/null 2>&1") == 0) {
        // Reads the stdout file the tool run left in the folder, so no other run may come between
        // this and the JSON listing.
        std::string check = "python3 -c 'import json,sys; d=json.load(sys.stdin); assert len(d[\"entries\"]) == 2' <'" +
                            (dir.path / "stdout").string() + "'";
        EXPECT_EQ(std::system(check.c_str()), 0) << j.outText();
    }
    fs::path fixture = fs::path(TROX_FIXTURES_DIR) / "rar20" / "rar202-comment-nopsw.rar";
    if (fs::exists(fixture)) {
        EXPECT_TRUE(has(tool(dir, "l -v '" + fixture.string() + "'").outText(), "comment: RARcomment"));
    }
}

// One entry split over three volumes, a whole one before it and one after.
struct VolumeSet {
    std::vector<Bytes> volumes;
    std::string content;
};


VolumeSet volumeSet(bool newNaming)
{
    VolumeSet set;
    // 6010 bytes, with a different letter on each side of the middle, so parts joined in the wrong
    // order or cut short cannot compare equal.
    set.content = std::string(3000, 's') + "the middle" + std::string(3000, 'e');
    const Entry whole = kit::stored("split.txt", kit::text(set.content));
    // 0x0001 marks the archive as a volume of a set; 0x0010 says the set uses the partN names.
    const uint16_t main = uint16_t(0x0001 | (newNaming ? 0x0010 : 0));
    // Cuts the packed bytes from..to out of the whole entry. The copy keeps the whole entry's
    // name, size and CRC unless ownCrc asks for one over this part alone. Flag 0x0002 says the
    // entry goes on in the next volume, 0x0001 that it began in an earlier one, and the middle
    // part has both.
    auto part = [&](size_t from, size_t to, uint16_t flags, bool ownCrc) {
        Entry p = whole;
        p.packed.assign(whole.packed.begin() + std::ptrdiff_t(from), whole.packed.begin() + std::ptrdiff_t(to));
        p.flags = flags;
        if (ownCrc)
            p.crc = crc32(p.packed.data(), p.packed.size());
        return p;
    };
    // A part that goes on carries the whole entry's CRC or its own: archivers write either.
    set.volumes.push_back(archiveOf({dosEntry("first.txt", "before the split", 0x20), part(0, 2000, 0x0002, false)}, main));
    set.volumes.push_back(archiveOf({part(2000, 4500, 0x0003, true)}, main));
    set.volumes.push_back(
        archiveOf({part(4500, whole.packed.size(), 0x0001, false), dosEntry("last.txt", "after the split", 0x20)}, main));
    return set;
}

TEST(ArchiveRead, AVolumeSetIsReadAsOneArchive)
{
    for (bool newNaming : {false, true}) {
        SCOPED_TRACE(newNaming ? "name.partN.rar" : "name.rar, name.r00");
        TempDir dir("trox-archive-read");
        VolumeSet set = volumeSet(newNaming);
        const std::vector<std::string> names = newNaming ? std::vector<std::string>{"s.part1.rar", "s.part2.rar", "s.part3.rar"}
                                                         : std::vector<std::string>{"s.rar", "s.r00", "s.r01"};
        for (size_t i = 0; i < 3; ++i)
            put(dir, names[i], set.volumes[i]);
        ToolRun l = tool(dir, "l " + names[0]);
        ASSERT_EQ(l.status, 0) << l.err;
        // The split entry counts once, between the first and the last.
        EXPECT_TRUE(has(l.outText(), "3 entries")) << l.outText();
        EXPECT_EQ(tool(dir, "t " + names[0]).status, 0);
        ToolRun x = tool(dir, "x " + names[0] + " -o out");
        EXPECT_EQ(x.status, 0) << x.err;
        EXPECT_EQ(readText(dir.path / "out" / "split.txt"), set.content);
        EXPECT_EQ(readText(dir.path / "out" / "first.txt"), "before the split");
        EXPECT_EQ(readText(dir.path / "out" / "last.txt"), "after the split");
        EXPECT_EQ(tool(dir, "cat " + names[0] + " split.txt").outText(), set.content);

        // A damaged middle part shows at its own CRC.
        Bytes bad = set.volumes[1];
        // Skips the 7-byte marker, the 13-byte main header, the 32 fixed bytes of the entry header
        // and the 9 letters of split.txt, then goes 100 bytes into the data. The headers stay
        // whole, so only the data's CRC can tell.
        bad[7 + 13 + 32 + 9 + 100] ^= 1;
        put(dir, names[1], bad);
        ToolRun t = tool(dir, "t " + names[0]);
        EXPECT_EQ(t.status, 1);
        EXPECT_TRUE(has(t.err, "'split.txt': damaged data")) << t.err;

        fs::remove(dir.path / names[2]);
        // The good middle part goes back, so that the missing third volume is the only fault left.
        put(dir, names[1], set.volumes[1]);
        // Without this the split.txt of the earlier full extraction would still be there and spoil
        // the check of what is left behind.
        fs::remove_all(dir.path / "out");
        ToolRun missing = tool(dir, "x " + names[0] + " -o out");
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(errorLines(missing.err), 1u) << missing.err;
        EXPECT_TRUE(has(missing.err, "volume " + names[2] + " is missing")) << missing.err;
        // The entry that was whole stays, and the unfinished split.txt is not left in the folder.
        EXPECT_EQ(filesIn(dir.path / "out"), std::set<std::string>{"first.txt"});
    }
}

TEST(ArchiveRead, EachFailureSaysWhy)
{
    TempDir dir("trox-archive-read");
    Entry old = kit::compressed("old.txt", kit::text("packed the old way"), kit::text("x"));
    // The version is stored as ten times its number: 15 is told as 1.5 and 29 below as 2.9.
    old.version = 15;
    Entry newer = kit::stored("newer.txt", kit::text("x"));
    newer.version = 29;
    Entry encrypted = kit::stored("secret.txt", kit::text("hidden"));
    encrypted.packed = kit::encipher(encrypted.packed, "not the default");
    // Marks the entry as encrypted; without a passphrase given, the tool tries the default one
    // first.
    encrypted.flags = 0x0004;
    Entry damaged = kit::stored("damaged.txt", kit::text("bytes"));
    // The bytes stay good and the recorded CRC is made wrong, which the tool reports as damaged
    // data.
    damaged.crc ^= 1;
    put(dir, "r.rar", archiveOf({old, newer, encrypted, damaged}));
    // The last volume of a set, alone and under the second one's name: it opens with the tail of
    // split.txt, whose beginning is nowhere in the folder.
    put(dir, "s.r00", volumeSet(false).volumes[2]);
    struct Case {
        const char* command;
        const char* said;
    };
    const Case cases[] = {
        {"x r.rar -o out old.txt", "'old.txt': packed with the version 1.5 method, which this tool cannot unpack"},
        {"x r.rar -o out newer.txt", "'newer.txt': needs version 2.9 of the format"},
        {"x r.rar -o out secret.txt", "the show's default passphrase was tried and does not open it; give its passphrase "
                                      "with --passphrase-file FILE"},
        {"x r.rar -o out secret.txt -p wrong", "'secret.txt': wrong passphrase, or damaged data"},
        {"x r.rar -o out damaged.txt", "'damaged.txt': damaged data (it does not match its CRC)"},
        {"x s.r00 -o out", "'split.txt': it begins in a volume before s.r00; start from the first volume of the set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ToolRun r = tool(dir, c.command);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.err, c.said)) << r.err;
        // One failure, one line of explanation, with no follow-up errors.
        EXPECT_EQ(errorLines(r.err), 1u) << r.err;
    }
    // All the runs above share out, so this also shows that none of the refused entries left a
    // file.
    EXPECT_EQ(filesIn(dir.path / "out"), std::set<std::string>{"last.txt"}) << "only the whole entry after the split";
    // The same entry opens with its right passphrase, so the refusals above came from the
    // passphrase and not from the data.
    EXPECT_EQ(tool(dir, "cat r.rar secret.txt --passphrase 'not the default'").outText(), "hidden");
}

TEST(ArchiveRead, TheShowsOwnPassphraseIsTriedWhenNoneIsGiven)
{
    TempDir dir("trox-archive-read");
    Entry e = kit::stored("peto.ob3", kit::text("mesh bytes"));
    e.packed = kit::encipher(e.packed, archivePassphrase().cStr());
    e.flags = 0x0004;
    put(dir, "blow.job", archiveOf({e}));
    // The variable is taken out of the tool's environment, so a passphrase set where the tests run
    // cannot stand in for the default.
    EXPECT_EQ(tool(dir, "t blow.job", {}, "env -u TROX_ARCHIVE_PASSPHRASE").status, 0);
    EXPECT_EQ(tool(dir, "cat blow.job peto.ob3", {}, "env -u TROX_ARCHIVE_PASSPHRASE").outText(), "mesh bytes");
}

} // namespace
