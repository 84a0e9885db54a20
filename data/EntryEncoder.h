// Compresses entries in the version 2.0 format: LZ mode and multimedia mode, with
// table sets where they pay, the state carried from entry to entry when solid.
#pragma once

#include "data/AudioPredictor.h"
#include "data/HuffmanCode.h"
#include "data/LzParser.h"
#include "data/TableSetWriter.h"

#include <cstddef>
#include <cstdint>
#include <future>
#include <vector>

class EntryEncoder {
public:
    static constexpr int fastestLevel = 1;
    static constexpr int bestLevel = 5;

    // multimedia: -1 chosen per block by size, 0 never, 1..4 always with that many
    // channels. level: 1 fastest .. 5 smallest.
    explicit EntryEncoder(int multimedia = -1, int level = bestLevel);
    static LzEffort effortFor(int level);

    // The packed bytes of the next entry. continuing: the decoder keeps its state from
    // the previous entry (a solid entry); otherwise everything starts afresh.
    // progress, when given, is called with the bytes of this entry done so far.
    std::vector<uint8_t> encode(const uint8_t* data, size_t size, bool continuing,
                                void (*progress)(void*, size_t) = nullptr, void* context = nullptr);

    // The same in pieces, so an entry of any size takes a bounded window of memory:
    // beginEntry, feed each piece, finishEntry. The packed bytes made so far are
    // appended to out; the result does not depend on how the entry is cut.
    void beginEntry(bool continuing);
    void feed(const uint8_t* data, size_t size, std::vector<uint8_t>& out, void (*progress)(void*, size_t) = nullptr,
              void* context = nullptr);
    void finishEntry(std::vector<uint8_t>& out, void (*progress)(void*, size_t) = nullptr, void* context = nullptr);

private:
    struct AudioState {
        AudioChannel channels[4] = {};
        int32_t channelDelta = 0;
        int current = 0; // channel of the next byte
    };
    struct AudioTrial {
        int channels = 0;
        AudioState state;
        std::vector<uint8_t> symbols;
        std::vector<uint32_t> counts[4];
        uint64_t bits = UINT64_MAX; // chosen form, switch and tables included
        bool newTables = false;
    };
    struct LzTrial {
        MatchHistory history;
        std::vector<LzToken> tokens;
        std::vector<uint32_t> counts;
        uint64_t extraBits = 0;
        uint64_t bits = UINT64_MAX;
        bool newTables = false;
    };

    void restart();
    void codeBlocks(size_t held, std::vector<uint8_t>& out, void (*progress)(void*, size_t), void* context);
    void enterBlock(size_t end, bool unparsed);
    bool looksIncompressible(size_t begin, size_t end);
    void settleFinder();
    void trimHistory();
    void encodeBlock(size_t begin, size_t end, BitWriter& out);
    void tryLz(size_t begin, size_t end, LzTrial& trial);
    void tryBoth(size_t begin, size_t end, AudioTrial& audioTrial, LzTrial& lzTrial);
    bool lzMayWin(size_t begin, size_t end, size_t sampleBytes, int channels, double margin);
    // sliceBytes: only slices of that many bytes, spread through the block, are run.
    void tryAudio(size_t begin, size_t end, int channels, AudioTrial& trial, size_t sliceBytes = 0) const;
    void costAudio(AudioTrial& trial, double scale) const;
    uint64_t switchBits() const;
    void writeSwitch(BitWriter& out) const;
    void writeLz(BitWriter& out, const LzTrial& trial);
    void writeAudio(BitWriter& out, const AudioTrial& trial);
    void writeTrailer(BitWriter& out) const;

    int multimedia;
    bool thorough; // the levels that try near calls of the multimedia mode in full
    LzEffort effort;
    std::vector<uint8_t> window; // every byte the decoder's window has received
    LzParser parser;
    MatchHistory history;
    SymbolCosts costs;
    TableSetHistory tableHistory;
    int mode = -1; // -1 before the first table set, 0 LZ, 1..4 multimedia channels
    int lzRestingBlocks = 0; // blocks whose LZ sample is skipped
    bool atEntryStart = false; // a fresh entry reads its tables without a switch symbol
    bool literalsOnly = false; // the block being coded: no parse, see looksIncompressible
    HuffmanCode lzCode;
    HuffmanCode audioCodes[4];
    AudioState audio;
    std::future<void> entering; // positions going into the finder beside the next block's trials
    BitWriter bits;             // the entry's packed stream, drained to the caller block by block
    size_t coded = 0;           // window bytes below this are coded
    size_t entryBytes = 0;      // bytes of the entry fed so far
};
