// libFuzzer target: the unpack decoder alone on any packed bytes. The first three
// bytes give the unpacked size (up to 2 MB, past one window wrap); the rest is decoded once fresh and once more as a
// solid continuation, by a decoder that lives across inputs like the reader's state.
#include "data/UnpackDecoder.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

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
    std::vector<uint8_t> out(unpacked);
    UnpackOutput o{out.data(), 0};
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
    decodeOnce(*decoder, data + 3, size - 3, unpacked, false);
    decodeOnce(*decoder, data + 3, size - 3, unpacked / 2, true);
    return 0;
}
