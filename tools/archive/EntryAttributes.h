// What an entry's attributes and time mean under the rules of the system that
// made it: DOS and Windows attribute bits, or a Unix mode.
#pragma once

#include "tools/archive/ArchiveListing.h"

#include <ctime>
#include <string>

enum class EntryKind { file, directory, symlink };

constexpr uint8_t unixHost = 3;

const char* hostName(uint8_t hostOs);
EntryKind entryKind(const ListedEntry& e);
bool madeOnUnix(const ListedEntry& e);

// The permission bits to give the extracted file: a Unix entry's own (without
// set-user-ID, set-group-ID and sticky, which an archive must not hand out), else
// read and write for all, less write for a read-only DOS entry; umask not applied.
unsigned permissionsOf(const ListedEntry& e);

// The DOS time, which is local time, as a time_t; -1 when the fields are no date.
std::time_t entryTime(uint32_t dosTime);
// "2027-01-02 14:05:36"; "-" when the fields are no date.
std::string entryTimeText(uint32_t dosTime);

// "drwxr-xr-x" for a Unix entry, else the DOS bits as "DRHSA" with "." for the ones not set.
std::string attributeText(const ListedEntry& e);
