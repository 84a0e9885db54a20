// The blocks the archive writer makes: the main header and an entry's file
// header, and what an entry may be for the format's readers.
#pragma once

#include "data/ArchiveFormat.h"
#include "data/ArchiveWriter.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t methodCompressed = 0x33;
constexpr uint16_t dictionary1M = 0x0080;     // file flags: the window is 1 MiB
constexpr uint64_t largestEntry = 0x7FFFFFFF; // bytes: the reader's sizes are signed 32-bit

// What a file header says of the entry's data.
struct BlockFields {
    uint16_t flags = archive::dataFollows | dictionary1M;
    uint8_t method = archive::methodStored;
    uint64_t packedSize = 0; // bytes, whether in data or already written
    uint64_t size = 0;       // unpacked bytes
    uint32_t crc = 0;
};

std::vector<uint8_t> mainHeaderBlock(bool solid);
// The header with the entry's name (two-part when it is beyond ASCII), host,
// attributes, time and the directory bits its attributes call for.
std::vector<uint8_t> fileHeaderBlock(const ArchiveInput& entry, const BlockFields& fields);
// False with one line in *error when the format cannot hold the entry.
bool checkInput(const ArchiveInput& entry, std::string* error);
