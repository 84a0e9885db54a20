// Turns bytes into LZ mode tokens: literals, new matches, the repeat kinds and
// short matches, chosen by their estimated cost in bits.
#pragma once

#include "data/MatchFinder.h"

#include <cstdint>
#include <vector>

struct LzToken {
    uint16_t symbol;        // main-code symbol 0..297 (never the table switch)
    uint8_t slot;           // distance slot (new matches) or length slot (older distances)
    uint8_t lengthExtra;    // extra length bits; for short matches the extra distance bits
    uint16_t distanceExtra; // extra distance bits of a new match
};

// The decoder's distance history, mirrored so the repeat symbols mean the same.
struct MatchHistory {
    uint32_t oldDistances[4] = {};
    uint32_t count = 0; // distances entered so far
    uint32_t lastDistance = 0;
    uint32_t lastLength = 0;

    void record(uint32_t distance, uint32_t length)
    {
        lastDistance = distance;
        oldDistances[count & 3] = distance;
        ++count;
        lastLength = length;
    }
    // k = 1..4: the k-th most recent distance.
    uint32_t recent(int k) const { return oldDistances[(count - k) & 3]; }
};

// Estimated bits per symbol, from the last table set built.
struct SymbolCosts {
    float main[298];
    float distance[48];
    float repeatLength[28];
    float literal; // average over the literals coded

    SymbolCosts();
    void update(const std::vector<uint8_t>& lengths, const std::vector<uint32_t>& counts);
};

// How hard the parse looks: more candidates, a second look at the next position and
// every position in the chains find longer matches, for more time.
struct LzEffort {
    int chainLimit = 32;        // chain candidates per position
    bool lazy = true;           // a match waits for a better one at the next position
    uint32_t insertBelow = 128; // bytes: the inside of a longer match stays out of the chains
};

class LzParser {
public:
    void reset() { finder.reset(); }
    void setEffort(const LzEffort& e)
    {
        effort = e;
        finder.chainLimit = e.chainLimit;
    }
    const LzEffort& currentEffort() const { return effort; }
    // Enters positions below end into the match finder without parsing them.
    void skipTo(const uint8_t* data, size_t end, size_t size) { finder.insertUpTo(data, end, size); }
    // Whether any of the positions sampled in data[begin, end) starts a match of
    // `length` bytes or more with what the finder holds.
    bool anyLongMatch(const uint8_t* data, size_t begin, size_t end, uint32_t length) const;
    // A parse between these leaves the match finder as it was (see MatchFinder).
    void beginTrial() { finder.beginTrial(); }
    void rollBack() { finder.rollBack(); }
    // Drops the first shift bytes of the data from the finder (see MatchFinder::rebase).
    void rebase(size_t shift) { finder.rebase(shift); }

    // Tokens for data[begin, end); data[0, begin) is history the decoder's window
    // already holds. size bytes of data are valid. history moves on with the tokens.
    void parse(const uint8_t* data, size_t begin, size_t end, size_t size, MatchHistory& history,
               const SymbolCosts& costs, std::vector<LzToken>& out);

private:
    struct Choice {
        uint32_t length = 0;
        uint32_t distance = 0;
        float gain = 0;
        LzToken token{};
    };

    Choice best(const uint8_t* data, size_t pos, size_t end, size_t size, const MatchHistory& history,
                const SymbolCosts& costs, int steps);
    void consider(Choice& best, uint32_t length, uint32_t distance, float cost, LzToken token,
                  const SymbolCosts& costs) const;
    void considerRepeats(Choice& choice, const uint8_t* data, size_t pos, uint32_t limit,
                         const MatchHistory& history, const SymbolCosts& costs) const;
    void considerNew(Choice& choice, const uint8_t* data, size_t pos, size_t end, const SymbolCosts& costs,
                     int steps);

    MatchFinder finder;
    LzEffort effort;
    mutable std::vector<MatchCandidate> candidates; // scratch
};
