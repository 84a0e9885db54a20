// The archive command's five jobs; each returns the process exit status and
// reports on standard error.
#pragma once

#include "data/ArchiveWriter.h"

#include <string>
#include <vector>

struct ExtractOptions {
    std::string directory = ".";
    bool overwrite = false; // replace files that exist
    bool quiet = false;     // do not name each file written
};

// Makes the archive, or adds the files to an existing one, replacing entries of the
// same name; the old archive stays as it was until the new one is complete.
// follow: symbolic links are stored as the files they point to, not as links.
int createArchive(const std::string& archive, const std::vector<std::string>& files, const ArchiveOptions& options,
                  bool follow = false);
int listEntries(const std::string& archive);
int testEntries(const std::string& archive, const char* passphrase);
int extractEntries(const std::string& archive, const std::vector<std::string>& wanted, const ExtractOptions& options,
                   const char* passphrase);
int catEntry(const std::string& archive, const std::string& entry, const char* passphrase);
