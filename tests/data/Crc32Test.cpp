// The CRC-32 against its published check values.
#include "data/Crc32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks the CRC three ways: whole buffers against known values, a state carried over two calls,
// and buffers of many lengths and starts against a byte-by-byte loop. That loop reads the same
// crc32Table(), so it shows agreement only; the fixed values in the first two tests pin the result
// itself.
TEST(Crc32, MatchesPublishedCheckValues)
{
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
    uint32_t state = crc32Update(crc32Start, s.data(), 4);
    // The raw state goes straight into the next call; crc32Finish comes once, after the last
    // piece.
    state = crc32Update(state, s.data() + 4, 5);
    EXPECT_EQ(crc32Finish(state), 0xCBF43926u);
    EXPECT_EQ(crc32Table()[1], 0x77073096u);
}

TEST(Crc32, EveryLengthAndStartAgreesWithTheByteByByteRule)
{
    // Long buffers take a faster path than short ones; both must give the plain rule's CRC.
    std::vector<uint8_t> bytes(5000);
    uint32_t seed = 99;
    for (uint8_t& b : bytes)
        b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    auto plain = [](uint32_t state, const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            state = crc32Table()[(state ^ p[i]) & 0xFF] ^ (state >> 8);
        return state;
    };
    for (size_t start : {0, 1, 7, 15})
        for (size_t n = 0; n + start <= bytes.size(); n += n < 300 ? 1 : 997)
            ASSERT_EQ(crc32Update(0x12345678u, bytes.data() + start, n), plain(0x12345678u, bytes.data() + start, n))
                << "start " << start << ", " << n << " bytes";
}
