// Entry-name matching: case, the three separators, and whole names only.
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

TEST(ArchiveNames, EmbeddedZeroIsPartOfTheName)
{
    using namespace std::string_view_literals;
    EXPECT_FALSE(namesMatch("peto.ob3"sv, "peto.ob3\0x"sv));
}
