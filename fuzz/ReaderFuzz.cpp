// libFuzzer target: any bytes as the archive, read through the reader under the
// archive's own first entry name and one other.
#include "data/ArchiveFormat.h"
#include "data/ArchiveReader.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Each input goes to a file, as the reader opens archives by name: one in memory,
// named through /proc, so no disk file is made, cut and left behind.
struct ScratchArchive {
    int fd = memfd_create("reader-fuzz-input", 0);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    ~ScratchArchive() { close(fd); }
};

const ScratchArchive& scratch()
{
    static const ScratchArchive file;
    return file;
}

const std::string& archivePath() { return scratch().path; }

// The name of the first file block when the main header has its usual size.
std::string firstName(const uint8_t* data, size_t size)
{
    constexpr size_t nameAt = 7 + 13 + 32;
    if (size < nameAt)
        return "a";
    size_t length = size_t(data[nameAt - 6] | data[nameAt - 5] << 8);
    if (length > 64 || nameAt + length > size)
        length = size - nameAt < 64 ? size - nameAt : 64;
    std::string name(reinterpret_cast<const char*>(data + nameAt), length);
    name.resize(strnlen(name.c_str(), name.size()));
    return name;
}

uint32_t u16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at] | b[at + 1] << 8); }
uint32_t u32(const std::vector<uint8_t>& b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

// One bit of packed data gives at most one match of 260 bytes; the last symbol may
// reach a byte past the data.
constexpr uint64_t maxExpansion = 8 * 260;

// A declared size beyond what the packed bytes at hand can expand to only makes
// the reader's output allocation slow under the sanitizers, whatever follows: such
// sizes are lowered to that bound, in the blocks the reader walks. Sizes beyond
// INT_MAX stay, as the reader refuses them before allocating.
std::vector<uint8_t> withReachableSizes(const uint8_t* data, size_t size)
{
    using namespace archive;
    std::vector<uint8_t> b(data, data + size);
    if (size < size_t(markerSize + mainHeaderSize))
        return b;
    size_t at = markerSize + u16(b, markerSize + 5);
    while (at + fileHeaderSize <= size) {
        uint32_t flags = u16(b, at + 3), headerSize = u16(b, at + 5);
        uint32_t packed = flags & dataFollows ? u32(b, at + 7) : 0;
        if (headerSize < uint32_t(minBlockSize))
            break;
        if (b[at + 2] == fileBlock) {
            uint32_t unpacked = u32(b, at + 11);
            uint64_t reachable = (std::min<uint64_t>(packed, size - at) + 1) * maxExpansion;
            if (unpacked <= uint32_t(INT_MAX) && unpacked > reachable)
                for (int i = 0; i < 4; ++i)
                    b[at + 11 + size_t(i)] = uint8_t(reachable >> (8 * i));
        }
        at += size_t(headerSize) + packed;
    }
    return b;
}

void readOne(const std::string& name, const char* passphrase)
{
    uint8_t* out = nullptr;
    int size = 0;
    if (readArchiveEntry(&out, &size, name.c_str(), archivePath().c_str(), passphrase)) {
        volatile uint8_t sink = 0;
        for (int i = 0; i < size; i += 4096)
            sink = sink ^ out[i];
        std::free(out);
    } else if (out || size) {
        std::abort(); // a failure hands out nothing
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> archive = withReachableSizes(data, size);
    int fd = scratch().fd;
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, archive.data(), archive.size(), 0) != ssize_t(archive.size()))
        std::abort(); // the harness itself failed: no input could be tried

    // A passphrase changes nothing for entries that are not enciphered, so one will do;
    // "three" is the solid seed's second entry, reached through the first.
    readOne(firstName(data, size), "password");
    readOne("three", "password");
    return 0;
}
