// libFuzzer target: any bytes as the archive, read through the reader under the
// archive's own first entry name and one other.
#include "data/ArchiveReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Each input goes to a file, as the reader opens archives by name. The file lies in
// the working folder (the fuzz build's, under fuzz/run) and goes when the run ends.
struct ScratchArchive {
    std::string path = "reader-fuzz-input-" + std::to_string(getpid()) + ".job";
    ~ScratchArchive() { std::remove(path.c_str()); }
};

const std::string& archivePath()
{
    static const ScratchArchive scratch;
    return scratch.path;
}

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
    std::FILE* f = std::fopen(archivePath().c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // A passphrase changes nothing for entries that are not enciphered, so one will do;
    // "three" is the solid seed's second entry, reached through the first.
    readOne(firstName(data, size), "password");
    readOne("three", "password");
    return 0;
}
