// Each block is coded the cheapest way found: LZ or multimedia with one to four
// channels, with new tables or with the ones in force.
#include "data/EntryEncoder.h"

#include "data/BlockSurvey.h"
#include "data/LzSymbols.h"

#include <algorithm>
#include <system_error>
#include <type_traits>

using namespace lz;

namespace {

constexpr size_t blockBytes = 128 * 1024; // input bytes per coding decision
constexpr size_t audioSlices = 4;         // sampled through a block: enough to pick the channel count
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

LzEffort EntryEncoder::effortFor(int level)
{
    switch (std::clamp(level, fastestLevel, bestLevel)) {
    case 1:
        return {2, false, 16};
    case 2:
        return {4, true, 16};
    case 3:
        return {8, true, 32};
    case 4:
        return {16, true, 64};
    default:
        return {};
    }
}

EntryEncoder::EntryEncoder(int multimedia, int level)
    : multimedia(multimedia), thorough(level >= bestLevel - 1), effort(effortFor(level))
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
    lzRestingBlocks = 0;
}

std::vector<uint8_t> EntryEncoder::encode(const uint8_t* data, size_t size, bool continuing,
                                          void (*progress)(void*, size_t), void* context)
{
    std::vector<uint8_t> out;
    beginEntry(continuing);
    feed(data, size, out, progress, context);
    finishEntry(out, progress, context);
    return out;
}

void EntryEncoder::beginEntry(bool continuing)
{
    settleFinder();
    if (!continuing || mode < 0)
        restart();
    atEntryStart = !continuing || mode < 0;
    bits = BitWriter{};
    coded = window.size();
    entryBytes = 0;
}

void EntryEncoder::feed(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                        void (*progress)(void*, size_t), void* context)
{
    settleFinder(); // the finder may still be reading the window
    window.insert(window.end(), data, data + size);
    entryBytes += size;
    // A block is coded once the finder can see past its end as it would with the
    // whole entry in hand.
    constexpr size_t lookahead = 8; // bytes
    codeBlocks(blockBytes + lookahead, out, progress, context);
}

void EntryEncoder::finishEntry(std::vector<uint8_t>& out, void (*progress)(void*, size_t), void* context)
{
    if (entryBytes == 0 && atEntryStart) {
        LzTrial empty;
        empty.counts.assign(lzTableSize, 0);
        empty.newTables = true;
        writeLz(bits, empty);
    }
    codeBlocks(0, out, progress, context);
    writeTrailer(bits);
    bits.alignToByte();
    // Independent decoders read a little ahead of the last symbol.
    for (int i = 0; i < tailBytes; ++i)
        bits.put(0, 8);
    out.insert(out.end(), bits.bytes.begin(), bits.bytes.end());
    bits.bytes.clear();
}

// Codes blocks while more than `held` bytes of the window are left uncoded; the
// last block may end short only at the entry's end (held = 0).
void EntryEncoder::codeBlocks(size_t held, std::vector<uint8_t>& out, void (*progress)(void*, size_t), void* context)
{
    while (window.size() - coded > held) {
        trimHistory();
        size_t end = std::min(window.size(), coded + blockBytes);
        encodeBlock(coded, end, bits);
        coded = end;
        out.insert(out.end(), bits.bytes.begin(), bits.bytes.end());
        bits.bytes.clear();
        if (progress)
            progress(context, entryBytes - (window.size() - coded));
    }
}

// Only the last window's worth of history is kept (and a little more, so trims
// are rare), whatever the size of an entry or of a solid run.
void EntryEncoder::trimHistory()
{
    constexpr size_t keepAtMost = 4u << 20; // bytes
    if (coded < keepAtMost)
        return;
    settleFinder();
    size_t shift = (coded - windowSize) / windowSize * windowSize;
    window.erase(window.begin(), window.begin() + std::ptrdiff_t(shift));
    parser.rebase(shift);
    coded -= shift;
}

void EntryEncoder::encodeBlock(size_t begin, size_t end, BitWriter& out)
{
    AudioTrial audioTrial;
    LzTrial lzTrial;
    literalsOnly = looksIncompressible(begin, end);
    if (multimedia < 0)
        tryBoth(begin, end, audioTrial, lzTrial);
    else if (multimedia == 0)
        tryLz(begin, end, lzTrial);
    else
        tryAudio(begin, end, multimedia, audioTrial);
    enterBlock(end, lzTrial.tokens.empty() || literalsOnly);
    if (lzTrial.bits <= audioTrial.bits)
        writeLz(out, lzTrial);
    else
        writeAudio(out, audioTrial);
}

// A block no LZ parse went through still enters the chains, for the LZ blocks to
// come. That can run beside the next block's multimedia trials, which do not touch
// the finder; whatever uses the finder settles it first.
void EntryEncoder::enterBlock(size_t end, bool unparsed)
{
    settleFinder();
    if (unparsed && window.size() - end >= blockBytes / 2) { // more of the entry follows
        try {
            entering = std::async(std::launch::async, [this, end] { parser.skipTo(window.data(), end, window.size()); });
            return;
        } catch (const std::system_error&) {
            // No thread to be had: enter it here.
        }
    }
    parser.skipTo(window.data(), end, window.size());
}

// Data compressed already (packages, pictures, music) leaves a parse nothing to
// find; such a block is coded as literals, at a small part of a full parse's time.
// Its positions still enter the finder, so a later copy of it is found.
bool EntryEncoder::looksIncompressible(size_t begin, size_t end)
{
    constexpr uint32_t longMatch = 12; // bytes
    if (end - begin < blockBytes / 2 || !nearUniform(&window[begin], end - begin) ||
        repeatsInside(&window[begin], end - begin))
        return false;
    settleFinder(); // only now: the finder may go on entering the last block beside the looks above
    return !parser.anyLongMatch(window.data(), begin, end, longMatch);
}

void EntryEncoder::settleFinder()
{
    if (entering.valid())
        entering.get();
}

// Every channel count and LZ in full would be most of the work: slices of the
// block pick the channel count, and each mode is tried in full only where the
// samples leave it a chance.
void EntryEncoder::tryBoth(size_t begin, size_t end, AudioTrial& audioTrial, LzTrial& lzTrial)
{
    constexpr size_t sliceBytes = 2040; // a multiple of every channel count
    constexpr size_t sampleBytes = 4096;
    constexpr double clearMargin = 1.02; // a mode this much worse in full is not tried in full
    constexpr double sampleMargin = 1.1; // nor LZ this much worse on the first bytes
    // Channel counts this near the best are all tried in full.
    const double closeCall = thorough ? 1.03 : 1.0;
    // A block too small to sample is tried whole in every mode; where LZ packs it
    // this tightly (text, code) the predictor cannot win, and is not run.
    constexpr double lzSurely = 3.5; // bits a byte
    const bool small = (end - begin) / audioSlices < sliceBytes;
    if (small) {
        tryLz(begin, end, lzTrial);
        if (double(lzTrial.bits) < lzSurely * double(end - begin))
            return;
    }
    AudioTrial samples[4];
    int bestCount = 1;
    for (int c = 1; c <= 4; ++c) {
        tryAudio(begin, end, c, samples[c - 1], sliceBytes);
        if (samples[c - 1].bits < samples[bestCount - 1].bits)
            bestCount = c;
    }
    const AudioTrial& sample = samples[bestCount - 1];
    if (small) {
        audioTrial = std::move(samples[bestCount - 1]);
        return;
    }
    if (sample.bits >= uint64_t(end - begin) * 7 || end - begin <= sampleBytes ||
        lzMayWin(begin, end, sampleBytes, sample.channels, sampleMargin)) {
        tryLz(begin, end, lzTrial);
        if (double(lzTrial.bits) * clearMargin < double(sample.bits))
            return;
    }
    // Over compressed data the predictor gains nothing either, unless the
    // samples said so.
    constexpr double hopeless = 0.97 * 8; // bits a byte
    if (literalsOnly && double(sample.bits) >= hopeless * double(end - begin))
        return;
    for (const AudioTrial& s : samples) {
        if (double(s.bits) > double(sample.bits) * closeCall)
            continue;
        AudioTrial trial;
        tryAudio(begin, end, s.channels, trial);
        if (trial.bits < audioTrial.bits)
            audioTrial = std::move(trial);
    }
}

// Where multimedia coding does well, LZ on a sample of the block decides whether
// the full LZ search is worth it. The sample has history behind it, as the full
// search would: the block's first bytes, or at an entry's start its middle ones
// (a tone repeats only every few thousand bytes). After a sample where LZ lost
// by far, the next few blocks of the run are not sampled.
bool EntryEncoder::lzMayWin(size_t begin, size_t end, size_t sampleBytes, int channels, double margin)
{
    constexpr double farBehind = 1.5;
    const int restAfterFarBehind = thorough ? 3 : 7; // blocks
    if (lzRestingBlocks > 0) {
        --lzRestingBlocks;
        return false;
    }
    constexpr size_t enoughHistory = blockBytes / 2; // bytes
    constexpr size_t everyChannelCount = 12;        // keeps each byte on its channel
    size_t sampleStart = begin;
    if (begin < enoughHistory)
        sampleStart += (end - begin - sampleBytes) / 2 / everyChannelCount * everyChannelCount;
    const size_t sampleEnd = sampleStart + sampleBytes;
    settleFinder();
    LzTrial lz;
    parser.beginTrial();
    // A rough search is enough to tell a near call from a clear one.
    LzEffort rough = effort;
    rough.chainLimit = std::min(rough.chainLimit, 8);
    parser.setEffort(rough);
    tryLz(sampleStart, sampleEnd, lz);
    parser.setEffort(effort);
    parser.rollBack();
    AudioTrial sample;
    tryAudio(sampleStart, sampleEnd, channels, sample);
    uint64_t audioBits = 0;
    for (int ch = 0; ch < channels; ++ch)
        audioBits += codedBits(sample.counts[ch], codeLengths(sample.counts[ch]));
    if (double(lz.bits) >= double(audioBits) * farBehind)
        lzRestingBlocks = restAfterFarBehind;
    return double(lz.bits) < double(audioBits) * margin;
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
    settleFinder();
    trial.history = history;
    if (literalsOnly) {
        trial.tokens.clear();
        for (size_t i = begin; i < end; ++i)
            trial.tokens.push_back({window[i], 0, 0, 0});
    } else {
        parser.parse(window.data(), begin, end, window.size(), trial.history, costs, trial.tokens);
    }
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

namespace {

// The byte's delta from the channel's prediction, then the channel moves on as the
// decoder's will when it reads that delta.
template <typename Channel>
[[gnu::always_inline]] inline uint8_t predictAndAdvance(Channel& c, int32_t& channelDelta, uint8_t byte)
{
    int32_t n1 = c.lastDelta, n2 = c.lastDelta - c.d1, n3 = c.d2, n4 = c.d3;
    int32_t p = 8 * c.lastValue + c.k1 * n1 + c.k2 * n2 + c.k3 * n3 + c.k4 * n4 + c.k5 * channelDelta;
    uint8_t delta = uint8_t(((p >> 3) & 0xFF) - byte);
    if constexpr (std::is_same_v<Channel, AudioLane>)
        c.decode(channelDelta, delta);
    else
        decodeAudio(c, channelDelta, delta);
    return delta;
}

template <typename Channel>
void predictAll(Channel* __restrict channels, int count, int& current, int32_t& channelDelta,
                const uint8_t* __restrict bytes, size_t size, uint8_t* __restrict symbols,
                std::vector<uint32_t>* counts)
{
    // Local copies and restricted pointers: a byte store may otherwise alias them all,
    // and every field would be read back from memory after it.
    uint32_t* __restrict tally[4] = {};
    for (int c = 0; c < count; ++c)
        tally[c] = counts[c].data();
    int ch = current;
    int32_t last = channelDelta;
    for (size_t i = 0; i < size; ++i) {
        uint8_t delta = predictAndAdvance(channels[ch], last, bytes[i]);
        symbols[i] = delta;
        ++tally[ch][delta];
        ch = ch + 1 == count ? 0 : ch + 1;
    }
    channelDelta = last;
    current = ch;
}

} // namespace

void EntryEncoder::tryAudio(size_t begin, size_t end, int channels, AudioTrial& trial, size_t sliceBytes) const
{
    trial.channels = channels;
    trial.state = audio;
    bool sameMode = mode == channels && !atEntryStart;
    if (!sameMode && trial.state.current >= channels)
        trial.state.current = 0;
    for (auto& c : trial.counts)
        c.assign(audioTableSize, 0);
    size_t stride = (end - begin) / audioSlices;
    if (!sliceBytes || stride < sliceBytes)
        sliceBytes = stride = end - begin;
    size_t sampled = (end - begin) / stride * sliceBytes;
    trial.symbols.resize(sampled);
    AudioState& s = trial.state;
    // The vector form keeps its sums in 16 bits: a state from elsewhere may not fit.
    bool lanesFit = std::all_of(s.channels, s.channels + channels, AudioLane::fits);
    AudioLane lanes[4];
    for (int c = 0; lanesFit && c < channels; ++c)
        lanes[c].load(s.channels[c]);
    for (size_t done = 0; done < sampled; done += sliceBytes) {
        const uint8_t* bytes = &window[begin + done / sliceBytes * stride];
        if (lanesFit)
            predictAll(lanes, channels, s.current, s.channelDelta, bytes, sliceBytes, &trial.symbols[done], trial.counts);
        else
            predictAll(s.channels, channels, s.current, s.channelDelta, bytes, sliceBytes, &trial.symbols[done],
                       trial.counts);
    }
    for (int c = 0; lanesFit && c < channels; ++c)
        lanes[c].store(s.channels[c]);
    costAudio(trial, double(end - begin) / double(sampled));
}

// The trial's bits with new tables and with those in force; a sampled trial
// counts its bytes scale times.
void EntryEncoder::costAudio(AudioTrial& trial, double scale) const
{
    int channels = trial.channels;
    bool sameMode = mode == channels && !atEntryStart;
    uint64_t reuse = UINT64_MAX;
    if (sameMode) {
        reuse = 0;
        for (int c = 0; c < channels && reuse != UINT64_MAX; ++c) {
            uint64_t bits = codedBits(trial.counts[c], audioCodes[c].lengths);
            reuse = bits == UINT64_MAX ? UINT64_MAX : reuse + bits;
        }
        if (reuse != UINT64_MAX)
            reuse = uint64_t(double(reuse) * scale);
    }
    std::vector<uint8_t> lengths;
    uint64_t fresh = switchBits() + headerBits + 2, symbolBits = 0;
    for (int c = 0; c < channels; ++c) {
        std::vector<uint32_t> counts = trial.counts[c];
        ++counts[audioSwitch];
        std::vector<uint8_t> l = codeLengths(counts);
        symbolBits += codedBits(trial.counts[c], l);
        lengths.insert(lengths.end(), l.begin(), l.end());
    }
    fresh += uint64_t(double(symbolBits) * scale) + tableSetBits(tableHistory, lengths);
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
    const uint16_t* codes[4] = {};
    const uint8_t* lengths[4] = {};
    for (int c = 0; c < trial.channels; ++c) {
        codes[c] = audioCodes[c].codes.data();
        lengths[c] = audioCodes[c].lengths.data();
    }
    out.bytes.reserve(out.bytes.size() + trial.symbols.size());
    int channel = audio.current;
    for (uint8_t s : trial.symbols) {
        out.put(codes[channel][s], lengths[channel][s]);
        channel = channel + 1 == trial.channels ? 0 : channel + 1;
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
