// Entry-name matching: case, the three separators, and whole names only, up to a zero byte.
#include "data/ArchiveNames.h"

#include <gtest/gtest.h>

TEST(ArchiveNames, MatchingRules)
{
    struct Case {
        const char* requested;
        const char* stored;
        bool match;
    } cases[] = {
        {"peto.ob3", "peto.ob3", true},
        {"peto.ob3", "PETO.OB3", true},
        {"PeTo.Ob3", "pEtO.oB3", true},
        {"dir/peto.ob3", "dir\\peto.ob3", true},
        {"dir/peto.ob3", "dir_peto.ob3", true},
        {"dir_peto.ob3", "DIR\\PETO.OB3", true},
        {"peto.ob3", "data\\peto.ob3", false},
        {"peto.ob3", "peto.ob", false},
        {"peto.ob3", "peto.ob3 ", false},
        {"", "", true},
        {"\xe4.ob3", "\xc4.ob3", false}, // only ASCII letters fold
        {"a-b", "a_b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesMatch(c.requested, c.stored), c.match) << c.requested << " / " << c.stored;
}

TEST(ArchiveNames, TheNameEndsAtItsFirstZeroByte)
{
    using namespace std::string_view_literals;
    // Names with non-ASCII characters are stored as text, a zero byte, then a wide form.
    EXPECT_TRUE(namesMatch("peto.ob3"sv, "peto.ob3\0\x01\x70"sv));
    EXPECT_TRUE(namesMatch("PETO.OB3\0"sv, "peto.ob3"sv));
    EXPECT_TRUE(namesMatch(""sv, "\0peto.ob3"sv));
    EXPECT_FALSE(namesMatch("peto.ob3"sv, "peto.ob\0" "3"sv));
    EXPECT_FALSE(namesMatch("peto"sv, "peto.ob3\0"sv));
}
