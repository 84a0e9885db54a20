// The entries of an archive as its file blocks describe them, without unpacking.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ListedEntry {
    std::string name; // as stored ('\' between directories)
    uint32_t packedSize = 0;
    uint32_t unpackedSize = 0;
    uint32_t crc = 0;
    uint32_t dosTime = 0;
    uint32_t attributes = 0;
    uint16_t flags = 0;
    uint8_t version = 0;
    uint8_t method = 0;
    long dataOffset = 0; // where the packed data begins in the archive
    long blockOffset = 0; // where its file block begins
    long blockEnd = 0;    // the first byte after its packed data
};

// A block other than a file block, kept so the archive can be copied block by block.
struct OtherBlock {
    uint8_t type = 0;
    long offset = 0, end = 0; // bytes in the archive
};

// A block whose header does not match its CRC.
struct DamagedBlock {
    long offset = 0;    // bytes from the start of the archive
    uint8_t type = 0;
    int entry = -1;     // index into entries for a file block
};

struct ArchiveListing {
    bool solid = false;
    long mainEnd = 0;   // the first byte after the main header
    std::vector<ListedEntry> entries;
    std::vector<OtherBlock> others;
    std::vector<DamagedBlock> damaged;
};

// Reads the block structure of the archive at path, checking every header's CRC as
// it goes (the show's reader checks none); on failure returns false with one line
// in *error.
bool listArchive(const std::string& path, ArchiveListing& listing, std::string* error);
