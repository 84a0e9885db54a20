// Prefix codes built from code lengths decode every symbol's canonical code, short
// ones in one lookup, whatever the shape of the code.
#include "data/DecodeTable.h"

#include "ArchiveKit.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Builds a DecodeTable from many sets of code lengths and decodes every coded symbol through a
// hand-filled BitInput. The expected codes come from kit::Code::canonical, so the table is checked
// against a separate construction. Each decode must return the symbol, consume exactly its code's
// bits and agree with the quick table. The sets mix hand-picked shapes with random ones.
struct CodeCase {
    std::string name;
    std::vector<uint8_t> lengths;
};

std::vector<uint8_t> repeated(std::initializer_list<std::pair<int, uint8_t>> runs)
{
    std::vector<uint8_t> lengths;
    for (auto [count, length] : runs)
        lengths.insert(lengths.end(), size_t(count), length);
    return lengths;
}

// Lengths drawn at random, each kept only while the code still fits its 16 bits.
std::vector<uint8_t> randomFitting(std::mt19937& rng, int count)
{
    std::vector<uint8_t> lengths(size_t(count), 0);
    uint32_t room = 1u << 15; // in units of a 15-bit code
    for (uint8_t& l : lengths) {
        uint8_t b = uint8_t(rng() % 16);
        // A code of b bits uses 1 << (15 - b) units, so two 1-bit codes (16384 each) fill the room
        // and later symbols stay at 0. A drawn 0 must be skipped, or it would claim all 32768
        // units.
        if (b && (1u << (15 - b)) <= room) {
            l = b;
            room -= 1u << (15 - b);
        }
    }
    return lengths;
}

std::vector<CodeCase> cases()
{
    std::vector<CodeCase> c = {
        {"one symbol", repeated({{5, 0}, {1, 1}, {292, 0}})},
        {"two of one bit", repeated({{1, 1}, {1, 1}})},
        {"complete, from 1 to 15 bits", repeated({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8},
                                                  {1, 9}, {1, 10}, {1, 11}, {1, 12}, {1, 13}, {1, 14}, {2, 15}})},
        {"flat 9 bits, incomplete", repeated({{298, 9}})},
        {"short and long mixed", repeated({{4, 3}, {16, 6}, {64, 10}, {100, 12}, {114, 14}})},
        {"all 15 bits", repeated({{298, 15}})},
        {"empty", repeated({{298, 0}})},
    };
    // Fixed seed, so a failing "random" case comes back on the next run.
    std::mt19937 rng(20270102);
    for (int i = 0; i < 20; ++i)
        c.push_back({"random " + std::to_string(i), randomFitting(rng, 1 + int(rng() % 298))});
    return c;
}

TEST(DecodeTable, EveryCodeDecodesToItsSymbolAndShortOnesInOneLookup)
{
    std::mt19937 rng(7);
    for (const CodeCase& c : cases()) {
        SCOPED_TRACE(c.name);
        DecodeTable table;
        buildDecodeTable(c.lengths.data(), table, int(c.lengths.size()));
        const kit::Code code = kit::Code::canonical(c.lengths);
        for (size_t s = 0; s < c.lengths.size(); ++s) {
            const int b = c.lengths[s];
            // Length 0 means no code, and the shift by 32 - b below would be undefined.
            if (b == 0)
                continue;
            // Different bits after the code must not change the result.
            for (int tail = 0; tail < 4; ++tail) {
                // The code left-aligned in a 32-bit word, random bits after it.
                const uint32_t word = code.codes[s] << (32 - b) | (uint32_t(rng()) >> b);
                BitInput in{};
                for (int k = 0; k < 4; ++k)
                    in.bytes[k] = uint8_t(word >> (24 - 8 * k));
                in.inTop = in.inEnd = BitInput::bufferSize;
                ASSERT_EQ(decodeSymbol(table, in), s) << "length " << b;
                ASSERT_EQ(in.inPos * 8 + in.inBit, b);
                const uint16_t quick = table.quick[word >> (32 - DecodeTable::quickBits)];
                // Symbol above the low four bits, length in them: symbol 5 with 3 bits gives 83.
                // Longer codes must leave 0, which no short code yields.
                ASSERT_EQ(quick, b <= DecodeTable::quickBits ? uint16_t(s << 4 | b) : 0) << "length " << b;
            }
        }
    }
}

} // namespace
