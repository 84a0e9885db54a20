// libFuzzer target: the unpack decoder alone on any packed bytes. The first three
// bytes give the unpacked size (up to 2 MB, past one window wrap); the rest is
// decoded once fresh and once more as a solid continuation, by a decoder that lives
// across inputs like the reader's state.
#include "data/UnpackDecoder.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t maxDeclared = (1u << 21) - 1; // what three bytes with the top bits masked say
// One bit of packed data gives at most one match of 260 bytes; the last symbol may
// reach a byte past the data.
constexpr uint64_t maxExpansion = 8 * 260;
uint64_t reachable(size_t packedBytes) { return (uint64_t(packedBytes) + 1) * maxExpansion; }

// One output buffer for every input: a fresh one of up to 2 MB each time is mapped,
// zeroed and faulted in, most of an execution's time. The bytes past the entry's
// size are poisoned, so a write beyond it is still caught.
class OutputBuffer {
public:
    uint8_t* expose(uint32_t size)
    {
        ASAN_UNPOISON_MEMORY_REGION(bytes.data(), bytes.size());
        ASAN_POISON_MEMORY_REGION(bytes.data() + size, bytes.size() - size);
        return bytes.data();
    }

private:
    std::vector<uint8_t> bytes = std::vector<uint8_t>(maxDeclared);
};

class BytesInput final : public PackedInput {
public:
    BytesInput(const uint8_t* d, size_t n) : data(d), size(n) {}
    int readPacked(uint8_t* destination, int count) override
    {
        size_t n = size - pos < size_t(count) ? size - pos : size_t(count);
        if (n)
            std::memcpy(destination, data + pos, n);
        pos += n;
        return int(n);
    }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

void decodeOnce(UnpackDecoder& decoder, const uint8_t* data, size_t size, uint32_t unpacked, bool solid)
{
    static OutputBuffer buffer;
    UnpackOutput o{buffer.expose(unpacked), 0};
    BytesInput input(data, size);
    decoder.unpack(input, UnpackEntry{solid, unpacked, &o});
    if (o.count > unpacked)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<UnpackDecoder> decoder = std::make_unique<UnpackDecoder>();
    if (size < 3 || !decoder->valid())
        return 0;
    uint32_t unpacked = uint32_t(data[0] | data[1] << 8 | (data[2] & 0x1F) << 16);
    // A size beyond what the packed bytes can expand to decodes the same way.
    unpacked = uint32_t(std::min<uint64_t>(unpacked, reachable(size - 3)));
    decodeOnce(*decoder, data + 3, size - 3, unpacked, false);
    decodeOnce(*decoder, data + 3, size - 3, unpacked / 2, true);
    return 0;
}
