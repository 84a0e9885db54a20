// The unpack decoder on hand-made packed streams, one per kind of symbol.
#include "data/UnpackDecoder.h"

#include "ArchiveKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

using kit::Bytes;
using kit::VectorInput;
using kit::StreamWriter;

namespace {

struct Decoded {
    bool complete;
    Bytes out;
};

Decoded decode(UnpackDecoder& decoder, const Bytes& packed, uint32_t size, bool solid = false)
{
    VectorInput input(packed);
    Bytes buffer(size);
    UnpackOutput out{buffer.data(), 0};
    bool complete = decoder.unpack(input, UnpackEntry{solid, size, &out});
    buffer.resize(out.count);
    return {complete, buffer};
}

Decoded decode(const Bytes& packed, uint32_t size)
{
    auto decoder = std::make_unique<UnpackDecoder>();
    return decode(*decoder, packed, size);
}

// What the decoded bytes must be: literal bytes and plain LZ copies.
struct Model {
    Bytes out;
    void literal(uint8_t b) { out.push_back(b); }
    void copy(uint32_t length, uint32_t distance)
    {
        for (uint32_t i = 0; i < length; ++i)
            out.push_back(out[out.size() - distance]);
    }
};

StreamWriter flatWriter()
{
    StreamWriter w;
    w.lzTables(kit::flatLzLengths());
    return w;
}

void literals(StreamWriter& w, Model& m, const Bytes& bytes)
{
    for (uint8_t b : bytes) {
        w.literal(b);
        m.literal(b);
    }
}

// The distance slot and extra bits of a distance, from the format's base table.
void distanceCode(StreamWriter& w, uint32_t distance)
{
    uint32_t base = 0;
    for (int d = 0; d < 48; ++d) {
        int bits = d < 4 ? 0 : std::min(16, d / 2 - 1);
        if (distance - 1 < base + (1u << bits)) {
            w.dd.write(w.bits, d);
            w.extra(distance - 1 - base, bits);
            return;
        }
        base += 1u << bits;
    }
    FAIL() << "distance out of range";
}

} // namespace

TEST(UnpackDecoder, LiteralsAndOverlappingMatches)
{
    StreamWriter w = flatWriter();
    Model m;
    literals(w, m, kit::text("ab"));
    w.match(10, 1); // ten more of the byte before
    m.copy(10, 1);
    w.match(7, 3);
    m.copy(7, 3);
    Decoded d = decode(w.finish(), uint32_t(m.out.size()));
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(std::string(d.out.begin(), d.out.end()), "abbbbbbbbbbbbbbbbbb");
    EXPECT_EQ(d.out, m.out);
}

TEST(UnpackDecoder, RepeatedMatchAndOlderDistances)
{
    StreamWriter w = flatWriter();
    Model m;
    literals(w, m, kit::noise(16, 1));
    std::deque<uint32_t> history; // most recent first
    auto newMatch = [&](uint32_t length, uint32_t distance) {
        w.match(length, distance);
        m.copy(length, distance);
        history.push_front(distance);
    };
    uint32_t lastLength = 0;
    auto older = [&](int s, int slot) { // slots below 8 carry no extra bits
        uint32_t distance = history[size_t(s - 257)];
        w.symbol(s);
        w.rd.write(w.bits, slot);
        lastLength = uint32_t(slot) + 2;
        m.copy(lastLength, distance);
        history.push_front(distance);
    };
    newMatch(3, 16);
    newMatch(4, 9);
    newMatch(5, 3);
    newMatch(3, 12);
    older(257, 1);
    older(260, 2);
    w.symbol(256); // the last length and distance again, entered in the history again
    m.copy(lastLength, history.front());
    history.push_front(history.front());
    older(259, 0);
    older(258, 5);
    literals(w, m, kit::text("end"));

    Decoded d = decode(w.finish(), uint32_t(m.out.size()));
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.out, m.out);
}

TEST(UnpackDecoder, LengthGrowsWithTheDistance)
{
    struct Case {
        bool repeat;       // a repeated distance (257) after a new match, or a new match
        uint32_t distance;
        uint32_t length;   // what is copied for the length slot sent
    } cases[] = {
        {false, 257, 8},    {false, 8191, 8},    {false, 8192, 9},    {false, 262143, 9},
        {false, 262144, 10}, {true, 256, 5},     {true, 257, 6},      {true, 8192, 7},
        {true, 262144, 8},
    };
    Bytes history = kit::noise(262144 + 64, 5);
    for (const Case& c : cases) {
        StreamWriter w = flatWriter();
        Model m;
        literals(w, m, history);
        uint32_t newLength = 8 + (c.distance >= 0x2000) + (c.distance >= 0x40000);
        w.symbol(270 + 5); // slot 5: base length 8, no extra bits
        distanceCode(w, c.distance);
        m.copy(c.repeat ? newLength : c.length, c.distance);
        if (c.repeat) {
            w.symbol(257);
            w.rd.write(w.bits, 3); // base length 5
            m.copy(c.length, c.distance);
        }
        literals(w, m, kit::text("Z"));
        Decoded d = decode(w.finish(), uint32_t(m.out.size()));
        EXPECT_TRUE(d.complete) << c.distance;
        EXPECT_TRUE(d.out == m.out) << (c.repeat ? "repeat " : "new ") << c.distance;
    }
}

TEST(UnpackDecoder, ShortMatchesCopyTwoBytes)
{
    struct Case {
        int symbol;
        uint32_t extra;
        uint32_t distance;
    } cases[] = {{261, 0, 1}, {261, 3, 4}, {262, 0, 5}, {263, 7, 16}, {266, 31, 96}, {268, 63, 256}};
    for (const Case& c : cases) {
        StreamWriter w = flatWriter();
        Model m;
        literals(w, m, kit::noise(300, 9));
        w.symbol(c.symbol);
        static constexpr int bits[8] = {2, 2, 3, 4, 5, 6, 6, 6};
        w.extra(c.extra, bits[c.symbol - 261]);
        m.copy(2, c.distance);
        literals(w, m, kit::text("Z"));
        Decoded d = decode(w.finish(), uint32_t(m.out.size()));
        EXPECT_TRUE(d.complete && d.out == m.out) << c.symbol << " " << c.extra;
    }
}

// Literal 'x' made short, a table whose lengths differ from the flat one.
static std::vector<uint8_t> skewedLengths()
{
    std::vector<uint8_t> l = kit::flatLzLengths();
    l['x'] = 3;
    l[300] = 1; // distance slot 2 alone at length 1, the rest at 6 still fits
    std::fill(l.begin() + 301, l.begin() + 346, 7);
    l[298] = l[299] = 0;
    return l;
}

TEST(UnpackDecoder, TableSwitchSendsLengthsAsDifferencesOrAfresh)
{
    for (bool keepOld : {true, false}) {
        // The second table set starts at byte offsets around the input's refill points.
        for (int prefix = 7228; prefix < 7292; prefix += 3) {
            StreamWriter w = flatWriter();
            Model m;
            literals(w, m, kit::noise(size_t(prefix), 11));
            w.symbol(269);
            w.lzTables(skewedLengths(), keepOld);
            literals(w, m, kit::text("xyx"));
            w.symbol(270);
            distanceCode(w, 3);
            m.copy(3, 3);
            literals(w, m, kit::text("x"));
            Decoded d = decode(w.finish(), uint32_t(m.out.size()));
            ASSERT_TRUE(d.complete && d.out == m.out) << "keepOld " << keepOld << " prefix " << prefix;
        }
    }
}

TEST(UnpackDecoder, RunCodesRepeatAndClearLengths)
{
    StreamWriter w;
    w.bits.put(0, 2); // LZ, fresh lengths
    std::vector<uint8_t> bdLengths(19, 5);
    for (uint8_t l : bdLengths)
        w.bits.put(l, 4);
    w.bd = kit::Code::canonical(bdLengths);
    auto sym = [&](int s, uint32_t extra, int bits) {
        w.bd.write(w.bits, s);
        w.bits.put(extra, bits);
    };
    sym(18, 97 - 11, 7); // 97 zeros
    sym(2, 0, 0);        // 'a' = 2
    sym(16, 0, 2);       // 'b', 'c', 'd' repeat it
    sym(18, 127, 7);     // 138 zeros
    sym(17, 7, 3);       // 10 zeros
    sym(18, 127, 7);     // 138 asked, 125 left: stops at the table's end
    std::vector<uint8_t> lengths(374, 0);
    for (int s = 'a'; s <= 'd'; ++s)
        lengths[size_t(s)] = 2;
    w.ld = kit::Code::canonical({lengths.begin(), lengths.begin() + 298});
    std::string expect = "abcddcbaab";
    for (char c : expect)
        w.literal(uint8_t(c));
    Decoded d = decode(w.finish(), uint32_t(expect.size()));
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(std::string(d.out.begin(), d.out.end()), expect);
}

// Each channel's table codes one delta (and the table switch) in one bit.
static std::vector<uint8_t> oneDeltaPerChannel(std::initializer_list<int> deltas)
{
    std::vector<uint8_t> l(257 * deltas.size(), 0);
    size_t ch = 0;
    for (int delta : deltas) {
        l[257 * ch + size_t(delta)] = 1;
        l[257 * ch + 256] = 1;
        ++ch;
    }
    return l;
}

TEST(UnpackDecoder, MultimediaChannelsTakeTurnsAndRestartWhenFewer)
{
    StreamWriter w;
    w.audioTables(3, oneDeltaPerChannel({8, 16, 24}));
    int deltas[3] = {8, 16, 24};
    for (int i = 0; i < 5; ++i)
        w.md[i % 3].write(w.bits, deltas[i % 3]);
    w.md[2].write(w.bits, 256); // channel 2 is next; after the switch only 0 and 1 exist
    w.audioTables(2, oneDeltaPerChannel({40, 56}));
    w.md[0].write(w.bits, 40);
    w.md[1].write(w.bits, 56);
    // With the weights still 0 each channel integrates its deltas: v(n) = v(n-1) - delta.
    Bytes expect = {256 - 8, 256 - 16, 256 - 24, 256 - 16, 256 - 32, 256 - 16 - 40, 256 - 32 - 56};
    Decoded d = decode(w.finish(), uint32_t(expect.size()));
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.out, expect);
}

TEST(UnpackDecoder, MultimediaWeightsAdaptAfterEvery32Bytes)
{
    StreamWriter w;
    w.audioTables(1, oneDeltaPerChannel({8}));
    for (int i = 0; i < 33; ++i)
        w.md[0].write(w.bits, 8);
    // 32 steps of -8; then K1 has grown to 1, so the prediction drops by one more.
    Bytes expect;
    for (int n = 1; n <= 32; ++n)
        expect.push_back(uint8_t(-8 * n));
    expect.push_back(uint8_t(expect.back() - 9));
    Decoded d = decode(w.finish(), 33);
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.out, expect);
}

// What multimedia bytes must be: the plain predictor run on the deltas in turn.
struct AudioModel {
    AudioChannel state[4] = {};
    int32_t channelDelta = 0;
    int current = 0;
    int channels = 1;
    Bytes out;
};

// Code lengths of one channel: short codes only, or long ones (11 to 15 bits) for
// most deltas, which the quick table cannot resolve.
static std::vector<uint8_t> audioLengths(bool longCodes)
{
    std::vector<uint8_t> l(257);
    for (int s = 0; s < 257; ++s) {
        if (!longCodes)
            l[size_t(s)] = s < 8 || s > 248 ? 5 : 9;
        else
            l[size_t(s)] = s < 4 ? 3 : s < 64 ? 11 : s < 200 ? 14 : 15;
    }
    return l;
}

// Random table sets of 1 to 4 channels and random deltas, long enough for many
// input refills and a window wrap, split into two entries of a solid archive.
TEST(UnpackDecoder, MultimediaMatchesThePlainPredictorOnLongRandomStreams)
{
    struct Case {
        const char* what;
        uint32_t seed;
        uint32_t size; // bytes, over both entries
        int longCodePercent; // chance that a table set uses long codes
    } cases[] = {
        {"short codes", 1, 300000, 0},
        {"long codes", 2, 200000, 100},
        {"mixed, past a window wrap", 3, (1u << 20) + 90000, 40},
    };
    for (const Case& c : cases) {
        uint32_t seed = c.seed;
        auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
        AudioModel m;
        StreamWriter w[2];
        const uint32_t firstSize = c.size / 3 + 17;
        uint32_t untilSwitch = 0;
        for (uint32_t i = 0; i < c.size; ++i) {
            if (i == firstSize) { // the second entry goes on with the first one's tables
                w[1] = w[0];
                w[1].bits = kit::BitWriter{};
            }
            StreamWriter& sw = w[i < firstSize ? 0 : 1];
            if (untilSwitch == 0) {
                if (i > 0)
                    sw.md[m.current].write(sw.bits, 256);
                m.channels = int(next() % 4) + 1;
                if (m.current >= m.channels)
                    m.current = 0;
                std::vector<uint8_t> lengths;
                for (int ch = 0; ch < m.channels; ++ch) {
                    std::vector<uint8_t> l = audioLengths(int(next() % 100) < c.longCodePercent);
                    lengths.insert(lengths.end(), l.begin(), l.end());
                }
                sw.audioTables(m.channels, lengths, i > 0 && next() % 2);
                untilSwitch = 1 + next() % 40000;
            }
            --untilSwitch;
            uint32_t r = next();
            // Mostly small deltas, as sound gives, some of any size.
            uint8_t delta = r % 8 ? uint8_t(int(r % 16) - 8) : uint8_t(r >> 4);
            sw.md[m.current].write(sw.bits, delta);
            m.out.push_back(decodeAudio(m.state[m.current], m.channelDelta, delta));
            m.current = (m.current + 1) % m.channels;
        }
        auto decoder = std::make_unique<UnpackDecoder>();
        Decoded first = decode(*decoder, w[0].finish(), firstSize);
        Decoded second = decode(*decoder, w[1].finish(), c.size - firstSize, true);
        EXPECT_TRUE(first.complete && second.complete) << c.what;
        first.out.insert(first.out.end(), second.out.begin(), second.out.end());
        ASSERT_EQ(first.out.size(), m.out.size()) << c.what;
        auto diff = std::mismatch(first.out.begin(), first.out.end(), m.out.begin());
        EXPECT_TRUE(diff.first == first.out.end()) << c.what << ": first difference at byte "
                                                   << diff.first - first.out.begin();
    }
}

TEST(UnpackDecoder, WindowWrapDeliversBothPiecesInOrder)
{
    StreamWriter w = flatWriter();
    Model m;
    Bytes seed(251);
    for (size_t i = 0; i < seed.size(); ++i)
        seed[i] = uint8_t(i);
    literals(w, m, seed);
    const uint32_t total = (1u << 20) + 70000;
    while (m.out.size() < total) {
        uint32_t length = std::min<uint32_t>(258, total - uint32_t(m.out.size()));
        if (length < 3)
            break;
        w.match(length, 251);
        m.copy(length, 251);
    }
    while (m.out.size() < total)
        literals(w, m, {uint8_t(m.out.size() % 251)});
    Decoded d = decode(w.finish(), total);
    EXPECT_TRUE(d.complete);
    ASSERT_EQ(d.out.size(), total);
    for (size_t i = 0; i < total; ++i)
        ASSERT_EQ(d.out[i], uint8_t(i % 251)) << "at " << i;
}

// A stream of `total` bytes that wraps the window: 0, 1, ... 250 over and over.
Bytes wrappingStream(uint32_t total, Model& m)
{
    StreamWriter w = flatWriter();
    Bytes seed(251);
    for (size_t i = 0; i < seed.size(); ++i)
        seed[i] = uint8_t(i);
    literals(w, m, seed);
    while (total - m.out.size() >= 258) {
        w.match(258, 251);
        m.copy(258, 251);
    }
    while (m.out.size() < total)
        literals(w, m, {uint8_t(m.out.size() % 251)});
    return w.finish();
}

struct Collected final : UnpackSink {
    Bytes bytes;
    size_t pieces = 0;
    void deliver(const uint8_t* b, uint32_t n) override
    {
        bytes.insert(bytes.end(), b, b + n);
        ++pieces;
    }
};

TEST(UnpackDecoder, ASinkTakesTheBytesPieceByPieceInOrder)
{
    Model m;
    const uint32_t total = 3 * (1u << 20) + 1234;
    const Bytes packed = wrappingStream(total, m);
    auto decoder = std::make_unique<UnpackDecoder>();
    VectorInput input(packed);
    Collected sink;
    UnpackOutput out{nullptr, 0, &sink};
    EXPECT_TRUE(decoder->unpack(input, UnpackEntry{false, total, &out}));
    EXPECT_EQ(out.count, total);
    EXPECT_TRUE(sink.bytes == m.out);
    EXPECT_GT(sink.pieces, 3u) << "no more than a window's worth at a time";
}

TEST(UnpackDecoder, AnEntryThatIsNotSolidStartsFromAClearWindow)
{
    // What earlier entries wrote, a short one and one that wrapped the window, must
    // not show through a match that reaches back before the entry's start.
    for (uint32_t before : {2000u, (1u << 20) + 5000}) {
        SCOPED_TRACE(before);
        auto decoder = std::make_unique<UnpackDecoder>();
        Model first;
        Decoded d = decode(*decoder, wrappingStream(before, first), before);
        ASSERT_TRUE(d.complete);
        // From 20 bytes in, 25 back reaches the window's last 5 bytes; 1048000 back, near its start.
        for (uint32_t distance : {25u, 700000u, 1048000u}) {
            StreamWriter w = flatWriter();
            Bytes expected(20, 'x');
            for (int i = 0; i < 20; ++i)
                w.literal('x');
            w.match(10, distance);
            for (uint32_t i = 0; i < 10; ++i)
                expected.push_back(distance <= 20 + i ? expected[20 + i - distance] : 0);
            Decoded next = decode(*decoder, w.finish(), 30);
            EXPECT_TRUE(next.complete);
            EXPECT_EQ(next.out, expected) << "distance " << distance;
        }
    }
}

TEST(UnpackDecoder, SolidEntryContinuesWindowDistancesAndTrailingTables)
{
    auto decoder = std::make_unique<UnpackDecoder>();
    StreamWriter w = flatWriter();
    Model m;
    literals(w, m, kit::text("hello, world"));
    w.match(5, 7);
    m.copy(5, 7);
    w.symbol(269); // after the last byte: the tables the next entry starts with
    w.lzTables(skewedLengths(), true);
    Decoded first = decode(*decoder, w.finish(), uint32_t(m.out.size()));
    EXPECT_TRUE(first.complete);
    EXPECT_EQ(first.out, m.out);

    StreamWriter w2;
    w2.ld = w.ld;
    w2.dd = w.dd;
    w2.rd = w.rd;
    size_t start = m.out.size();
    w2.symbol(256); // the first entry's last match again
    m.copy(5, 7);
    literals(w2, m, kit::text("x"));
    w2.match(12, 18); // reaches back into the first entry
    m.copy(12, 18);
    Decoded second = decode(*decoder, w2.finish(), uint32_t(m.out.size() - start), true);
    EXPECT_TRUE(second.complete);
    EXPECT_EQ(second.out, Bytes(m.out.begin() + long(start), m.out.end()));
}

TEST(UnpackDecoder, EmptyEntryStillReadsItsTableSet)
{
    auto decoder = std::make_unique<UnpackDecoder>();
    StreamWriter w;
    w.lzTables(skewedLengths());
    Decoded first = decode(*decoder, w.finish(), 0);
    EXPECT_TRUE(first.complete);
    EXPECT_TRUE(first.out.empty());

    StreamWriter w2;
    w2.ld = w.ld;
    for (char c : std::string("xyzzy"))
        w2.literal(uint8_t(c));
    Decoded second = decode(*decoder, w2.finish(), 5, true);
    EXPECT_EQ(std::string(second.out.begin(), second.out.end()), "xyzzy");
}

TEST(UnpackDecoder, DataEndingEarlyFailsInsteadOfRunningOn)
{
    StreamWriter w = flatWriter();
    Model m;
    literals(w, m, kit::noise(20000, 4));
    Bytes whole = w.finish();
    StreamWriter switches = flatWriter();
    for (int i = 0; i < 200; ++i) { // table switches produce nothing
        switches.symbol(269);
        switches.lzTables(kit::flatLzLengths());
    }
    // Zero bits decode as "repeat the last match", of length 0 at the start: past the
    // end of the data a decoder that read on would produce nothing, for ever.
    std::vector<uint8_t> lengths = kit::flatLzLengths();
    std::fill(lengths.begin() + 256, lengths.begin() + 298, 0);
    lengths[256] = 1;
    StreamWriter repeats;
    repeats.lzTables(lengths);
    repeats.literal('a');
    struct Case {
        const char* what;
        Bytes packed;
        uint32_t size;
    } cases[] = {
        {"zero bits repeat nothing", repeats.finish(), 2},
        {"cut in half", Bytes(whole.begin(), whole.begin() + long(whole.size() / 2)), 20000},
        {"cut in the last byte", Bytes(whole.begin(), whole.end() - 1), 20000},
        {"asks for more than it holds", whole, 20001},
        {"nothing at all", Bytes{}, 100},
        {"only zeros", Bytes(5000, 0), 1u << 24},
        {"only table switches", switches.finish(), 10},
    };
    for (const Case& c : cases) {
        Decoded d = decode(c.packed, c.size);
        EXPECT_FALSE(d.complete) << c.what;
    }
    EXPECT_TRUE(decode(whole, 20000).complete);
}
