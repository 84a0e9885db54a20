// The reasons the archive jobs give, one line each: damaged headers, missing
// volumes and why an entry could not be read.
#pragma once

#include "tools/archive/ArchiveActions.h"
#include "tools/archive/ArchiveListing.h"
#include "tools/archive/EntryStream.h"

#include <string>

void archiveFail(const std::string& message);

// "the file header of 'a.txt' at byte 361 of x.rar", "the main header of x.rar", ...
std::string blockName(const ArchiveListing& listing, const DamagedBlock& d);
std::string damageText(const ArchiveListing& listing, const DamagedBlock& d);

// Why the entry failed, after "cannot extract 'NAME': ".
std::string faultText(const ListedEntry& e, EntryFault fault, const ArchiveListing& listing, const ReadOptions& read);

// Loads the listing and reports what it already shows is wrong: each damaged
// header, and a volume the set lacks. False (reported) when it is no archive.
bool loadListing(const std::string& archive, ArchiveListing& listing, bool reportDamage);

// Entries done so far on standard error: on a terminal redrawn when the percentage
// moves; in a log only the last line.
void entryProgress(const char* verb, size_t done, size_t count);
