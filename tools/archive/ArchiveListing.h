// The entries of an archive, or of a set of volumes, as its file blocks describe
// them, without unpacking.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The piece of an entry's packed data that one volume holds.
struct EntryPart {
    int volume = 0;          // index into ArchiveListing::volumes
    long dataOffset = 0;     // bytes into that volume
    uint32_t packedSize = 0; // bytes in that volume
    uint32_t crc = 0;        // as that part's header gives it
};

// Why an entry cannot be read whole, as the headers already show.
enum class EntryGap {
    none,
    cut,             // its packed data runs past the end of the archive
    fromEarlier,     // it continues from a volume before the first one read
    intoMissing,     // it continues into a volume that is not there
    tooLarge,        // 64-bit sizes beyond what the reader takes
};

struct ListedEntry {
    std::string name; // as stored, '\' between directories; a two-part name's wide part as UTF-8
    uint32_t packedSize = 0; // all parts together
    uint32_t unpackedSize = 0;
    uint32_t crc = 0; // of the whole entry (the last part's)
    uint32_t dosTime = 0;
    uint32_t attributes = 0; // DOS or Windows attributes, or a Unix mode: see hostOs
    uint16_t flags = 0;
    uint8_t hostOs = 0;
    uint8_t version = 0;
    uint8_t method = 0;
    long dataOffset = 0;  // where the packed data begins in the first volume that holds it
    long blockOffset = 0; // where its file block begins
    long blockEnd = 0;    // the first byte after its packed data
    std::vector<EntryPart> parts; // one, or one per volume for a split entry
    bool headerDamaged = false;   // its header does not match its CRC
    EntryGap gap = EntryGap::none;
};

// A block other than a file block, kept so the archive can be copied block by block.
struct OtherBlock {
    uint8_t type = 0;
    long offset = 0, end = 0; // bytes in the archive
};

// A block whose header does not match its CRC, or one the archive ends inside.
struct DamagedBlock {
    long offset = 0;    // bytes from the start of its volume
    uint8_t type = 0;
    int entry = -1;     // index into entries for a file block
    int volume = 0;
    bool cut = false;   // the archive ends inside it
};

struct ArchiveListing {
    bool solid = false;
    uint16_t mainFlags = 0;
    long mainEnd = 0;   // the first byte after the main header
    std::vector<uint8_t> commentBlock; // the comment block inside the main header, if any
    std::vector<std::string> volumes;  // the files read, in order; one for a single archive
    std::string missingVolume;         // the volume an entry continues into, when it is not there
    std::vector<ListedEntry> entries;
    std::vector<OtherBlock> others;
    std::vector<DamagedBlock> damaged;
};

// Reads the block structure of the archive at path (and of the volumes after it
// when it is one of a set), checking every header's CRC as it goes (the show's
// reader checks none). Damage and a cut end are recorded, and the walk goes on
// past a damaged header where a sound one can be found. False, with one line in
// *error, only when path is no archive of this format.
bool listArchive(const std::string& path, ArchiveListing& listing, std::string* error);

// The volume that follows path in a set: name.rar, name.r00 ... name.r99, name.s00 ...;
// or, with the new naming, name.part1.rar, name.part2.rar ...
std::string nextVolumeName(const std::string& path, bool newNaming);
