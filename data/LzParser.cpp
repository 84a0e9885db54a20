// Lazy matching by estimated gain: a match is taken unless the next position
// offers a better one, and the repeat kinds compete with new matches by cost.
#include "data/LzParser.h"

#include "data/LzSymbols.h"

#include <algorithm>

using namespace lz;
using std::size_t;

// Parses bytes into tokens by walking forward with a look one position ahead. For each position
// best enters the earlier positions into the finder, then considerRepeats and considerNew offer
// matches to consider, which keeps the one saving the most bits over literals. Prices come from
// SymbolCosts, which starts with the flat guesses set here until update replaces them with real
// code lengths. The history moves only when parse emits a match, in token order, so that repeat
// symbols mean the same to the decoder.
SymbolCosts::SymbolCosts() : literal(8)
{
    std::fill(std::begin(main), std::end(main), 7.f);
    std::fill(std::begin(main), std::begin(main) + 256, 8.f);
    std::fill(std::begin(distance), std::end(distance), 5.f);
    std::fill(std::begin(repeatLength), std::end(repeatLength), 4.f);
}

// lengths holds the main, distance and repeat-length codes end to end, 298 + 48 + 28 = 374
// entries.
void SymbolCosts::update(const std::vector<uint8_t>& lengths, const std::vector<uint32_t>& counts)
{
    // A symbol without a code is priced at 12 bits: zero would make it look free.
    auto cost = [&](size_t i) { return lengths[i] ? float(lengths[i]) : 12.f; };
    for (int i = 0; i < mainSymbols; ++i)
        main[i] = cost(i);
    for (int i = 0; i < distanceSymbols; ++i)
        distance[i] = cost(mainSymbols + i);
    for (int i = 0; i < repeatLengthSymbols; ++i)
        repeatLength[i] = cost(mainSymbols + distanceSymbols + i);
    double bits = 0, n = 0;
    for (int i = 0; i < literalSymbols; ++i) {
        bits += double(counts[i]) * cost(i);
        n += counts[i];
    }
    // The mean is weighted by count: three literals of 4 bits and one of 8 give 5.
    literal = n > 0 ? float(bits / n) : 8.f;
}

void LzParser::consider(Choice& choice, uint32_t length, uint32_t distance, float cost, LzToken token,
                        const SymbolCosts& costs) const
{
    // Five bytes at 8 bits a literal, coded in 22 bits, gain 18. A choice starts at gain 0 and
    // ties keep the earlier offer, so a match must beat plain literals, and a new match must beat
    // the repeats tried before it.
    float gain = float(length) * costs.literal - cost;
    if (gain > choice.gain) {
        choice.gain = gain;
        choice.length = length;
        choice.distance = distance;
        choice.token = token;
    }
}

void LzParser::considerRepeats(Choice& choice, const uint8_t* data, size_t pos, uint32_t limit,
                               const MatchHistory& history, const SymbolCosts& costs) const
{
    uint32_t last = history.lastDistance;
    // This symbol carries neither length nor distance, so the whole last length has to match again
    // and fit within limit.
    if (history.lastLength && history.lastLength <= limit && last && last <= pos &&
        matchLength(data + pos - last, data + pos, history.lastLength) == history.lastLength)
        consider(choice, history.lastLength, last, costs.main[repeatLast], {uint16_t(repeatLast), 0, 0, 0}, costs);
    for (int k = 1; k <= 4; ++k) {
        uint32_t d = history.recent(k);
        if (!d || d > pos || d > maxDistance)
            continue;
        uint32_t n = matchLength(data + pos - d, data + pos, limit);
        // The decoder adds the bonus back, so shorter matches cannot be expressed. At distance
        // 0x2000 the bonus is 2 and the floor 4; a match of 9 is then coded as 5.
        uint32_t floor = 2 + repeatBonus(d);
        if (n < floor)
            continue;
        int slot = lengthSlot(n - floor);
        float cost = costs.main[repeatOlder + k - 1] + costs.repeatLength[slot] + lengthBits[slot];
        LzToken t{uint16_t(repeatOlder + k - 1), uint8_t(slot), uint8_t(n - floor - lengthBase[slot]), 0};
        consider(choice, n, d, cost, t, costs);
    }
}

void LzParser::considerNew(Choice& choice, const uint8_t* data, size_t pos, size_t end, const SymbolCosts& costs,
                           int steps)
{
    uint32_t reach = uint32_t(std::min<size_t>(pos, maxDistance));
    size_t pair = pos + 2 <= end ? finder.lastPair(data, pos) : SIZE_MAX;
    // lastPair sets no bound on distance, so the reach of the short symbols is checked here.
    // Distance 21 gives v = 20, slot 3 with base 16, and extra 4.
    if (pair != SIZE_MAX && pos - pair <= 256) {
        uint32_t v = uint32_t(pos - pair - 1);
        int slot = shortSlot(v);
        LzToken t{uint16_t(shortMatch + slot), 0, uint8_t(v - shortBase[slot]), 0};
        consider(choice, 2, uint32_t(pos - pair), costs.main[shortMatch + slot] + shortBits[slot], t, costs);
    }
    finder.find(data, pos, end, maxMatch, reach, steps, candidates);
    for (const MatchCandidate& m : candidates) {
        uint32_t floor = 3 + newMatchBonus(m.distance);
        if (m.length < floor)
            continue;
        int ls = lengthSlot(m.length - floor);
        // Distance 0x2000 is looked up as 8191: slot 25 with base 6144, leaving 2047 for its 11
        // extra bits.
        int ds = distanceSlot(m.distance - 1);
        float cost = costs.main[newMatch + ls] + lengthBits[ls] + costs.distance[ds] + distanceBits[ds];
        LzToken t{uint16_t(newMatch + ls), uint8_t(ds), uint8_t(m.length - floor - lengthBase[ls]),
                  uint16_t(m.distance - 1 - distanceBase[ds])};
        consider(choice, m.length, m.distance, cost, t, costs);
    }
}

LzParser::Choice LzParser::best(const uint8_t* data, size_t pos, size_t end, size_t size,
                                const MatchHistory& history, const SymbolCosts& costs, int steps)
{
    Choice choice;
    // Entering everything before pos lets a match start as near as the previous byte and overlap
    // itself. The finder may hash up to size, while the match itself must stop at end.
    finder.insertUpTo(data, pos, size);
    uint32_t limit = uint32_t(std::min<size_t>(end - pos, maxMatch));
    if (limit < 2)
        return choice;
    considerRepeats(choice, data, pos, limit, history, costs);
    // A repeat of 64 bytes or more is good enough to skip the costlier finder search.
    if (choice.length < 64)
        considerNew(choice, data, pos, end, costs, steps);
    return choice;
}

void LzParser::parse(const uint8_t* data, size_t begin, size_t end, size_t size, MatchHistory& history,
                     const SymbolCosts& costs, std::vector<LzToken>& out)
{
    constexpr uint32_t lazyBelow = 48; // longer matches are taken at once
    constexpr uint32_t goodLength = 16; // after a match this long, look less hard for a better one
    const int steps = finder.chainLimit;
    size_t pos = begin;
    Choice current = best(data, pos, end, size, history, costs, steps);
    while (pos < end) {
        if (current.length == 0) {
            out.push_back({data[pos], 0, 0, 0});
            ++pos;
            if (pos < end)
                current = best(data, pos, end, size, history, costs, steps);
            continue;
        }
        if (effort.lazy && current.length < lazyBelow && pos + 1 < end) {
            int lazySteps = current.length >= goodLength ? steps / 4 : steps;
            Choice next = best(data, pos + 1, end, size, history, costs, lazySteps);
            // Waiting costs a literal, so the next match must be better by more than half a bit.
            // Its search is kept as current and not run again.
            if (next.gain > current.gain + 0.5f) {
                out.push_back({data[pos], 0, 0, 0});
                ++pos;
                current = next;
                continue;
            }
        }
        out.push_back(current.token);
        // Must come before the next call of best, which prices repeats from this history.
        history.record(current.distance, current.length);
        // Inside a long match the chains gain little that its start does not give.
        if (current.length >= effort.insertBelow) {
            constexpr uint32_t edge = 4; // bytes at each end still entered
            // A match of 200 at 1000 enters 1000..1003 and skips to 1196; the next insertUpTo
            // enters the last four positions.
            finder.insertUpTo(data, pos + edge, size);
            finder.skipUpTo(pos + current.length - edge);
        }
        pos += current.length;
        if (pos < end)
            current = best(data, pos, end, size, history, costs, steps);
    }
    finder.insertUpTo(data, end, size);
}

bool LzParser::anyLongMatch(const uint8_t* data, size_t begin, size_t end, uint32_t length) const
{
    constexpr size_t slices = 16, run = 64; // positions
    // Sixteen runs of 64 positions are spread over the range. Below 1024 bytes the stride is under
    // 64, and the answer is false without a search.
    const size_t stride = (end - begin) / slices;
    for (size_t slice = 0; stride >= run && slice < slices; ++slice)
        for (size_t pos = begin + slice * stride; pos < begin + slice * stride + run; ++pos) {
            finder.find(data, pos, end, maxMatch, uint32_t(std::min<size_t>(pos, maxDistance)), 4, candidates);
            // find lists candidates by growing length, so the last is the longest. Nothing is
            // entered here, so only positions already in the finder can match.
            if (!candidates.empty() && candidates.back().length >= length)
                return true;
        }
    return false;
}
