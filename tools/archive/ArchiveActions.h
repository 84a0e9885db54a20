// The archive command's five jobs; each returns the process exit status and
// reports on standard error.
#pragma once

#include "data/ArchiveWriter.h"

#include <string>
#include <vector>

int createArchive(const std::string& archive, const std::vector<std::string>& files, const ArchiveOptions& options);
int listEntries(const std::string& archive);
int testEntries(const std::string& archive, const char* passphrase);
int extractEntries(const std::string& archive, const std::vector<std::string>& wanted, const std::string& directory,
                   const char* passphrase);
int catEntry(const std::string& archive, const std::string& entry, const char* passphrase);
