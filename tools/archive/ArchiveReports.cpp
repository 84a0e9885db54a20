// Reasons worded for the user: what is wrong, and what to do next where there is something.
#include "tools/archive/ArchiveReports.h"

#include "data/ArchiveFormat.h"
#include "tools/archive/EntryPaths.h"
#include "tools/cli/Failure.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr size_t progressEntries = 20; // entries: more show progress

// An index outside the volumes read gives the words "the archive" instead of a path, so the
// messages below can always be put together.
std::string volumeOf(const ArchiveListing& listing, int volume)
{
    return volume >= 0 && size_t(volume) < listing.volumes.size() ? listing.volumes[size_t(volume)] : "the archive";
}

// The header keeps the version as ten times its number: 29 gives "2.9" and 20 gives "2.0".
std::string versionText(uint8_t v)
{
    return std::to_string(v / 10) + "." + std::to_string(v % 10);
}

} // namespace

void archiveFail(const std::string& message)
{
    cli::fail("trox-tool archive", message);
}

std::string blockName(const ArchiveListing& listing, const DamagedBlock& d)
{
    const std::string file = volumeOf(listing, d.volume);
    // Both type and offset must match: the main header's place is fixed, right after the marker,
    // so its offset would tell the user nothing.
    if (d.type == archive::mainBlock && d.offset == archive::markerSize)
        return "the main header of " + file;
    std::string where = " at byte " + std::to_string(d.offset) + " of " + file;
    if (d.entry >= 0)
        return "the file header of '" + printableName(listing.entries[size_t(d.entry)].name) + "'" + where;
    char type[8];
    std::snprintf(type, sizeof type, "0x%02x", d.type);
    // A cut block is named without its type, since the file may end before the type byte and the
    // value would then be only the zero that readHead filled in.
    return d.cut ? "a block header" + where : std::string("the header of a block of type ") + type + where;
}

std::string damageText(const ArchiveListing& listing, const DamagedBlock& d)
{
    if (d.cut)
        return "archive cut short: it ends inside " + blockName(listing, d) + "; the entries before it are read";
    return "damaged header: " + blockName(listing, d) + " does not match its CRC";
}

std::string faultText(const ListedEntry& e, EntryFault fault, const ArchiveListing& listing, const ReadOptions& read)
{
    switch (fault) {
    case EntryFault::none:
        return "no fault";
    case EntryFault::damaged:
        // Without encryption a CRC mismatch can only mean damage. With it, a wrong key and damaged
        // data look the same, so the two messages below name both causes.
        if (!(e.flags & archive::fileEncrypted))
            return "damaged data (it does not match its CRC)";
        if (!read.passphraseGiven)
            return "it is encrypted, and the show's default passphrase was tried and does not open it; give its "
                   "passphrase with --passphrase-file FILE (or the data is damaged)";
        return "wrong passphrase, or damaged data (it does not match its CRC)";
    case EntryFault::cut:
        return "its data is cut short (the archive ends inside it, or the data is damaged)";
    case EntryFault::oldMethod:
        return "packed with the version " + versionText(e.version) + " method, which this tool cannot unpack "
               "(it unpacks version 2.0)";
    case EntryFault::newerVersion:
        return "needs version " + versionText(e.version) + " of the format; this tool reads versions 1.3 to 2.0";
    case EntryFault::fromEarlier:
        // entryOf gives every entry its first part, so front() is there even for an entry whose
        // beginning was not read.
        return "it begins in a volume before " + volumeOf(listing, e.parts.front().volume) +
               "; start from the first volume of the set";
    case EntryFault::missingVolume:
        return "it continues in the volume " + listing.missingVolume + ", which is missing";
    case EntryFault::tooLarge:
        return "it is 4 GiB or larger, more than this tool reads";
    case EntryFault::unreadable:
        return "a volume of the archive could not be read";
    }
    return "unknown fault";
}

// Only a first volume that cannot be opened as an archive gives false. Damage and a missing later
// volume are reported when asked for, and the result is still true, with the listing holding what
// could be read.
bool loadListing(const std::string& archive, ArchiveListing& listing, bool reportDamage)
{
    std::string error;
    if (!listArchive(archive, listing, &error)) {
        archiveFail(error);
        return false;
    }
    if (!reportDamage)
        return true;
    for (const DamagedBlock& d : listing.damaged)
        archiveFail(damageText(listing, d));
    // missingVolume is set only after a first volume was listed, so volumes.front() exists here.
    if (!listing.missingVolume.empty())
        archiveFail("volume " + listing.missingVolume + " is missing: the set " + listing.volumes.front() +
                    " continues in it; put it beside the others");
    return true;
}

void entryProgress(const char* verb, size_t done, size_t count)
{
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    // Testing done == 0 early keeps done - 1 from wrapping round. On a terminal a line appears
    // only when the whole percentage changes: of 300 entries, the 1st and 2nd stay at 0 and print
    // nothing, the 3rd reaches 1 and prints. Elsewhere only the last entry prints.
    if (count <= progressEntries || done == 0 || (!terminal && done != count) ||
        (done * 100 / count == (done - 1) * 100 / count && done != count))
        return;
    // The carriage return writes each count over the one before, so the newline waits for the last
    // entry.
    std::fprintf(stderr, "%strox-tool archive: %s %zu of %zu", terminal ? "\r" : "", verb, done, count);
    if (done == count)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}
