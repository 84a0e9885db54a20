// The archive command's five jobs; each returns the process exit status and
// reports on standard error.
#pragma once

#include "data/ArchiveWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// How entries are opened: the passphrase is never null; when none was given it is
// the show's own, and a failure says so.
struct ReadOptions {
    const char* passphrase = "";
    bool passphraseGiven = false;
    bool keepBroken = false; // also write entries whose header or data is damaged, saying so
};

struct ExtractOptions {
    std::string directory = ".";
    bool overwrite = false; // replace files that exist
    bool quiet = false;     // print nothing but errors
};

enum class ListStyle { plain, technical, json };

// Makes the archive, or adds the files to an existing one, replacing entries of the
// same name; the old archive stays as it was until the new one is complete.
// follow: symbolic links are stored as the files they point to, not as links.
// volumeSize > 0: a new set of volumes of at most that many bytes each.
int createArchive(const std::string& archive, const std::vector<std::string>& files, const ArchiveOptions& options,
                  bool follow = false, uint64_t volumeSize = 0);
int listEntries(const std::string& archive, ListStyle style);
int testEntries(const std::string& archive, const ReadOptions& read);
int extractEntries(const std::string& archive, const std::vector<std::string>& wanted, const ExtractOptions& options,
                   const ReadOptions& read);
int catEntry(const std::string& archive, const std::string& entry, const ReadOptions& read);
