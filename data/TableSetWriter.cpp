// Table sets: the code lengths are tokenised three ways (absolute, differences,
// differences keeping runs only where they beat them) and the cheapest is sent.
#include "data/TableSetWriter.h"

#include "data/HuffmanCode.h"

#include <cstddef>

namespace {

// Turns code lengths into run and value tokens, gives those tokens a Huffman code of their own and
// writes both. candidate prices one form of tokens and cheapest picks among the forms;
// tableSetBits and writeTableSet share it, so the estimate agrees with the bits written after the
// header for the same history. Only writeTableSet updates the history, so sets must be written in
// the order they are decoded.
constexpr int lengthCodeSymbols = 19;

struct LengthToken {
    uint8_t symbol; // 0..15 value, 16 repeat, 17/18 zero runs
    uint8_t extra;  // repeat or run count, minus its base
};

enum class Form { absolute, difference, differenceSparseRuns };

int runOf(const std::vector<uint8_t>& lengths, size_t at, uint8_t value, int limit)
{
    int n = 0;
    while (at + n < lengths.size() && n < limit && lengths[at + n] == value)
        ++n;
    return n;
}

// When true, plain differences for the run would all be zero, which the sparse form prefers to a
// run token. The caller keeps at + n within the set.
bool runMatchesOld(const TableSetHistory& history, size_t at, int n, const std::vector<uint8_t>& lengths)
{
    for (int k = 0; k < n; ++k)
        if (history.oldLengths[at + k] != lengths[at + k])
            return false;
    return true;
}

std::vector<LengthToken> tokenise(const TableSetHistory& history, const std::vector<uint8_t>& lengths, Form form)
{
    std::vector<LengthToken> tokens;
    const bool difference = form != Form::absolute;
    for (size_t i = 0; i < lengths.size();) {
        int zeros = lengths[i] == 0 ? runOf(lengths, i, 0, 138) : 0;
        // A repeat copies the length just before it, so the first entry cannot start one.
        int repeats = i > 0 ? runOf(lengths, i, lengths[i - 1], 6) : 0;
        bool sparse = form == Form::differenceSparseRuns;
        // Zero runs are tried first because they reach 138 entries against 6 for a repeat. Runs
        // stand for actual lengths in every form, not for differences.
        if (zeros >= 3 && !(sparse && runMatchesOld(history, i, zeros, lengths))) {
            if (zeros <= 10)
                tokens.push_back({17, uint8_t(zeros - 3)});
            else
                tokens.push_back({18, uint8_t(zeros - 11)});
            // Five zeros become {17, 2}, twenty become {18, 9}.
            i += zeros;
        } else if (repeats >= 3 && !(sparse && runMatchesOld(history, i, repeats, lengths))) {
            tokens.push_back({16, uint8_t(repeats - 3)});
            i += repeats;
        } else {
            uint8_t old = difference ? history.oldLengths[i] : 0;
            // Differences wrap modulo 16: from old 5 to new 3 the symbol is 14, and (5 + 14) & 15
            // gives 3 again.
            tokens.push_back({uint8_t((lengths[i] - old) & 15), 0});
            ++i;
        }
    }
    return tokens;
}

// These widths set the run limits in tokenise: 2 bits cover 3..6, 3 bits 3..10 and 7 bits 11..138.
// Change them together.
int extraBits(uint8_t symbol)
{
    return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0;
}

struct Candidate {
    bool difference = false;
    std::vector<LengthToken> tokens;
    HuffmanCode code;
    uint64_t bits = 0;
};

Candidate candidate(const TableSetHistory& history, const std::vector<uint8_t>& lengths, Form form)
{
    Candidate c;
    c.difference = form != Form::absolute;
    c.tokens = tokenise(history, lengths, form);
    std::vector<uint32_t> counts(lengthCodeSymbols, 0);
    for (const LengthToken& t : c.tokens)
        ++counts[t.symbol];
    // The default limit of 15 bits lets each length fit the 4-bit field it is written in.
    c.code = buildHuffmanCode(counts);
    c.bits = lengthCodeSymbols * 4;
    for (const LengthToken& t : c.tokens)
        c.bits += c.code.lengths[t.symbol] + extraBits(t.symbol);
    return c;
}

Candidate cheapest(const TableSetHistory& history, const std::vector<uint8_t>& lengths)
{
    Candidate best = candidate(history, lengths, Form::absolute);
    // Differences are only defined against a set of the same size.
    if (history.oldSize != int(lengths.size()))
        return best;
    for (Form form : {Form::difference, Form::differenceSparseRuns}) {
        Candidate c = candidate(history, lengths, form);
        // On a tie the earlier form stays, so absolute wins over differences.
        if (c.bits < best.bits)
            best = std::move(c);
    }
    return best;
}

} // namespace

uint64_t tableSetBits(const TableSetHistory& history, const std::vector<uint8_t>& lengths)
{
    return cheapest(history, lengths).bits;
}

void writeTableSet(BitWriter& out, TableSetHistory& history, int channels, const std::vector<uint8_t>& lengths)
{
    Candidate c = cheapest(history, lengths);
    out.put(channels > 0 ? 1 : 0, 1);
    out.put(c.difference ? 1 : 0, 1);
    // 1..4 channels are sent as 0..3 to fit two bits.
    if (channels > 0)
        out.put(uint32_t(channels - 1), 2);
    for (int i = 0; i < lengthCodeSymbols; ++i)
        out.put(c.code.lengths[i], 4);
    for (const LengthToken& t : c.tokens) {
        out.put(c.code.codes[t.symbol], c.code.lengths[t.symbol]);
        if (int n = extraBits(t.symbol))
            out.put(t.extra, n);
    }
    // Must follow cheapest, which compares against the old lengths. Entries past the new size keep
    // older values, but differences are used only when the sizes agree, so those are not read.
    for (size_t i = 0; i < lengths.size(); ++i)
        history.oldLengths[i] = lengths[i];
    history.oldSize = int(lengths.size());
}
