// Walks the blocks by their sizes, the way the reader does, but to the end.
#include "tools/archive/ArchiveListing.h"

#include "data/ArchiveFormat.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool readBlock(std::FILE* file, ListedEntry& entry, uint8_t& type, long& next, std::string* error)
{
    long start = std::ftell(file);
    uint8_t fixed[archive::fileHeaderSize] = {};
    size_t got = std::fread(fixed, 1, sizeof fixed, file);
    if (got == 0)
        return false;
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
    next = start + h.headerSize + ((h.flags & archive::dataFollows) ? long(h.packedSize) : 0);
    if (type != archive::fileBlock)
        return true;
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
    std::fseek(file.get(), archive::markerSize + main.headerSize, SEEK_SET);
    error->clear();
    for (;;) {
        ListedEntry entry;
        uint8_t type = 0;
        long next = 0;
        long start = std::ftell(file.get());
        if (!readBlock(file.get(), entry, type, next, error))
            return error->empty();
        if (next <= start) {
            *error = "damaged block header (it does not move forward)";
            return false;
        }
        if (type == archive::fileBlock)
            listing.entries.push_back(entry);
        if (std::fseek(file.get(), next, SEEK_SET))
            return true;
    }
}
