// Hash chains on three bytes, one slot per window position, so a chain ends by
// itself once it reaches beyond the window.
#include "data/MatchFinder.h"

#include <algorithm>
#include <cstring>

MatchFinder::MatchFinder() : head(size_t(1) << hashBits), chain(size_t(chainMask) + 1), pairs(65536) {}

void MatchFinder::reset()
{
    std::fill(head.begin(), head.end(), 0);
    std::fill(pairs.begin(), pairs.end(), 0);
    inserted = 0;
}

uint32_t MatchFinder::hash3(const uint8_t* p)
{
    uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    return (v * 2654435761u) >> (32 - hashBits);
}

void MatchFinder::insertUpTo(const uint8_t* data, size_t end, size_t size)
{
    for (; inserted < end; ++inserted) {
        const uint8_t* p = data + inserted;
        if (inserted + 3 > size) // the last two positions start no triple
            continue;
        uint32_t& pair = pairs[uint32_t(p[0]) << 8 | p[1]];
        uint32_t& h = head[hash3(p)];
        uint32_t& link = chain[inserted & chainMask];
        if (trying)
            trialLog.insert(trialLog.end(), {{&pair, pair}, {&h, h}, {&link, link}});
        pair = uint32_t(inserted + 1);
        link = h;
        h = uint32_t(inserted + 1);
    }
}

uint32_t matchLength(const uint8_t* a, const uint8_t* b, uint32_t limit)
{
    uint32_t n = 0;
    while (n + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y)
            return n + uint32_t(__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

void MatchFinder::find(const uint8_t* data, size_t pos, size_t end, uint32_t maxLength, uint32_t maxDistance,
                       int steps, std::vector<MatchCandidate>& out) const
{
    out.clear();
    size_t avail = end - pos;
    if (avail < 3)
        return;
    uint32_t limit = avail < maxLength ? uint32_t(avail) : maxLength;
    uint32_t best = 2;
    uint32_t link = head[hash3(data + pos)];
    uint32_t nice = std::min(limit, niceLength);
    for (; link && steps > 0; --steps) {
        size_t candidate = link - 1;
        if (candidate >= pos || pos - candidate > maxDistance)
            break;
        const uint8_t* c = data + candidate;
        if (c[best] == data[pos + best]) {
            uint32_t n = matchLength(c, data + pos, limit);
            if (n > best) {
                best = n;
                out.push_back({n, uint32_t(pos - candidate)});
                if (n >= nice)
                    break;
            }
        }
        uint32_t next = chain[candidate & chainMask];
        if (next >= link) // the slot was reused by a newer position: the chain has ended
            break;
        link = next;
    }
}

void MatchFinder::beginTrial()
{
    trialLog.clear();
    trialStart = inserted;
    trying = true;
}

void MatchFinder::rollBack()
{
    for (auto it = trialLog.rbegin(); it != trialLog.rend(); ++it)
        *it->slot = it->value;
    trialLog.clear();
    inserted = trialStart;
    trying = false;
}

void MatchFinder::rebase(size_t shift)
{
    auto down = [shift](uint32_t& link) { link = link > shift ? uint32_t(link - shift) : 0; };
    std::for_each(head.begin(), head.end(), down);
    std::for_each(chain.begin(), chain.end(), down);
    std::for_each(pairs.begin(), pairs.end(), down);
    inserted = inserted > shift ? inserted - shift : 0;
}

size_t MatchFinder::lastPair(const uint8_t* data, size_t pos) const
{
    uint32_t p = pairs[uint32_t(data[pos]) << 8 | data[pos + 1]];
    return p && p - 1 < pos ? p - 1 : SIZE_MAX;
}
