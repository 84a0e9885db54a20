// Listing, testing and extracting, over the block walker and the one-pass entry
// stream, and, for cat, the show's own entry reader.
#include "tools/archive/ArchiveActions.h"

#include "data/ArchiveFormat.h"
#include "data/ArchiveNames.h"
#include "data/ArchiveReader.h"
#include "tools/archive/ArchiveListing.h"
#include "tools/archive/EntryPaths.h"
#include "tools/archive/EntryStream.h"
#include "tools/archive/ExtractedFiles.h"
#include "tools/cli/Failure.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Lists, tests, extracts and prints archive entries. Listing, testing and extracting first load an
// ArchiveListing; testing and extracting then pass it to visitEntries, which hands each entry's
// bytes and check result to a callback. Printing one entry skips the listing and reads it by name.
// Failures are reported as they are found, and a bad entry is remembered in the exit status while
// the others go on.
constexpr size_t progressEntries = 20;        // entries read one call each: more show progress
constexpr uint32_t directoryAttribute = 0x10; // the entry is a directory, not a file

void fail(const std::string& message)
{
    cli::fail("trox-tool archive", message);
}

// Entries done so far: on a terminal redrawn when the percentage moves; in a log
// only the last line.
void entryProgress(const char* verb, size_t done, size_t count)
{
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    // done must be at least 1, so callers increment it before the call. The first test also keeps
    // count from being zero in the divisions. With 1000 entries, 11 is skipped because 10 and 11
    // both give 1 percent, while 20 is shown; the final entry passes in any case.
    if (count <= progressEntries || (!terminal && done != count) ||
        (done * 100 / count == (done - 1) * 100 / count && done != count))
        return;
    std::fprintf(stderr, "%strox-tool archive: %s %zu of %zu", terminal ? "\r" : "", verb, done, count);
    if (done == count)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string methodName(const ListedEntry& e)
{
    // The method is a character code, where 0x30 is the digit 0; version 29 with method 0x33 reads
    // as v29-m3.
    return e.method == 0x30 ? "stored" : "v" + std::to_string(e.version) + "-m" + std::string(1, char(e.method));
}

std::string flagText(const ListedEntry& e)
{
    std::string f;
    if (e.flags & 0x0004)
        f += 'E';
    if (e.flags & 0x0010)
        f += 'S';
    return f.empty() ? "-" : f;
}

// Owns the malloc'd buffer that readArchiveEntry fills in and frees it on every way out. Pass it
// by reference: a copy would free the same bytes twice.
struct EntryData {
    uint8_t* bytes = nullptr;
    int size = 0;
    ~EntryData() { std::free(bytes); }
};

bool readEntry(const std::string& archive, const std::string& name, const char* passphrase, EntryData& out)
{
    return readArchiveEntry(&out.bytes, &out.size, name.c_str(), archive.c_str(), passphrase) == 1;
}

// Prints the reason itself, so callers only have to return 1.
bool loadListing(const std::string& archive, ArchiveListing& listing)
{
    std::string error;
    if (listArchive(archive, listing, &error))
        return true;
    fail(error);
    return false;
}

std::string blockName(const ArchiveListing& listing, const DamagedBlock& d)
{
    if (d.type == archive::mainBlock)
        return "the main header";
    std::string where = " at byte " + std::to_string(d.offset);
    // A negative d.entry means the block belongs to no listed entry, and it is then described by
    // its type.
    if (d.entry >= 0)
        return "the file header of '" + printableName(listing.entries[size_t(d.entry)].name) + "'" + where;
    char type[8];
    std::snprintf(type, sizeof type, "0x%02x", d.type);
    return std::string("the header of the block of type ") + type + where;
}

bool selected(const ListedEntry& e, const std::vector<std::string>& wanted, std::vector<bool>& used)
{
    if (wanted.empty())
        return true;
    bool any = false;
    // Goes through all the wanted names without stopping at the first match: if two of them match
    // the same entry, both must be marked used, or extractEntries would report the second as
    // missing.
    for (size_t i = 0; i < wanted.size(); ++i)
        if (namesMatch(wanted[i], e.name)) {
            used[i] = true;
            any = true;
        }
    return any;
}

// Writes one verified entry (a directory entry makes a directory); false when it
// could not, with the reason printed.
bool extractOne(const ListedEntry& e, const std::vector<uint8_t>& bytes, const ExtractOptions& options)
{
    std::string why;
    const std::string relative = safeRelativePath(e.name, &why);
    const bool directory = e.attributes & directoryAttribute;
    bool written = directory ? makeExtractedDirectory(options.directory, relative, &why)
                             : writeExtractedFile(options.directory, relative, bytes, options.overwrite, &why);
    if (!written) {
        fail(why);
        return false;
    }
    if (!options.quiet) {
        std::string shown = options.directory == "." ? relative : options.directory + "/" + relative;
        std::printf("%s%s\n", shown.c_str(), directory ? "/" : "");
    }
    return true;
}

} // namespace

int listEntries(const std::string& archive)
{
    ArchiveListing listing;
    if (!loadListing(archive, listing))
        return 1;
    std::printf("%s archive, %zu entries\n", listing.solid ? "solid" : "non-solid", listing.entries.size());
    std::printf("%10s %10s %6s  %-8s %-5s %-8s  %s\n", "size", "packed", "ratio", "method", "flags", "crc", "name");
    for (const ListedEntry& e : listing.entries) {
        // An empty entry shows 0 instead of dividing by zero. The 100.0 makes the division a
        // floating one: 250 packed bytes of 1000 give 25.0%.
        double ratio = e.unpackedSize ? 100.0 * e.packedSize / e.unpackedSize : 0;
        std::printf("%10u %10u %5.1f%%  %-8s %-5s %08x  %s\n", e.unpackedSize, e.packedSize, ratio, methodName(e).c_str(),
                    flagText(e).c_str(), e.crc, printableName(e.name).c_str());
    }
    return 0;
}

int testEntries(const std::string& archive, const char* passphrase)
{
    ArchiveListing listing;
    if (!loadListing(archive, listing))
        return 1;
    // Reported before any data is read, so damaged headers are named even if the walk over the
    // entries then fails.
    for (const DamagedBlock& d : listing.damaged)
        fail("damaged header: " + blockName(listing, d) + " does not match its CRC");
    size_t failed = 0, done = 0;
    const size_t count = listing.entries.size();
    std::string error;
    bool read = visitEntries(
        archive, listing, passphrase, [](const ListedEntry&) { return true; },
        [&](const ListedEntry& e, const std::vector<uint8_t>&, bool ok) {
            std::printf("%-6s %s\n", ok ? "OK" : "FAILED", printableName(e.name).c_str());
            // ok is a bool, so this adds 1 for a failed entry and 0 otherwise.
            failed += !ok;
            entryProgress("tested", ++done, count);
        },
        &error);
    if (!read) {
        fail(error);
        return 1;
    }
    // Without this, an archive with no entries would count no failures and could pass the test.
    if (count == 0) {
        fail(archive + " has no readable entry");
        return 1;
    }
    if (failed)
        fail(std::to_string(failed) + " of " + std::to_string(count) + " entries failed (damaged data or wrong passphrase)");
    // The conditional covers the whole || expression: a damaged header alone gives 1, even when
    // every entry reads well.
    return failed || !listing.damaged.empty() ? 1 : 0;
}

int extractEntries(const std::string& archive, const std::vector<std::string>& wanted, const ExtractOptions& options,
                   const char* passphrase)
{
    ArchiveListing listing;
    if (!loadListing(archive, listing))
        return 1;
    int status = 0;
    // One flag for each wanted name, set by selected() during the walk and read after it. With no
    // names given it is empty and every entry is wanted.
    std::vector<bool> used(wanted.size(), false);
    size_t done = 0;
    const size_t count = listing.entries.size();
    auto chosen = [&](const ListedEntry& e) {
        // Runs before the path check so that a refused entry still marks its name as used; it is
        // then reported as refused and not also as missing.
        if (!selected(e, wanted, used))
            return false;
        std::string why;
        if (safeRelativePath(e.name, &why).empty()) {
            fail("refusing entry '" + printableName(e.name) + "': " + why + ", it would land outside " +
                 options.directory);
            status = 1;
            return false;
        }
        return true;
    };
    // Bytes that failed their check are never written. A failure only sets the status, so the
    // remaining entries are still extracted.
    auto deliver = [&](const ListedEntry& e, const std::vector<uint8_t>& bytes, bool ok) {
        entryProgress("extracted", ++done, count);
        if (!ok) {
            fail("cannot extract '" + printableName(e.name) + "': damaged data or wrong passphrase");
            status = 1;
        } else if (!extractOne(e, bytes, options)) {
            status = 1;
        }
    };
    std::string error;
    bool read = visitEntries(archive, listing, passphrase, chosen, deliver, &error);
    // Returns before the loop over unused names: after a broken-off walk an unset flag does not
    // prove that the entry is absent.
    if (!read) {
        fail(error);
        return 1;
    }
    for (size_t i = 0; i < wanted.size(); ++i)
        if (!used[i]) {
            fail("no entry '" + printableName(wanted[i]) + "' in " + archive);
            status = 1;
        }
    return status;
}

int catEntry(const std::string& archive, const std::string& entry, const char* passphrase)
{
    EntryData data;
    if (!readEntry(archive, entry, passphrase, data)) {
        fail("cannot read '" + printableName(entry) + "' from " + archive +
             " (archive missing or damaged, no such entry, or wrong passphrase)");
        return 1;
    }
    // A zero size skips the write, as bytes may still be null then. The entry is read in full
    // before this point, so a failed read puts nothing on standard output.
    if (data.size && std::fwrite(data.bytes, 1, size_t(data.size), stdout) != size_t(data.size)) {
        fail("cannot write to standard output");
        return 1;
    }
    // Small output may sit in the stdio buffer until now, so a full disk or closed pipe can first
    // show up in this flush.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
