// Reads one named entry of an archive whole into memory, verified by its CRC-32.
#pragma once

#include <cstdint>

// Longest entry name, archive path and passphrase accepted (characters).
constexpr int maxArchiveName = 259;
constexpr int maxArchivePassphrase = 254;

// 1 on success: *data receives a malloc block holding the entry (the caller frees
// it) and *size its bytes. 0 on any failure (archive missing or damaged, entry
// absent, wrong passphrase, CRC mismatch): *data is null and *size 0. A null
// passphrase counts as an empty one. The archive is opened as a show path.
int readArchiveEntry(uint8_t** data, int* size, const char* entryName, const char* archivePath,
                     const char* passphrase);
