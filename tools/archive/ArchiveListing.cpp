// Walks the blocks by their sizes, the way the reader does, but to the end.
#include "tools/archive/ArchiveListing.h"

#include "data/ArchiveFormat.h"
#include "data/Crc32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Lists the blocks of an archive without unpacking them. listArchive checks the marker and the
// main header, then goes from block to block until readBlock finds no more bytes or reports an
// error. readBlock parses one header and works out where the next block starts; the loop then
// reads the same header again to check its CRC through crcCoverage and headerCrcMatches. File
// blocks go into entries and the rest into others, while a CRC mismatch is only noted in damaged
// and the walk goes on. All of this shares one file position, so the loop seeks before a read that
// depends on it.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// False with *error left empty means the file ended between blocks; false with text means damage.
// listArchive tells the two apart by error->empty(), so the string has to be cleared before the
// first call.
bool readBlock(std::FILE* file, ListedEntry& entry, uint8_t& type, long& next, std::string* error)
{
    long start = std::ftell(file);
    uint8_t fixed[archive::fileHeaderSize] = {};
    size_t got = std::fread(fixed, 1, sizeof fixed, file);
    if (got == 0)
        return false;
    // Fewer bytes than a full file header are accepted here, because a short block may be the last
    // one; the unread part of the buffer stays zero.
    if (got < size_t(archive::minBlockSize)) {
        *error = "archive ends inside a block header";
        return false;
    }
    archive::FileHeader h = archive::decodeFileHeader(fixed);
    if (h.headerSize < archive::minBlockSize) {
        *error = "damaged block header (size below 7 bytes)";
        return false;
    }
    type = h.headerType;
    // The data size counts only when the flag says data follows: a 40-byte header at 100 with 500
    // packed bytes puts the next block at 640.
    next = start + h.headerSize + ((h.flags & archive::dataFollows) ? long(h.packedSize) : 0);
    if (type != archive::fileBlock)
        return true;
    // The name must fit in the stated header size, or the read below would take bytes of the
    // packed data for it.
    if (got < sizeof fixed || h.headerSize < archive::fileHeaderSize + h.nameSize) {
        *error = "damaged file header";
        return false;
    }
    entry = ListedEntry{};
    entry.name.resize(h.nameSize);
    if (std::fread(entry.name.data(), 1, h.nameSize, file) != h.nameSize) {
        *error = "archive ends inside a file name";
        return false;
    }
    entry.name = entry.name.c_str(); // names may carry a second, wide form after a zero
    entry.packedSize = h.packedSize;
    entry.unpackedSize = h.unpackedSize;
    entry.crc = h.fileCrc;
    entry.dosTime = h.fileTime;
    entry.attributes = h.attributes;
    entry.flags = h.flags;
    entry.version = h.versionNeeded;
    entry.method = h.method;
    entry.dataOffset = start + h.headerSize;
    return true;
}

constexpr uint16_t mainComment = 0x0002;  // main header flag: a comment inside it
constexpr uint16_t fileComment = 0x0008;  // file header flag: a comment inside it
constexpr uint8_t oldSubBlock = 0x77;     // its CRC covers its data as well

// How many bytes from the block start a header's CRC covers: a comment inside a
// header is outside it, and an old sub-block's data is inside.
long crcCoverage(uint8_t type, uint16_t flags, uint16_t headerSize, uint16_t nameSize, uint32_t dataSize)
{
    if (type == archive::mainBlock && (flags & mainComment))
        return archive::mainHeaderSize;
    if (type == archive::fileBlock && (flags & fileComment))
        return archive::fileHeaderSize + nameSize;
    if (type == oldSubBlock)
        return long(headerSize) + long(dataSize);
    return headerSize;
}

// The low 16 bits of the CRC-32 of `covered` bytes from start, after the CRC field;
// the file position is left where it was.
bool headerCrcMatches(std::FILE* file, long start, long covered, uint16_t expected)
{
    long at = std::ftell(file);
    // The first two bytes hold the CRC itself, so 13 covered bytes give a sum over 11.
    bool whole = covered >= 2 && std::fseek(file, start + 2, SEEK_SET) == 0;
    uint32_t state = crc32Start;
    std::vector<uint8_t> bytes(1 << 16);
    for (long left = covered - 2; whole && left > 0;) {
        size_t n = std::fread(bytes.data(), 1, size_t(std::min<long>(left, long(bytes.size()))), file);
        // A read that gets nothing ends the loop as a mismatch, so a covered range running past
        // the end of the file counts as damaged.
        whole = n > 0;
        state = crc32Update(state, bytes.data(), n);
        left -= long(n);
    }
    std::fseek(file, at, SEEK_SET);
    return whole && (crc32Finish(state) & 0xFFFF) == expected;
}

} // namespace

bool listArchive(const std::string& path, ArchiveListing& listing, std::string* error)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    uint8_t head[archive::markerSize + archive::mainHeaderSize];
    if (std::fread(head, 1, sizeof head, file.get()) != sizeof head ||
        (std::memcmp(head, archive::standardMarker, archive::markerSize) &&
         std::memcmp(head, archive::alternativeMarker, archive::markerSize))) {
        *error = path + " is not an archive of this format";
        return false;
    }
    archive::MainHeader main = archive::decodeMainHeader(head + archive::markerSize);
    listing = ArchiveListing{};
    listing.solid = main.flags & archive::mainSolid;
    // The stated header size is used, not the fixed one, so that a comment inside the main header
    // is stepped over.
    listing.mainEnd = archive::markerSize + main.headerSize;
    if (!headerCrcMatches(file.get(), archive::markerSize,
                          crcCoverage(archive::mainBlock, main.flags, main.headerSize, 0, 0), main.headerCrc))
        listing.damaged.push_back({archive::markerSize, archive::mainBlock, -1});
    std::fseek(file.get(), listing.mainEnd, SEEK_SET);
    error->clear();
    for (;;) {
        ListedEntry entry;
        uint8_t type = 0;
        long next = 0;
        long start = std::ftell(file.get());
        if (!readBlock(file.get(), entry, type, next, error))
            return error->empty();
        // Where long has 32 bits, a large packed size can turn negative in the sum; without this
        // test the loop could go back and never end.
        if (next <= start) {
            *error = "damaged block header (it does not move forward)";
            return false;
        }
        // readBlock does not hand back the stored CRC or the header size, so the header is read
        // and decoded once more.
        uint8_t fixed[archive::fileHeaderSize] = {};
        std::fseek(file.get(), start, SEEK_SET);
        bool damaged = std::fread(fixed, 1, sizeof fixed, file.get()) < size_t(archive::minBlockSize);
        archive::FileHeader h = archive::decodeFileHeader(fixed);
        damaged = damaged || !headerCrcMatches(file.get(), start,
                                               crcCoverage(type, h.flags, h.headerSize, h.nameSize,
                                                           (h.flags & archive::dataFollows) ? h.packedSize : 0),
                                               h.headerCrc);
        // The index is taken before the push below, so it is the one this entry is about to get: 3
        // when three are already listed.
        if (damaged)
            listing.damaged.push_back({start, type, type == archive::fileBlock ? int(listing.entries.size()) : -1});
        if (type == archive::fileBlock) {
            entry.blockOffset = start;
            entry.blockEnd = next;
            listing.entries.push_back(entry);
        } else {
            listing.others.push_back({type, start, next});
        }
        // Seeking past the end of a file succeeds and the next read gets nothing, so a last block
        // with its data cut short still ends the listing normally. readEntry compares the data
        // range with the file size.
        if (std::fseek(file.get(), next, SEEK_SET))
            return true;
    }
}
