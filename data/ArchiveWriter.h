// Writes archives in the format the archive reader reads: stored, compressed,
// multimedia, solid and encrypted entries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ArchiveInput {
    std::string name;          // UTF-8 (or any bytes); '/' separates directories
    std::vector<uint8_t> data; // the entry's bytes, unless `source` is given; a link's target
    uint32_t dosTime = 0x00210000; // DOS date and time as in the file header; 1980-01-01 00:00, the first valid one
    uint32_t attributes = 0x20;    // DOS attribute bits, or with hostUnix the st_mode
    uint8_t hostOs = 0;            // 0 MS-DOS, or archive::hostUnix
    std::string source{};      // a file whose bytes are read while the entry is packed
    uint64_t sourceSize = 0;   // its size when listed: bytes
};

// Bytes of an entry's data, from memory or from its file.
uint64_t inputSize(const ArchiveInput& entry);
// Whether the entry is a directory under its host's attribute rules.
bool isDirectoryInput(const ArchiveInput& entry);

struct ArchiveOptions {
    bool solid = false;
    bool store = false;          // no compression
    int multimedia = -1;         // -1 auto, 0 off, 1..4 channels
    std::string passphrase;      // empty: not encrypted
    int level = 5;               // 1 fastest .. 5 smallest
    int threads = 0;             // entries packed at once when not solid; 0: one per processor
};

// Writes the archive at path; on failure returns false with one line in *error.
// The bytes written do not depend on the number of threads. Entries read from
// files go through bounded buffers, however large they are.
// progress, when given, receives the fraction of input bytes done (0..1), always
// on the calling thread.
bool writeArchive(const std::string& path, const std::vector<ArchiveInput>& entries,
                  const ArchiveOptions& options, std::string* error, void (*progress)(double) = nullptr);

// The pieces of writeArchive, for writing into a file the caller puts in place:
// the marker and the main header, then the entries' file blocks. The stream must
// be seekable; writeEntries leaves it at the end of what it wrote.
std::vector<uint8_t> archiveHead(bool solid);
bool writeEntries(std::FILE* file, const std::vector<ArchiveInput>& entries, const ArchiveOptions& options,
                  std::string* error, void (*progress)(double) = nullptr);
