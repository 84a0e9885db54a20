// Hash chains on six bytes, one slot per window position, so a chain ends by itself
// once it reaches beyond the window. Shorter matches pay only when near, so the
// nearest one of three and of four bytes is enough: a table each, no chain. A long
// chain key keeps the walk on candidates that can be long.
#include "data/MatchFinder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Words of the data in little-endian order on every machine, so hashes, matches and
// therefore the archive's bytes do not depend on the processor.
uint64_t load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

uint32_t load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return v;
}

} // namespace

MatchFinder::MatchFinder()
    : head(size_t(1) << headBits), chain(size_t(chainMask) + 1), triples(size_t(1) << nearBits),
      quads(size_t(1) << nearBits), pairs(65536)
{
}

void MatchFinder::reset()
{
    for (auto* table : {&head, &triples, &quads, &pairs})
        std::fill(table->begin(), table->end(), 0);
    inserted = 0;
}

// Reads 8 bytes: positions with fewer than 8 valid bytes after them are in no chain.
uint32_t MatchFinder::chainHash(const uint8_t* p)
{
    uint64_t v = load64(p) & ((uint64_t(1) << (8 * chainBytes)) - 1);
    return uint32_t((v * 0x9E3779B97F4A7C15ull) >> (64 - headBits));
}

uint32_t MatchFinder::hash3(const uint8_t* p)
{
    uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    return (v * 2654435761u) >> (32 - nearBits);
}

uint32_t MatchFinder::hash4(const uint8_t* p)
{
    return (load32(p) * 2654435761u) >> (32 - nearBits);
}

template <bool logged>
void MatchFinder::insert(const uint8_t* data, size_t end, size_t size)
{
    auto set = [this](uint32_t& slot, uint32_t value) {
        if constexpr (logged)
            trialLog.push_back({&slot, slot});
        slot = value;
    };
    size_t full = size >= 8 ? std::min(end, size - 7) : 0; // below this every table is fed
    for (; inserted < full; ++inserted) {
        const uint8_t* p = data + inserted;
        uint32_t value = uint32_t(inserted + 1);
        set(pairs[uint32_t(p[0]) << 8 | p[1]], value);
        set(triples[hash3(p)], value);
        set(quads[hash4(p)], value);
        uint32_t& h = head[chainHash(p)];
        set(chain[inserted & chainMask], h);
        set(h, value);
    }
    for (; inserted < end; ++inserted) {
        const uint8_t* p = data + inserted;
        uint32_t value = uint32_t(inserted + 1);
        if (inserted + 3 > size) // the last two positions start no triple
            continue;
        set(pairs[uint32_t(p[0]) << 8 | p[1]], value);
        set(triples[hash3(p)], value);
        if (inserted + 4 <= size)
            set(quads[hash4(p)], value);
    }
}

void MatchFinder::insertUpTo(const uint8_t* data, size_t end, size_t size)
{
    if (trying)
        insert<true>(data, end, size);
    else
        insert<false>(data, end, size);
}

void MatchFinder::skipUpTo(size_t end)
{
    inserted = std::max(inserted, end);
}

uint32_t matchLength(const uint8_t* a, const uint8_t* b, uint32_t limit)
{
    uint32_t n = 0;
    while (n + 8 <= limit) {
        uint64_t x = load64(a + n), y = load64(b + n);
        if (x != y)
            return n + uint32_t(__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

// The position in slot (last position + 1) as a candidate, when it beats best.
void MatchFinder::consider(const uint8_t* data, size_t pos, uint32_t slot, uint32_t limit, uint32_t maxDistance,
                           uint32_t& best, std::vector<MatchCandidate>& out) const
{
    if (!slot || slot - 1 >= pos || pos - (slot - 1) > maxDistance || data[slot - 1 + best] != data[pos + best])
        return;
    uint32_t n = matchLength(data + slot - 1, data + pos, limit);
    if (n > best) {
        best = n;
        out.push_back({n, uint32_t(pos - (slot - 1))});
    }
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
    const uint8_t* here = data + pos;
    uint32_t nice = std::min(limit, niceLength);
    consider(data, pos, triples[hash3(here)], limit, maxDistance, best, out);
    if (avail >= 4 && best < nice)
        consider(data, pos, quads[hash4(here)], limit, maxDistance, best, out);
    if (avail < 8 || best >= nice)
        return;
    uint32_t link = head[chainHash(here)];
    for (; link && steps > 0; --steps) {
        size_t candidate = link - 1;
        if (candidate >= pos || pos - candidate > maxDistance)
            break;
        const uint8_t* c = data + candidate;
        if (c[best] == here[best]) {
            uint32_t n = matchLength(c, here, limit);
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
    for (auto* table : {&head, &chain, &triples, &quads, &pairs})
        std::for_each(table->begin(), table->end(), down);
    inserted = inserted > shift ? inserted - shift : 0;
}

size_t MatchFinder::lastPair(const uint8_t* data, size_t pos) const
{
    uint32_t p = pairs[uint32_t(data[pos]) << 8 | data[pos + 1]];
    return p && p - 1 < pos ? p - 1 : SIZE_MAX;
}
