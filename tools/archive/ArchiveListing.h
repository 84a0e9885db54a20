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
};

struct ArchiveListing {
    bool solid = false;
    std::vector<ListedEntry> entries;
};

// Reads the block structure of the archive at path; on failure returns false with
// one line in *error.
bool listArchive(const std::string& path, ArchiveListing& listing, std::string* error);
