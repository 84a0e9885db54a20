// The version 2.0 unpack decoder: LZ77 over a 1 MB window with prefix-coded symbols,
// a four-distance history, and a multimedia mode of up to four predicted channels.
#pragma once

#include "data/AudioPredictor.h"
#include "data/BitInput.h"
#include "data/DecodeTable.h"

#include <cstdint>

// Where the decoder pulls packed bytes from (already deciphered). A read may write
// up to 15 bytes past `count` when it deciphers a part block, so destinations
// keep that much room.
class PackedInput {
public:
    virtual int readPacked(uint8_t* destination, int count) = 0;

protected:
    ~PackedInput() = default;
};

// Takes the delivered bytes as they leave the window, so an entry of any size is
// read through the window alone.
class UnpackSink {
public:
    virtual void deliver(const uint8_t* bytes, uint32_t count) = 0;

protected:
    ~UnpackSink() = default;
};

// The delivered bytes of the wanted entry: into buffer, or to sink when it is set.
struct UnpackOutput {
    uint8_t* buffer = nullptr; // unpackedSize bytes
    uint32_t count = 0;        // bytes delivered
    UnpackSink* sink = nullptr;
};

struct UnpackEntry {
    bool solid = false;           // continue the previous entry's state
    uint32_t unpackedSize = 0;    // bytes
    UnpackOutput* output = nullptr; // null: decode and pass over (solid archives)
};

class UnpackDecoder {
public:
    static constexpr uint32_t windowSize = 1u << 20; // bytes
    static constexpr uint32_t windowMask = windowSize - 1;
    static constexpr int mainRefillAt = BitInput::bufferSize - 30; // input refilled past this byte
    static constexpr uint32_t flushMargin = 270; // bytes: more than the longest match

    // The window comes from the heap; check valid() before use.
    UnpackDecoder();
    ~UnpackDecoder();
    UnpackDecoder(const UnpackDecoder&) = delete;
    UnpackDecoder& operator=(const UnpackDecoder&) = delete;

    bool valid() const { return window != nullptr; }
    // Decodes one entry; false when the packed data ran out before unpackedSize
    // bytes were produced.
    bool unpack(PackedInput& input, const UnpackEntry& entry);

private:
    void resetState(bool solid);
    void fillFirst(PackedInput& input);
    void refill(PackedInput& input);
    void readTables(PackedInput& input);
    void readCodeLengths(PackedInput& input, uint8_t* lengths, int tableSize);
    void readTrailingTables(PackedInput& input);
    void noteWritten();
    void flushWindow(const UnpackEntry& entry);
    bool decodeAudioRun(bool& tableSwitch);
    bool decodeLzRun(bool& tableSwitch);
    void decodeMatch(uint32_t s);
    void copy(uint32_t length, uint32_t distance);

    uint8_t* window = nullptr;
    // Bytes 0 .. dirty of the window may be other than 0: clearing only those for a
    // new entry keeps small entries from paying for the whole window.
    uint32_t dirty = windowSize;
    uint32_t writePos = 0;
    uint32_t flushPos = 0;
    int64_t remaining = 0; // bytes still to produce, minus one

    BitInput in;

    uint32_t oldDist[4] = {};
    uint32_t oldDistCount = 0;
    uint32_t lastDist = 0;
    uint32_t lastLength = 0;
    uint8_t oldLengths[1028] = {};

    DecodeTable ld, dd, rd, bd, md[4];

    bool audioMode = false;
    int channels = 1;
    int curChannel = 0;
    int32_t channelDelta = 0;
    AudioChannel audio[4] = {};
};
