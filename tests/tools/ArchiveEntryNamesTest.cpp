// The archive tool's name rules: two-part names, selection, volume names and link targets.
#include "tools/archive/ArchiveListing.h"
#include "tools/archive/EntryPaths.h"
#include "tools/archive/ExtractedFiles.h"
#include "tools/archive/WideNames.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

// Feeds tables of names to the archive tool's name functions and compares each answer with the one
// in its row. The functions are called directly, with no archive or file made, and a mismatch is
// reported with its row while the loop goes on. Many rows sit in pairs on either side of a rule,
// so a changed rule shows as a particular row.
TEST(WideNames, EachKindOfCharacterDecodes)
{
    struct Case {
        const char* what;
        std::string stored;
        std::string name;
    };
    // The s suffix keeps the bytes after an embedded \0, where a plain literal would end. "\x00"
    // "caf" is split because c, a and f are hex digits and would join the escape. In the kind 1
    // row 04 is the high byte for 30 and 31, giving U+0430 and U+0431; in the kind 2 row AC 20,
    // low byte first, gives U+20AC.
    const Case cases[] = {
        {"text only", "plain.txt", "plain.txt"},
        {"the worked example", "caf_.txt\0\x00\x00" "caf\xE9\x00.txt"s, "café.txt"},
        {"kind 1, the shared high byte", "__\0\x04\x50\x30\x31"s, "аб"},
        {"kind 2, both bytes", "_\0\x00\x80\xAC\x20"s, "€"},
        {"kind 3, a run from the text", "abcdef\0\x00\xC0\x04"s, "abcdef"},
        {"kind 3, a run with a correction", "\x10\x11\0\x04\xC0\x80\x20"s, "аб"},
        {"a surrogate pair", "__\0\x00\xA0\x3D\xD8\x00\xDE"s, "\U0001F600"},
        {"cut inside a character", "ab\0\x00\x08" "ab\x41"s, "ab"},
        {"an empty wide part", "name\0"s, "name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeStoredName(c.stored), c.name) << c.what;
}

// Names made on DOS, OS/2 and Windows without a wide part are in the DOS code page;
// a Unix name's bytes are the file system's own.
TEST(WideNames, DosTextIsReadInTheDosCodePage)
{
    struct Case {
        const char* what;
        std::string stored;
        bool oemText;
        std::string name;
    };
    // A filled wide part wins over the code page: its E9 gives the é, not the text's 82.
    const Case cases[] = {
        {"text only", "caf\x82.txt", true, "café.txt"},
        {"letters, lines and signs", "\x8E\xE1\xB3\xC9\xF8\xFF", true, "Äß│╔°\u00A0"},
        {"an empty wide part", "\x9A" "ber\0"s, true, "Über"},
        {"the wide part first", "caf\x82.txt\0\x00\x00" "caf\xE9\x00.txt"s, true, "café.txt"},
        {"ASCII alike", "plain\\a.txt", true, "plain\\a.txt"},
        {"Unix bytes as they are", "caf\xC3\xA9.txt", false, "caf\xC3\xA9.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeStoredName(c.stored, c.oemText), c.name) << c.what;
}

// Slash and backslash match each other, and letter case counts. A directory selects what lies
// below it at any depth, but only by its whole name, while * stops at a separator.
TEST(EntryPaths, SelectionIsExactByPathDirectoryOrPattern)
{
    struct Case {
        const char* given;
        const char* stored;
        bool selected;
    };
    const Case cases[] = {
        {"README", "README", true},
        {"readme", "README", false},
        {"ascii_hello.txt", "ascii\\hello.txt", false},
        {"ascii/hello.txt", "ascii\\hello.txt", true},
        {"ascii\\hello.txt", "ascii/hello.txt", true},
        {"docs", "docs\\a.txt", true},
        {"docs/", "docs\\sub\\a.txt", true},
        {"doc", "docs\\a.txt", false},
        {"docs/*.txt", "docs\\a.txt", true},
        {"docs/*.txt", "docs\\sub\\a.txt", false},
        {"*.txt", "a.txt", true},
        {"d?cs", "docs\\a.txt", true},
        {"[a-c].txt", "b.txt", true},
        {"[a-c].txt", "d.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entrySelected(c.given, c.stored), c.selected) << c.given << " / " << c.stored;
}

// Old names count r00 to r99 and go on at s00. New ones keep their zeros, 09 to 10, and grow a
// digit when full, 99 to 100.
TEST(ArchiveListing, VolumesFollowInTheirNamingOrder)
{
    struct Case {
        const char* path;
        bool newNaming;
        const char* next;
    };
    const Case cases[] = {
        {"set.rar", false, "set.r00"},       {"set.r00", false, "set.r01"},
        {"set.r99", false, "set.s00"},       {"dir.d/set", false, "dir.d/set.r00"},
        {"set.part1.rar", true, "set.part2.rar"}, {"set.part09.rar", true, "set.part10.rar"},
        {"set.part9.rar", true, "set.part10.rar"}, {"set.part99.rar", true, "set.part100.rar"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextVolumeName(c.path, c.newNaming), c.next) << c.path;
}

// A target is followed from the link's own directory: for d/a, x/../../../b goes d/x, d, the root,
// then above it, and is refused.
TEST(ExtractedFiles, ALinkMayNotPointOutOfTheTarget)
{
    struct Case {
        const char* link;
        const char* target;
        bool inside;
    };
    const Case cases[] = {
        {"a", "b", true},
        {"d/a", "../b", true},
        {"d/e/a", "../../b/./c", true},
        {"a", "../b", false},
        {"d/a", "../../b", false},
        {"d/a", "x/../../../b", false},
        {"a", "/etc/passwd", false},
        {"a", "", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(linkStaysInside(c.link, c.target, &why), c.inside) << c.link << " -> " << c.target;
        // A reason is given exactly when the link is refused; why is new for each row, so none
        // carries over.
        EXPECT_EQ(why.empty(), c.inside);
    }
}
