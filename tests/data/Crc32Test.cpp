// The CRC-32 against its published check values.
#include "data/Crc32.h"

#include <gtest/gtest.h>

#include <string>

TEST(Crc32, MatchesPublishedCheckValues)
{
    // The empty input is a case of its own: with no bytes to work on, the start and finish steps
    // must cancel out to 0.
    struct Case {
        std::string input;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crc32(c.input.data(), c.input.size()), c.crc) << '"' << c.input << '"';
}

TEST(Crc32, RunningUpdateEqualsWholeBuffer)
{
    std::string s = "123456789";
    // The unfinished state is carried over the cut after four bytes. Finishing comes once, at the
    // end.
    uint32_t state = crc32Update(crc32Start, s.data(), 4);
    state = crc32Update(state, s.data() + 4, 5);
    EXPECT_EQ(crc32Finish(state), 0xCBF43926u);
    EXPECT_EQ(crc32Table()[1], 0x77073096u);
}
