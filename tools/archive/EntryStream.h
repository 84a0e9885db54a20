// Every entry of an archive in one pass, each verified by its CRC-32 as its bytes
// stream through a bounded buffer: a solid archive is decoded once instead of
// once per entry, and no entry is held whole in memory.
#pragma once

#include "tools/archive/ArchiveListing.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What kept an entry from being read whole and sound.
enum class EntryFault {
    none,
    damaged,      // the bytes do not match the CRC: damaged data, or a wrong passphrase
    cut,          // the packed data ends early
    oldMethod,    // compressed with the version 1.5 method, which this reader does not unpack
    newerVersion, // needs a version of the format after 2.0
    fromEarlier,  // its start is in a volume before the first one read
    missingVolume,
    tooLarge,     // 4 GiB or more
    unreadable,   // a volume could not be read
};

// Takes the entries of one pass.
class EntryReceiver {
public:
    // Whether the entry's bytes are wanted (the others of a solid archive are
    // decoded on the way, as later ones build on them).
    virtual bool wants(const ListedEntry& e) = 0;
    virtual void begin(const ListedEntry&) {}
    // The wanted entry's bytes in order, before its CRC is known.
    virtual void take(const uint8_t* bytes, size_t count) = 0;
    virtual void end(const ListedEntry& e, EntryFault fault) = 0;

protected:
    ~EntryReceiver() = default;
};

// Reads the entries the receiver wants, in archive order. False with one line in
// *error when the archive cannot be read at all.
bool streamEntries(const ArchiveListing& listing, const char* passphrase, EntryReceiver& receiver, std::string* error);

// Called per entry in archive order with its bytes, or ok = false when the entry fails.
using EntryVisitor = std::function<void(const ListedEntry&, const std::vector<uint8_t>& bytes, bool ok)>;
using EntryFilter = std::function<bool(const ListedEntry&)>;

// The wanted entries whole, for packing them again: as streamEntries, each entry
// gathered into one buffer.
bool visitEntries(const std::string& path, const ArchiveListing& listing, const char* passphrase,
                  const EntryFilter& wanted, const EntryVisitor& visit, std::string* error);
