// The decoding loop, table sets, window flushing and input refills of the decoder.
#include "data/UnpackDecoder.h"

#include "data/LzSymbols.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr int lzTableSize = 298 + 48 + 28;
constexpr int audioAlphabet = 257;
constexpr int tablesRefillAt = BitInput::bufferSize - 25;
constexpr int lengthRefillAt = BitInput::bufferSize - 5;

// A stretch of multimedia bytes with no refill, flush or end of entry inside it.
struct AudioRun {
    uint8_t* out;              // where the bytes go
    uint32_t limit;            // bytes at most
    const uint8_t* bytes;      // the input buffer
    uint32_t bitPos;           // bit index in bytes
    uint32_t stopBit;          // no symbol may start past it
    const DecodeTable* tables; // one per channel
    AudioLane* lanes;          // one per channel
    int channel;               // the channel of the first byte
    int32_t channelDelta;
    uint32_t produced = 0;
    bool tableSwitch = false;
};

// One symbol of a group. Only codes of quickBits or fewer are taken from the load w;
// a longer one reloads it, so w never serves more than 3 x 10 bits plus the 16 peeked.
template <int channels, int j>
[[gnu::always_inline]] inline bool runSymbol(const uint8_t* bytes, const DecodeTable* const (&tables)[channels],
                                             AudioLane (&lanes)[channels], uint64_t& w, uint32_t& bitPos,
                                             uint8_t* out, int32_t& channelDelta)
{
    const DecodeTable& t = *tables[j % channels];
    uint32_t top = uint32_t(w >> 48);
    uint32_t s;
    if (uint32_t q = t.quick[top >> (16 - DecodeTable::quickBits)]) {
        s = q >> 4;
        w <<= q & 15;
        bitPos += q & 15;
    } else {
        uint32_t v = top & 0xFFFE;
        int b = codeLength(t, v);
        uint32_t idx = ((v - t.limits[b - 1]) >> (16 - b)) + t.starts[b];
        s = t.symbols[idx < uint32_t(t.symbolCount) ? idx : 0];
        bitPos += uint32_t(b);
        w = loadBits(bytes, bitPos);
    }
    if (s == 256)
        return false;
    out[j] = lanes[j % channels].decode(channelDelta, s);
    return true;
}

// One group: false when it met the table switch, with `out` past the bytes it made.
template <int channels, int... j>
[[gnu::always_inline]] inline bool runGroup(std::integer_sequence<int, j...>, const uint8_t* bytes,
                                            const DecodeTable* const (&tables)[channels],
                                            AudioLane (&lanes)[channels], uint32_t& bitPos, uint8_t*& out,
                                            int32_t& channelDelta)
{
    uint64_t w = loadBits(bytes, bitPos);
    uint8_t* const first = out;
    return ((runSymbol<channels, j>(bytes, tables, lanes, w, bitPos, first, channelDelta) && (++out, true)) &&
            ...);
}

// Whole groups of symbols, each with its channel known at compile time so that the
// channel state can stay in registers; the channels are rotated so the run starts
// at the first.
template <int channels>
void runAudio(AudioRun& r)
{
    constexpr int group = channels == 3 ? 3 : 4;
    constexpr uint32_t groupBits = (group - 1) * 15; // the last symbol starts within these

    AudioLane lanes[channels];
    const DecodeTable* tables[channels];
    for (int i = 0; i < channels; ++i) {
        lanes[i] = r.lanes[(r.channel + i) % channels];
        tables[i] = &r.tables[(r.channel + i) % channels];
    }
    uint8_t* out = r.out;
    const uint8_t* const bytes = r.bytes;
    const uint32_t stopBit = r.stopBit;
    uint8_t* const end = r.out + r.limit;
    uint32_t bitPos = r.bitPos;
    int32_t channelDelta = r.channelDelta;
    bool tableSwitch = false;
    while (end - out >= group && bitPos + groupBits <= stopBit) {
        if (!runGroup<channels>(std::make_integer_sequence<int, group>(), bytes, tables, lanes, bitPos, out,
                                channelDelta)) {
            tableSwitch = true;
            break;
        }
    }
    uint32_t produced = uint32_t(out - r.out);
    int shift = int(produced % channels);
    for (int i = 0; i < channels; ++i)
        r.lanes[(r.channel + i) % channels] = lanes[i];
    r.bitPos = bitPos;
    r.produced = produced;
    r.channel = (r.channel + shift) % channels;
    r.channelDelta = channelDelta;
    r.tableSwitch = tableSwitch;
}

} // namespace

UnpackDecoder::UnpackDecoder() : window(static_cast<uint8_t*>(std::malloc(windowSize))) {}

UnpackDecoder::~UnpackDecoder() { std::free(window); }

void UnpackDecoder::resetState(bool solid)
{
    in.inPos = in.inBit = 0;
    if (solid)
        return;
    curChannel = 0;
    channelDelta = 0;
    std::memset(audio, 0, sizeof audio);
    std::memset(oldDist, 0, sizeof oldDist);
    oldDistCount = lastDist = lastLength = 0;
    std::memset(oldLengths, 0, sizeof oldLengths);
    noteWritten();
    std::memset(window, 0, dirty);
    dirty = 0;
    writePos = flushPos = 0;
}

void UnpackDecoder::fillFirst(PackedInput& input)
{
    int n = input.readPacked(in.bytes, BitInput::bufferSize);
    in.inTop = in.inEnd = n > 0 ? n : 0;
    in.inPos = 0;
    std::memset(in.bytes + in.inEnd, 0, sizeof in.bytes - in.inEnd);
}

// The format counts nothing valid after a refill that read nothing (inTop = inPos),
// which only decides whether trailing tables are read; inEnd keeps the true count.
void UnpackDecoder::refill(PackedInput& input)
{
    constexpr int kept = BitInput::bufferSize - BitInput::keptBytes;
    std::memmove(in.bytes, in.bytes + kept, BitInput::keptBytes);
    in.inPos &= BitInput::keptBytes - 1;
    int n = input.readPacked(in.bytes + BitInput::keptBytes, kept);
    int carried = in.inEnd > kept ? in.inEnd - kept : 0;
    if (n > 0) {
        in.inTop = in.inEnd = BitInput::keptBytes + n;
    } else {
        in.inTop = in.inPos;
        in.inEnd = carried;
    }
    std::memset(in.bytes + in.inEnd, 0, sizeof in.bytes - in.inEnd);
}

void UnpackDecoder::readCodeLengths(PackedInput& input, uint8_t* lengths, int tableSize)
{
    int i = 0;
    while (i < tableSize) {
        if (in.inPos > lengthRefillAt)
            refill(input);
        uint32_t n = decodeSymbol(bd, in);
        if (n < 16) {
            lengths[i] = (n + oldLengths[i]) & 15;
            ++i;
        } else if (n == 16) {
            uint32_t c = in.getBits(2) + 3;
            // A repeat at the very start has no previous length: it repeats 0.
            for (; c > 0 && i < tableSize; --c, ++i)
                lengths[i] = i > 0 ? lengths[i - 1] : 0;
        } else {
            uint32_t c = n == 17 ? in.getBits(3) + 3 : in.getBits(7) + 11;
            for (; c > 0 && i < tableSize; --c, ++i)
                lengths[i] = 0;
        }
    }
}

void UnpackDecoder::readTables(PackedInput& input)
{
    if (in.inPos > tablesRefillAt)
        refill(input);
    uint32_t h = in.peek();
    audioMode = (h & 0x8000) != 0;
    if (!(h & 0x4000))
        std::memset(oldLengths, 0, sizeof oldLengths);
    in.skip(2);

    int tableSize = lzTableSize;
    if (audioMode) {
        channels = int((h >> 12) & 3) + 1;
        if (curChannel >= channels)
            curChannel = 0;
        in.skip(2);
        tableSize = audioAlphabet * channels;
    }

    uint8_t bitLengths[19];
    for (uint8_t& b : bitLengths)
        b = uint8_t(in.getBits(4));
    buildDecodeTable(bitLengths, bd, 19);

    // Lengths past the table size are left 0, so a later, larger set adds to 0.
    uint8_t lengths[sizeof oldLengths] = {};
    readCodeLengths(input, lengths, tableSize);

    if (audioMode) {
        for (int ch = 0; ch < channels; ++ch)
            buildDecodeTable(lengths + audioAlphabet * ch, md[ch], audioAlphabet);
    } else {
        buildDecodeTable(lengths, ld, 298);
        buildDecodeTable(lengths + 298, dd, 48);
        buildDecodeTable(lengths + 346, rd, 28);
    }
    std::memcpy(oldLengths, lengths, sizeof oldLengths);
}

void UnpackDecoder::readTrailingTables(PackedInput& input)
{
    if (in.inTop < in.inPos + 5)
        return;
    if (audioMode) {
        if (decodeSymbol(md[curChannel], in) == 256)
            readTables(input);
    } else if (decodeSymbol(ld, in) == 269) {
        readTables(input);
    }
}

// Writing starts at 0 after a clear, and the window cannot go round once without a
// flush (it flushes within flushMargin of the undelivered bytes), so a write
// position behind the flush position is the only sign of a wrap.
void UnpackDecoder::noteWritten()
{
    dirty = (writePos & windowMask) < flushPos ? windowSize : std::max(dirty, writePos);
}

void UnpackDecoder::flushWindow(const UnpackEntry& entry)
{
    noteWritten();
    writePos &= windowMask;
    uint32_t pending = (writePos - flushPos) & windowMask;
    if (pending == 0)
        return;
    uint64_t delivered = entry.output ? entry.output->count : 0;
    if (delivered + pending > entry.unpackedSize) {
        remaining = -1;
    } else if (entry.output && entry.output->sink) {
        if (writePos > flushPos) {
            entry.output->sink->deliver(window + flushPos, pending);
        } else {
            entry.output->sink->deliver(window + flushPos, windowSize - flushPos);
            entry.output->sink->deliver(window, writePos);
        }
        entry.output->count += pending;
    } else if (entry.output) {
        uint8_t* out = entry.output->buffer + entry.output->count;
        if (writePos > flushPos) {
            std::memcpy(out, window + flushPos, pending);
        } else {
            uint32_t first = windowSize - flushPos;
            std::memcpy(out, window + flushPos, first);
            std::memcpy(out + first, window, writePos);
        }
        entry.output->count += pending;
    }
    flushPos = writePos;
}

void UnpackDecoder::copy(uint32_t length, uint32_t distance)
{
    lastDist = distance;
    oldDist[oldDistCount & 3] = distance;
    ++oldDistCount;
    lastLength = length;
    remaining -= length;
    uint32_t from = (writePos - distance) & windowMask;
    if (writePos + length <= windowSize && from + length <= windowSize) {
        // As byte by byte: a distance shorter than the length repeats a pattern, so
        // only steps no longer than the distance may be copied at once.
        uint8_t* dst = window + writePos;
        const uint8_t* src = window + from;
        uint32_t i = 0;
        if (distance >= 8 && from < writePos)
            for (; i + 8 <= length; i += 8)
                std::memcpy(dst + i, src + i, 8);
        for (; i < length; ++i)
            dst[i] = src[i];
        writePos = (writePos + length) & windowMask;
        return;
    }
    for (uint32_t i = 0; i < length; ++i) {
        window[writePos] = window[(writePos - distance) & windowMask];
        writePos = (writePos + 1) & windowMask;
    }
}

// Decodes multimedia symbols for as long as none of the checks the main loop makes
// before each symbol can come true; false when it decoded none.
bool UnpackDecoder::decodeAudioRun(bool& tableSwitch)
{
    uint32_t gap = (flushPos - writePos) & windowMask;
    uint32_t room = gap == 0 ? windowSize : gap;
    room = room >= flushMargin ? room - (flushMargin - 1) : 0;
    uint32_t limit = uint32_t(std::min<int64_t>({remaining + 1, room, windowSize - writePos}));
    uint32_t stopBit = uint32_t(std::min(mainRefillAt * 8 + 7, in.inEnd * 8));

    AudioLane lanes[4];
    for (int ch = 0; ch < channels; ++ch) {
        if (!AudioLane::fits(audio[ch]))
            return false;
        lanes[ch].load(audio[ch]);
    }
    AudioRun r{window + writePos, limit, in.bytes, uint32_t(in.inPos * 8 + in.inBit), stopBit, md, lanes,
               curChannel, channelDelta};
    switch (channels) {
    case 1: runAudio<1>(r); break;
    case 2: runAudio<2>(r); break;
    case 3: runAudio<3>(r); break;
    default: runAudio<4>(r); break;
    }
    for (int ch = 0; ch < channels; ++ch)
        lanes[ch].store(audio[ch]);

    in.inPos = int(r.bitPos >> 3);
    in.inBit = int(r.bitPos & 7);
    writePos += r.produced;
    remaining -= r.produced;
    curChannel = r.channel;
    channelDelta = r.channelDelta;
    tableSwitch = r.tableSwitch;
    return r.produced > 0 || r.tableSwitch;
}

void UnpackDecoder::decodeMatch(uint32_t s)
{
    if (s >= 270) {
        uint32_t i = s - 270;
        uint32_t length = lz::lengthBase[i] + 3 + in.getBits(lz::lengthBits[i]);
        uint32_t d = decodeSymbol(dd, in);
        uint32_t distance = lz::distanceBase[d] + 1 + in.getBits(lz::distanceBits[d]);
        length += (distance >= 0x40000) + (distance >= 0x2000);
        copy(length, distance);
    } else if (s == 256) {
        copy(lastLength, lastDist);
    } else if (s <= 260) {
        uint32_t distance = oldDist[(oldDistCount - s) & 3];
        uint32_t r = decodeSymbol(rd, in);
        uint32_t length = lz::lengthBase[r] + 2 + in.getBits(lz::lengthBits[r]);
        length += (distance >= 0x40000) + (distance >= 0x2000) + (distance >= 0x101);
        copy(length, distance);
    } else {
        uint32_t i = s - 261;
        copy(2, lz::shortBase[i] + 1 + in.getBits(lz::shortBits[i]));
    }
}

bool UnpackDecoder::unpack(PackedInput& input, const UnpackEntry& entry)
{
    resetState(entry.solid);
    fillFirst(input);
    if (!entry.solid)
        readTables(input);
    remaining = int64_t(entry.unpackedSize) - 1;
    while (remaining >= 0) {
        writePos &= windowMask;
        if (in.inPos > mainRefillAt)
            refill(input);
        if (in.overrun())
            return false;
        if (((flushPos - writePos) & windowMask) < flushMargin && flushPos != writePos)
            flushWindow(entry);
        if (audioMode) {
            bool tableSwitch = false;
            if (decodeAudioRun(tableSwitch)) {
                if (tableSwitch)
                    readTables(input);
                continue;
            }
            uint32_t s = decodeSymbol(md[curChannel], in);
            if (s == 256) {
                readTables(input);
                continue;
            }
            window[writePos++] = decodeAudio(audio[curChannel], channelDelta, s);
            if (++curChannel == channels)
                curChannel = 0;
            --remaining;
            continue;
        }
        bool tableSwitch = false;
        if (decodeLzRun(tableSwitch)) {
            if (tableSwitch)
                readTables(input);
            continue;
        }
        uint32_t s = decodeSymbol(ld, in);
        if (s < 256) {
            window[writePos++] = uint8_t(s);
            --remaining;
        } else if (s == 269) {
            readTables(input);
        } else {
            decodeMatch(s);
        }
    }
    if (in.overrun())
        return false;
    readTrailingTables(input);
    flushWindow(entry);
    return true;
}
