// Length-limited Huffman codes: Huffman's where they keep to the limit, else by
// package-merge; both give the optimal lengths under it and a complete code.
#include "data/HuffmanCode.h"

#include <algorithm>
#include <cstdint>

namespace {

// Turns symbol counts into code lengths, and lengths into canonical codes. codeLengths gathers the
// used symbols as leaves sorted by weight, tries huffmanLengths first, and falls back to
// packageLevels when a code would exceed the limit. canonicalCodes needs nothing but the lengths,
// so a decoder can rebuild the same codes from them. codedBits prices counts against a set of
// lengths, whether or not the set was built from those counts.
struct Item {
    uint64_t weight;
    int leaf; // symbol, or -1 for a package of two items of the level below
};

// Unused symbols are filled from the lowest index: with only symbol 5 used, symbols 0 and 5 get
// length 1; with none used, 0 and 1 do.
std::vector<uint8_t> paddedToTwo(std::vector<uint8_t> lengths, int used)
{
    for (size_t i = 0; i < lengths.size() && used < 2; ++i)
        if (!lengths[i]) {
            lengths[i] = 1;
            ++used;
        }
    for (uint8_t& l : lengths)
        l = l ? 1 : 0;
    return lengths;
}

// The leaves must be sorted by weight. Each level merges them with pairs from the level below,
// dropping an odd last item: weights 1, 1, 2, 4 make packages 2 and 6, so the next level is 1, 1,
// 2, 2, 4, 6.
std::vector<std::vector<Item>> packageLevels(const std::vector<Item>& leaves, int maxLength)
{
    std::vector<std::vector<Item>> levels{leaves};
    for (int level = 1; level < maxLength; ++level) {
        const std::vector<Item>& below = levels.back();
        std::vector<Item> packages;
        for (size_t i = 0; i + 1 < below.size(); i += 2)
            packages.push_back({below[i].weight + below[i + 1].weight, -1});
        std::vector<Item> merged;
        merged.reserve(leaves.size() + packages.size());
        std::merge(leaves.begin(), leaves.end(), packages.begin(), packages.end(), std::back_inserter(merged),
                   [](const Item& a, const Item& b) { return a.weight < b.weight; });
        levels.push_back(std::move(merged));
    }
    return levels;
}

// Plain Huffman lengths of the sorted leaves, by two queues (leaves, then the
// packages made in increasing weight); false when one is over maxLength.
bool huffmanLengths(const std::vector<Item>& leaves, int maxLength, std::vector<uint8_t>& lengths)
{
    // Needs at least two leaves. Nodes 0..n-1 are the leaves, inner nodes follow in the order they
    // are made, and the root is last.
    const size_t n = leaves.size(), nodes = 2 * n - 1;
    std::vector<uint64_t> weight(nodes);
    std::vector<uint32_t> parent(nodes);
    for (size_t i = 0; i < n; ++i)
        weight[i] = leaves[i].weight;
    size_t leaf = 0, inner = n;
    for (size_t made = n; made < nodes; ++made) {
        // inner >= made means no package is waiting. A tie goes to the leaf, which keeps the
        // longest code as short as possible.
        auto pick = [&] { return leaf < n && (inner >= made || weight[leaf] <= weight[inner]) ? leaf++ : inner++; };
        size_t a = pick(), b = pick();
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = uint32_t(made);
    }
    std::vector<uint8_t> depth(nodes, 0);
    // A parent has a higher index than its children, so walking down finds its depth ready.
    // Failure returns before lengths is touched; the package-merge counting needs it still all
    // zero.
    for (size_t i = nodes - 1; i-- > 0;) {
        depth[i] = uint8_t(depth[parent[i]] + 1);
        if (depth[i] > maxLength)
            return false;
    }
    for (size_t i = 0; i < n; ++i)
        lengths[size_t(leaves[i].leaf)] = depth[i];
    return true;
}

} // namespace

std::vector<uint8_t> codeLengths(const std::vector<uint32_t>& counts, int maxLength)
{
    std::vector<uint8_t> lengths(counts.size(), 0);
    std::vector<Item> leaves;
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i])
            leaves.push_back({counts[i], int(i)});
    if (leaves.size() < 2) {
        if (leaves.size() == 1)
            lengths[leaves[0].leaf] = 1;
        return paddedToTwo(lengths, int(leaves.size()));
    }
    std::stable_sort(leaves.begin(), leaves.end(), [](const Item& a, const Item& b) { return a.weight < b.weight; });
    // Within the limit, Huffman's own lengths are the optimal ones, and much quicker.
    if (huffmanLengths(leaves, maxLength, lengths))
        return lengths;
    std::vector<std::vector<Item>> levels = packageLevels(leaves, maxLength);
    // The cheapest 2n - 2 items of the top level make the optimal code, and a symbol's length is
    // the number of times its leaf is taken. Weights 1, 1, 2, 4 with a limit of 2 take six items
    // there, two of them packages, then four leaves below: every length is 2.
    size_t take = 2 * leaves.size() - 2;
    for (int level = maxLength - 1; level >= 0; --level) {
        size_t packages = 0;
        for (size_t i = 0; i < take && i < levels[level].size(); ++i) {
            if (levels[level][i].leaf >= 0)
                ++lengths[levels[level][i].leaf];
            else
                ++packages;
        }
        // Packages were made in order of weight, so the ones taken stand for exactly the first 2 *
        // packages items of the level below.
        take = 2 * packages;
    }
    return lengths;
}

std::vector<uint16_t> canonicalCodes(const std::vector<uint8_t>& lengths)
{
    uint32_t perLength[maxCodeLength + 1] = {};
    for (uint8_t l : lengths)
        ++perLength[l];
    // Unused symbols take no code space; counting them would shift every code.
    perLength[0] = 0;
    uint32_t next[maxCodeLength + 2] = {};
    uint32_t code = 0;
    for (int b = 1; b <= maxCodeLength; ++b) {
        // Lengths 2, 1, 3, 3 give first codes 0, 10 and 110 for one, two and three bits, so the
        // symbols get 10, 0, 110, 111.
        code = (code + perLength[b - 1]) << 1;
        next[b] = code;
    }
    std::vector<uint16_t> codes(lengths.size(), 0);
    for (size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i])
            codes[i] = uint16_t(next[lengths[i]]++);
    return codes;
}

HuffmanCode buildHuffmanCode(const std::vector<uint32_t>& counts, int maxLength)
{
    HuffmanCode code;
    code.lengths = codeLengths(counts, maxLength);
    code.codes = canonicalCodes(code.lengths);
    return code;
}

uint64_t codedBits(const std::vector<uint32_t>& counts, const std::vector<uint8_t>& lengths)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (!counts[i])
            continue;
        if (i >= lengths.size() || !lengths[i])
            return UINT64_MAX;
        bits += uint64_t(counts[i]) * lengths[i];
    }
    return bits;
}
