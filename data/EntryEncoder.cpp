// Each block is coded the cheapest way found: LZ or multimedia with one to four
// channels, with new tables or with the ones in force.
#include "data/EntryEncoder.h"

#include "data/LzSymbols.h"

#include <algorithm>

using namespace lz;

namespace {

constexpr size_t blockBytes = 128 * 1024; // input bytes per coding decision
constexpr int audioSwitch = 256;
constexpr int headerBits = 4;
constexpr int tailBytes = 2;

uint64_t tokenExtraBits(const LzToken& t)
{
    if (t.symbol >= newMatch)
        return lengthBits[t.symbol - newMatch] + distanceBits[t.slot];
    if (t.symbol >= shortMatch)
        return shortBits[t.symbol - shortMatch];
    if (t.symbol >= repeatOlder)
        return lengthBits[t.slot];
    return 0;
}

void countToken(const LzToken& t, std::vector<uint32_t>& counts)
{
    ++counts[t.symbol];
    if (t.symbol >= newMatch)
        ++counts[mainSymbols + t.slot];
    else if (t.symbol >= repeatOlder && t.symbol < shortMatch)
        ++counts[mainSymbols + distanceSymbols + t.slot];
}

// What the decoder may read after an entry's last byte, so it does not take the
// padding for a table switch: the cheapest literal, else any other used symbol
// (literals first, as some decoders read a match's extra fields too).
int harmlessSymbol(const HuffmanCode& code, int symbols, int avoid)
{
    int best = -1;
    for (int i = 0; i < symbols; ++i) {
        if (i == avoid || !code.lengths[i])
            continue;
        bool literal = i < literalSymbols, bestLiteral = best >= 0 && best < literalSymbols;
        if (best < 0 || (literal && !bestLiteral) || (literal == bestLiteral && code.lengths[i] < code.lengths[best]))
            best = i;
    }
    return best;
}

// The three LZ codes (main, distance, repeat length) side by side, each its own
// canonical code, as the decoder builds them from one list of lengths.
HuffmanCode lzCodeFor(const std::vector<uint32_t>& counts)
{
    HuffmanCode all;
    const int bounds[] = {0, mainSymbols, mainSymbols + distanceSymbols, lzTableSize};
    for (int t = 0; t < 3; ++t) {
        std::vector<uint32_t> part(counts.begin() + bounds[t], counts.begin() + bounds[t + 1]);
        HuffmanCode code = buildHuffmanCode(part);
        all.lengths.insert(all.lengths.end(), code.lengths.begin(), code.lengths.end());
        all.codes.insert(all.codes.end(), code.codes.begin(), code.codes.end());
    }
    return all;
}

} // namespace

EntryEncoder::EntryEncoder(int multimedia, int effort) : multimedia(multimedia)
{
    parser.setEffort(effort);
}

void EntryEncoder::restart()
{
    window.clear();
    parser.reset();
    history = MatchHistory{};
    costs = SymbolCosts{};
    tableHistory = TableSetHistory{};
    mode = -1;
    audio = AudioState{};
}

std::vector<uint8_t> EntryEncoder::encode(const uint8_t* data, size_t size, bool continuing,
                                          void (*progress)(void*, size_t), void* context)
{
    if (!continuing || mode < 0)
        restart();
    atEntryStart = !continuing || mode < 0;
    trimHistory();
    size_t begin = window.size();
    window.insert(window.end(), data, data + size);
    BitWriter out;
    if (size == 0 && atEntryStart) {
        LzTrial empty;
        empty.counts.assign(lzTableSize, 0);
        empty.newTables = true;
        writeLz(out, empty);
    }
    for (size_t at = begin; at < window.size(); at += blockBytes) {
        encodeBlock(at, std::min(window.size(), at + blockBytes), out);
        if (progress)
            progress(context, std::min(window.size(), at + blockBytes) - begin);
    }
    writeTrailer(out);
    out.alignToByte();
    // Independent decoders read a little ahead of the last symbol.
    for (int i = 0; i < tailBytes; ++i)
        out.put(0, 8);
    return std::move(out.bytes);
}

// A solid run keeps only the last window's worth of history (and a little more, so
// trims are rare), whatever the archive's size.
void EntryEncoder::trimHistory()
{
    constexpr size_t keepAtMost = 4u << 20; // bytes
    if (window.size() < keepAtMost)
        return;
    size_t shift = (window.size() - windowSize) / windowSize * windowSize;
    window.erase(window.begin(), window.begin() + std::ptrdiff_t(shift));
    parser.rebase(shift);
}

void EntryEncoder::encodeBlock(size_t begin, size_t end, BitWriter& out)
{
    AudioTrial best;
    if (multimedia != 0) {
        int from = multimedia > 0 ? multimedia : 1, to = multimedia > 0 ? multimedia : 4;
        for (int c = from; c <= to; ++c) {
            AudioTrial trial;
            tryAudio(begin, end, c, trial);
            if (trial.bits < best.bits)
                best = std::move(trial);
        }
    }
    LzTrial lzTrial;
    if (multimedia < 0 ? lzMayWin(begin, end, best) : multimedia == 0)
        tryLz(begin, end, lzTrial);
    parser.skipTo(window.data(), end, window.size());
    if (lzTrial.bits <= best.bits)
        writeLz(out, lzTrial);
    else
        writeAudio(out, best);
}

// The full LZ search is most of the work, so where multimedia coding does well a
// sample of the block decides whether LZ is worth trying at all.
bool EntryEncoder::lzMayWin(size_t begin, size_t end, const AudioTrial& audioTrial)
{
    constexpr size_t sampleBytes = 16 * 1024;
    constexpr double clearMargin = 1.25; // LZ this much worse on the sample is not tried
    size_t sampleEnd = std::min(end, begin + sampleBytes);
    if (audioTrial.bits >= uint64_t(end - begin) * 7 || sampleEnd == end)
        return true;
    LzTrial sample;
    parser.beginTrial();
    tryLz(begin, sampleEnd, sample);
    parser.rollBack();
    std::vector<uint32_t> counts[4];
    for (auto& v : counts)
        v.assign(audioTableSize, 0);
    for (size_t i = 0; i < sampleEnd - begin; ++i)
        ++counts[(audio.current + i) % size_t(audioTrial.channels)][audioTrial.symbols[i]];
    uint64_t audioBits = 0;
    for (int ch = 0; ch < audioTrial.channels; ++ch)
        audioBits += codedBits(counts[ch], codeLengths(counts[ch]));
    return double(sample.bits) < double(audioBits) * clearMargin;
}

uint64_t EntryEncoder::switchBits() const
{
    if (atEntryStart || mode < 0)
        return 0;
    if (mode == 0)
        return lzCode.lengths[tableSwitch];
    return audioCodes[audio.current].lengths[audioSwitch];
}

void EntryEncoder::writeSwitch(BitWriter& out) const
{
    if (atEntryStart || mode < 0)
        return;
    if (mode == 0)
        out.put(lzCode.codes[tableSwitch], lzCode.lengths[tableSwitch]);
    else
        out.put(audioCodes[audio.current].codes[audioSwitch], audioCodes[audio.current].lengths[audioSwitch]);
}

void EntryEncoder::tryLz(size_t begin, size_t end, LzTrial& trial)
{
    trial.history = history;
    parser.parse(window.data(), begin, end, window.size(), trial.history, costs, trial.tokens);
    trial.counts.assign(lzTableSize, 0);
    for (const LzToken& t : trial.tokens) {
        countToken(t, trial.counts);
        trial.extraBits += tokenExtraBits(t);
    }
    uint64_t reuse = UINT64_MAX;
    if (mode == 0 && !atEntryStart) {
        uint64_t bits = codedBits(trial.counts, lzCode.lengths);
        if (bits != UINT64_MAX)
            reuse = bits + trial.extraBits;
    }
    std::vector<uint32_t> counts = trial.counts;
    ++counts[tableSwitch];
    std::vector<uint8_t> lengths = lzCodeFor(counts).lengths;
    uint64_t fresh = switchBits() + headerBits + tableSetBits(tableHistory, lengths) + codedBits(trial.counts, lengths) +
                     trial.extraBits;
    trial.newTables = fresh < reuse;
    trial.bits = std::min(fresh, reuse);
}

void EntryEncoder::tryAudio(size_t begin, size_t end, int channels, AudioTrial& trial) const
{
    trial.channels = channels;
    trial.state = audio;
    bool sameMode = mode == channels && !atEntryStart;
    if (!sameMode && trial.state.current >= channels)
        trial.state.current = 0;
    for (auto& c : trial.counts)
        c.assign(audioTableSize, 0);
    trial.symbols.resize(end - begin);
    AudioState& s = trial.state;
    for (size_t i = begin; i < end; ++i) {
        AudioChannel probe = s.channels[s.current];
        int32_t probeDelta = s.channelDelta;
        uint8_t predicted = decodeAudio(probe, probeDelta, 0);
        uint8_t delta = uint8_t(predicted - window[i]);
        decodeAudio(s.channels[s.current], s.channelDelta, delta);
        trial.symbols[i - begin] = delta;
        ++trial.counts[s.current][delta];
        s.current = (s.current + 1) % channels;
    }
    uint64_t reuse = UINT64_MAX;
    if (sameMode) {
        reuse = 0;
        for (int c = 0; c < channels && reuse != UINT64_MAX; ++c) {
            uint64_t bits = codedBits(trial.counts[c], audioCodes[c].lengths);
            reuse = bits == UINT64_MAX ? UINT64_MAX : reuse + bits;
        }
    }
    std::vector<uint8_t> lengths;
    uint64_t fresh = switchBits() + headerBits + 2;
    for (int c = 0; c < channels; ++c) {
        std::vector<uint32_t> counts = trial.counts[c];
        ++counts[audioSwitch];
        std::vector<uint8_t> l = codeLengths(counts);
        fresh += codedBits(trial.counts[c], l);
        lengths.insert(lengths.end(), l.begin(), l.end());
    }
    fresh += tableSetBits(tableHistory, lengths);
    trial.newTables = fresh < reuse;
    trial.bits = std::min(fresh, reuse);
}

void EntryEncoder::writeLz(BitWriter& out, const LzTrial& trial)
{
    if (trial.newTables) {
        std::vector<uint32_t> counts = trial.counts;
        ++counts[tableSwitch];
        HuffmanCode code = lzCodeFor(counts);
        writeSwitch(out);
        writeTableSet(out, tableHistory, 0, code.lengths);
        lzCode = std::move(code);
        mode = 0;
        atEntryStart = false;
        costs.update(lzCode.lengths, trial.counts);
    }
    const std::vector<uint8_t>& len = lzCode.lengths;
    const std::vector<uint16_t>& code = lzCode.codes;
    for (const LzToken& t : trial.tokens) {
        out.put(code[t.symbol], len[t.symbol]);
        if (t.symbol >= newMatch) {
            int ls = t.symbol - newMatch;
            out.put(t.lengthExtra, lengthBits[ls]);
            out.put(code[mainSymbols + t.slot], len[mainSymbols + t.slot]);
            out.put(t.distanceExtra, distanceBits[t.slot]);
        } else if (t.symbol >= shortMatch) {
            out.put(t.lengthExtra, shortBits[t.symbol - shortMatch]);
        } else if (t.symbol >= repeatOlder) {
            int r = mainSymbols + distanceSymbols + t.slot;
            out.put(code[r], len[r]);
            out.put(t.lengthExtra, lengthBits[t.slot]);
        }
    }
    history = trial.history;
}

void EntryEncoder::writeAudio(BitWriter& out, const AudioTrial& trial)
{
    if (trial.newTables) {
        std::vector<uint8_t> lengths;
        HuffmanCode codes[4];
        for (int c = 0; c < trial.channels; ++c) {
            std::vector<uint32_t> counts = trial.counts[c];
            ++counts[audioSwitch];
            codes[c] = buildHuffmanCode(counts);
            lengths.insert(lengths.end(), codes[c].lengths.begin(), codes[c].lengths.end());
        }
        writeSwitch(out);
        writeTableSet(out, tableHistory, trial.channels, lengths);
        for (int c = 0; c < trial.channels; ++c)
            audioCodes[c] = std::move(codes[c]);
        mode = trial.channels;
        atEntryStart = false;
        if (audio.current >= trial.channels)
            audio.current = 0;
    }
    int channel = audio.current;
    for (uint8_t s : trial.symbols) {
        out.put(audioCodes[channel].codes[s], audioCodes[channel].lengths[s]);
        channel = (channel + 1) % trial.channels;
    }
    audio = trial.state;
}

void EntryEncoder::writeTrailer(BitWriter& out) const
{
    if (mode < 0)
        return;
    const HuffmanCode& code = mode == 0 ? lzCode : audioCodes[audio.current];
    int symbol = mode == 0 ? harmlessSymbol(code, mainSymbols, tableSwitch)
                           : harmlessSymbol(code, audioTableSize, audioSwitch);
    if (symbol >= 0)
        out.put(code.codes[symbol], code.lengths[symbol]);
}
