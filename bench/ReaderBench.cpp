// Throughput (bytes of output per second) of decoding large compressed entries:
// LZ and multimedia streams alone, and whole archive reads of them.
#include "data/ArchiveReader.h"
#include "data/UnpackDecoder.h"
#include "bench/EntryReads.h"
#include "tests/data/ArchiveKit.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using kit::Bytes;
using kit::VectorInput;

namespace {

constexpr uint32_t outputSize = 8u << 20; // bytes: several window wraps

// One literal in five, matches of 5..60 bytes at distances up to 64 KB.
Bytes lzStream()
{
    kit::StreamWriter w;
    w.lzTables(kit::flatLzLengths());
    uint32_t seed = 1, produced = 0;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    while (produced < 4096) {
        w.literal(uint8_t(next()));
        ++produced;
    }
    while (produced < outputSize) {
        if (next() % 5 == 0) {
            w.literal(uint8_t(next()));
            ++produced;
            continue;
        }
        // At least 5: distances of 8 KB and more add up to 2 to the length sent.
        uint32_t length = std::min(5 + next() % 56, outputSize - produced);
        if (length < 5) {
            w.literal(0);
            ++produced;
            continue;
        }
        w.match(length, 1 + next() % std::min(produced, 65536u));
        produced += length;
    }
    return w.finish();
}

// Four channels of small deltas, the way sampled sound looks to the predictor.
Bytes audioStream()
{
    kit::StreamWriter w;
    std::vector<uint8_t> lengths(257 * 4, 0);
    for (int ch = 0; ch < 4; ++ch)
        for (int s = 0; s < 257; ++s)
            lengths[size_t(257 * ch + s)] = (s < 4 || (s > 251 && s < 256)) ? 4 : 9;
    w.audioTables(4, lengths);
    uint32_t seed = 7;
    for (uint32_t i = 0; i < outputSize; ++i) {
        seed = seed * 1664525u + 1013904223u;
        int d = int(seed >> 29) - 4; // -4 .. 3
        w.md[i % 4].write(w.bits, (d + 256) % 256);
    }
    return w.finish();
}

void decodeStream(benchmark::State& state, const Bytes& packed)
{
    auto decoder = std::make_unique<UnpackDecoder>();
    Bytes out(outputSize);
    for (auto _ : state) {
        VectorInput input(packed);
        UnpackOutput o{out.data(), 0};
        if (!decoder->unpack(input, UnpackEntry{false, outputSize, &o}) || o.count != outputSize)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * outputSize);
    state.counters["packed_bytes"] = double(packed.size());
}

void BM_DecodeLz(benchmark::State& state)
{
    static const Bytes packed = lzStream();
    decodeStream(state, packed);
}
BENCHMARK(BM_DecodeLz)->Unit(benchmark::kMillisecond);

void BM_DecodeMultimedia(benchmark::State& state)
{
    static const Bytes packed = audioStream();
    decodeStream(state, packed);
}
BENCHMARK(BM_DecodeMultimedia)->Unit(benchmark::kMillisecond);

// The whole read: file, deciphering, decoding and the CRC-32 test.
void readWhole(benchmark::State& state, const Bytes& packed, const char* passphrase)
{
    Bytes content(outputSize);
    {
        auto decoder = std::make_unique<UnpackDecoder>();
        VectorInput input(packed);
        UnpackOutput o{content.data(), 0};
        decoder->unpack(input, UnpackEntry{false, outputSize, &o});
    }
    kit::Entry e = kit::compressed("entry.bin", passphrase ? kit::encipher(packed, passphrase) : packed,
                                   content, passphrase ? 0x0004 : 0);
    std::string path = kit::writeTemp(kit::archive({kit::fileBlock(e)}));
    readEntryEachIteration(state, path, "entry.bin", passphrase, outputSize);
    std::remove(path.c_str());
}

void BM_ReadArchiveLz(benchmark::State& state) { readWhole(state, lzStream(), nullptr); }
BENCHMARK(BM_ReadArchiveLz)->Unit(benchmark::kMillisecond);

void BM_ReadArchiveLzEnciphered(benchmark::State& state) { readWhole(state, lzStream(), "lemonkit"); }
BENCHMARK(BM_ReadArchiveLzEnciphered)->Unit(benchmark::kMillisecond);

void BM_ReadArchiveMultimedia(benchmark::State& state) { readWhole(state, audioStream(), nullptr); }
BENCHMARK(BM_ReadArchiveMultimedia)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
