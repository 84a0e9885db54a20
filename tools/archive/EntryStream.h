// Every entry of an archive in one pass, each verified by its CRC-32: a solid
// archive is decoded once instead of once per entry.
#pragma once

#include "tools/archive/ArchiveListing.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Called per entry in archive order with its bytes, or ok = false when the entry
// fails (damaged, wrong passphrase, unsupported version).
using EntryVisitor = std::function<void(const ListedEntry&, const std::vector<uint8_t>& bytes, bool ok)>;

using EntryFilter = std::function<bool(const ListedEntry&)>;

// Visits the entries `wanted` accepts (the others of a solid archive are decoded
// on the way, as later ones build on them). False with one line in *error when the
// archive cannot be read at all.
bool visitEntries(const std::string& path, const ArchiveListing& listing, const char* passphrase,
                  const EntryFilter& wanted, const EntryVisitor& visit, std::string* error);
