// Writes archives in the format the archive reader reads: stored, compressed,
// multimedia, solid and encrypted entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ArchiveInput {
    std::string name;          // stored as given; '/' separates directories
    std::vector<uint8_t> data;
    uint32_t dosTime = 0x00210000; // DOS date and time as in the file header; 1980-01-01 00:00, the first valid one
    uint32_t attributes = 0x20;
};

struct ArchiveOptions {
    bool solid = false;
    bool store = false;          // no compression
    int multimedia = -1;         // -1 auto, 0 off, 1..4 channels
    std::string passphrase;      // empty: not encrypted
    int level = 5;               // 1 fastest .. 5 smallest
    int threads = 0;             // entries packed at once when not solid; 0: one per processor
};

// Writes the archive at path; on failure returns false with one line in *error.
// The bytes written do not depend on the number of threads.
// progress, when given, receives the fraction of input bytes done (0..1), always
// on the calling thread.
bool writeArchive(const std::string& path, const std::vector<ArchiveInput>& entries,
                  const ArchiveOptions& options, std::string* error, void (*progress)(double) = nullptr);
