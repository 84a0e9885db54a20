// The encoder's parts on their own: length-limited codes, and LZ tokens that
// expand back to their input under the decoder's rules and use the whole alphabet.
#include "data/HuffmanCode.h"
#include "data/LzParser.h"
#include "data/LzSymbols.h"
#include "data/MatchFinder.h"
#include "data/TableSetWriter.h"
#include "WriterCorpus.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace lz;

// Checks the pieces of the LZ encoder one at a time, using generated data from the corpus helpers.
// Huffman lengths are held to a size limit and to a full code space, which is what a sum of
// 2^-length equal to 1 shows. Table sets are written twice through one shared history, so the
// order of those writes matters. The match finder is compared with an untouched twin after a
// rollback. The parser's tokens are run through a small model of the decoder, which must return
// the exact input.
double kraftSum(const std::vector<uint8_t>& lengths)
{
    double sum = 0;
    for (uint8_t l : lengths)
        if (l)
            sum += 1.0 / double(1u << l);
    return sum;
}

TEST(HuffmanCode, LengthsAreLimitedCompleteAndOptimal)
{
    // Fibonacci counts give the deepest Huffman tree for their number of symbols: 40 of them reach
    // depth 39, so a length limit has to act.
    std::vector<uint32_t> fibonacci{1, 1};
    while (fibonacci.size() < 40)
        fibonacci.push_back(fibonacci[fibonacci.size() - 1] + fibonacci[fibonacci.size() - 2]);
    struct Case {
        const char* label;
        std::vector<uint32_t> counts;
        std::vector<uint8_t> expected; // empty: only the limits are checked
    };
    // Each expected row fills the code space: {3, 3, 2, 1} gives 1/8 + 1/8 + 1/4 + 1/2 = 1. With
    // fewer than two used symbols, unused ones are given length 1 to complete the code.
    const Case cases[] = {
        {"skewed", {1, 1, 2, 4}, {3, 3, 2, 1}},
        {"even", {5, 5, 5, 5}, {2, 2, 2, 2}},
        {"one symbol", {0, 0, 9, 0}, {1, 0, 1, 0}},
        {"no symbol", {0, 0, 0}, {1, 1, 0}},
        {"fibonacci", fibonacci, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> lengths = codeLengths(c.counts);
        if (!c.expected.empty()) {
            EXPECT_EQ(lengths, c.expected) << c.label;
        }
        for (uint8_t l : lengths) {
            EXPECT_LE(l, maxCodeLength) << c.label;
        }
        // An exact 1 means no bit pattern is left over and none is claimed twice.
        EXPECT_DOUBLE_EQ(kraftSum(lengths), 1.0) << c.label;
        for (size_t i = 0; i < c.counts.size(); ++i) {
            if (c.counts[i]) {
                EXPECT_GT(lengths[i], 0) << c.label << " symbol " << i;
            }
        }
    }
    // The limit costs the Fibonacci counts something, but only a little.
    std::vector<uint8_t> limited = codeLengths(fibonacci);
    // The longest code sits right at the limit, which proves that the limit really took effect for
    // these counts.
    EXPECT_EQ(*std::max_element(limited.begin(), limited.end()), maxCodeLength);
    // A limit of 39 is no restriction for 40 symbols, so this second total is the true optimum to
    // measure against.
    uint64_t bits = codedBits(fibonacci, limited), unlimited = codedBits(fibonacci, codeLengths(fibonacci, 39));
    EXPECT_GE(bits, unlimited);
    EXPECT_LT(double(bits), double(unlimited) * 1.01);
}

TEST(HuffmanCode, CanonicalCodesFollowLengthThenSymbol)
{
    std::vector<uint8_t> lengths{2, 1, 3, 3, 0};
    // Length 1 goes first and gets 0. Each longer length continues from the next code shifted
    // left: (0 + 1) << 1 = 10, then (10 + 1) << 1 = 110, and 111 for the next symbol. The unused
    // symbol keeps 0.
    EXPECT_EQ(canonicalCodes(lengths), (std::vector<uint16_t>{0b10, 0b0, 0b110, 0b111, 0}));
}

TEST(TableSetWriter, RepeatedTablesGoAsDifferences)
{
    std::vector<uint32_t> counts(lzTableSize, 0);
    // Only every third symbol is used, so the lengths mix zeros with varied values.
    for (int i = 0; i < lzTableSize; i += 3)
        counts[size_t(i)] = uint32_t(1 + (i * 7919) % 1000);
    std::vector<uint8_t> lengths = codeLengths(counts);
    TableSetHistory history;
    BitWriter first, second, other;
    writeTableSet(first, history, 0, lengths);
    writeTableSet(second, history, 0, lengths);
    EXPECT_EQ(first.bytes[0] >> 6, 0) << "LZ mode, absolute lengths";
    EXPECT_EQ(second.bytes[0] >> 6, 1) << "LZ mode, differences";
    // Sending the same lengths again must take less than two thirds of the bits.
    EXPECT_LT(second.bitCount() * 3, first.bitCount() * 2);
    // A set of another size (multimedia, two channels) cannot be sent as differences.
    writeTableSet(other, history, 2, std::vector<uint8_t>(2 * audioTableSize, 9));
    EXPECT_EQ(other.bytes[0] >> 4, 0b1001) << "multimedia, absolute, two channels";
}

TEST(MatchFinder, RolledBackTrialLeavesNoTrace)
{
    std::vector<uint8_t> data = corpus::records(400000, 9);
    MatchFinder plain, tried;
    plain.insertUpTo(data.data(), 200000, data.size());
    tried.insertUpTo(data.data(), 200000, data.size());
    // The trial inserts the very range that the loop below then searches, so an entry surviving
    // the rollback would show up as a differing candidate or pair.
    tried.beginTrial();
    tried.insertUpTo(data.data(), 260000, data.size());
    tried.rollBack();
    std::vector<MatchCandidate> a, b;
    size_t found = 0;
    for (size_t pos = 200000; pos < 260000; pos += 97) {
        plain.insertUpTo(data.data(), pos, data.size());
        tried.insertUpTo(data.data(), pos, data.size());
        plain.find(data.data(), pos, data.size(), maxMatch, maxDistance, 64, a);
        tried.find(data.data(), pos, data.size(), maxMatch, maxDistance, 64, b);
        // Stops the test on a size mismatch, because the loop below indexes both lists by the size
        // of the first.
        ASSERT_EQ(a.size(), b.size()) << pos;
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].length, b[i].length) << pos;
            EXPECT_EQ(a[i].distance, b[i].distance) << pos;
        }
        EXPECT_EQ(plain.lastPair(data.data(), pos), tried.lastPair(data.data(), pos)) << pos;
        found += a.size();
    }
    // Guards against an empty comparison: two finders that found nothing would agree as well.
    EXPECT_GT(found, 100u);
}

// Expands tokens as the decoder does, keeping its distance history.
std::vector<uint8_t> expand(const std::vector<LzToken>& tokens, std::vector<uint8_t> out)
{
    // The last four distances form a ring; count is the total ever entered, and its low two bits
    // pick the slot to overwrite next.
    uint32_t old[4] = {}, count = 0, lastDist = 0, lastLen = 0;
    auto copy = [&](uint32_t length, uint32_t distance) {
        lastDist = distance;
        old[count++ & 3] = distance;
        lastLen = length;
        // Copying byte by byte lets a match overlap its own output, so distance 1 repeats the last
        // byte. A distance reaching before the start yields the filler 0xEE.
        for (uint32_t i = 0; i < length; ++i)
            out.push_back(distance <= out.size() ? out[out.size() - distance] : 0xEE);
    };
    for (const LzToken& t : tokens) {
        int s = t.symbol;
        if (s < 256) {
            out.push_back(uint8_t(s));
        } else if (s == 256) {
            // Passing through copy enters the same distance in the ring once more, as the decoder
            // tests also expect.
            copy(lastLen, lastDist);
        } else if (s < 261) {
            // Symbol 257 takes the newest distance (count - 1) and 260 the oldest (count - 4). It
            // is read before copy overwrites a slot.
            uint32_t d = old[(count - uint32_t(s - 256)) & 3];
            uint32_t length = lengthBase[t.slot] + 2 + t.lengthExtra;
            // Far distances lengthen the copy by one byte per threshold reached: 0x101 adds 1,
            // 0x2000 makes it 2 and 0x40000 makes it 3.
            length += (d >= 0x40000) + (d >= 0x2000) + (d >= 0x101);
            copy(length, d);
        } else if (s < 269) {
            // For these two-byte matches lengthExtra holds the offset within the distance range,
            // not a length.
            copy(2, shortBase[s - 261] + 1 + t.lengthExtra);
        } else {
            uint32_t length = lengthBase[s - 270] + 3 + t.lengthExtra;
            // Here slot selects the distance; for symbols 257 to 260 it selects the length.
            uint32_t d = distanceBase[t.slot] + 1 + t.distanceExtra;
            length += (d >= 0x40000) + (d >= 0x2000);
            copy(length, d);
        }
    }
    return out;
}

TEST(LzParser, TokensExpandToTheInputAndUseEveryKind)
{
    std::vector<uint8_t> history = corpus::text(20000, 5);
    std::vector<uint8_t> data = history;
    for (auto part : {corpus::records(700000, 3), corpus::text(100000, 8), corpus::mesh(50)})
        data.insert(data.end(), part.begin(), part.end());
    LzParser parser;
    MatchHistory matches;
    SymbolCosts costs;
    std::vector<LzToken> tokens;
    // The first 20000 bytes produce no tokens but stay available as match sources, so expand must
    // be given them as its starting output.
    parser.skipTo(data.data(), history.size(), data.size());
    parser.parse(data.data(), history.size(), data.size(), data.size(), matches, costs, tokens);
    EXPECT_TRUE(expand(tokens, history) == data);

    std::set<int> kinds;
    bool farMatch = false;
    for (const LzToken& t : tokens) {
        // All literals count as kind 0 and all new matches as 270; the symbols between keep their
        // own number.
        kinds.insert(t.symbol < 256 ? 0 : t.symbol < 270 ? t.symbol : 270);
        farMatch |= t.symbol >= 270 && t.slot >= 36; // 262144 bytes back or more
    }
    // 269 is left out because it switches tables and copies nothing.
    for (int kind : {0, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 270})
        EXPECT_TRUE(kinds.count(kind)) << "symbol kind " << kind << " never used";
    EXPECT_TRUE(farMatch);
}

} // namespace
