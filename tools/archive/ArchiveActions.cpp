// Testing, extracting and cat, each a receiver of the one-pass entry stream.
#include "tools/archive/ArchiveActions.h"

#include "data/ArchiveFormat.h"
#include "tools/archive/ArchiveReports.h"
#include "tools/archive/EntryAttributes.h"
#include "tools/archive/EntryPaths.h"
#include "tools/archive/EntryStream.h"
#include "tools/archive/ExtractedFiles.h"

#include <cstdio>
#include <cstring>

namespace {

// Tests, extracts or prints archive entries in one pass over the entry stream. Each job loads the
// listing, builds a receiver and gives both to the stream, which asks the receiver whether it
// wants an entry, passes it the bytes and ends with the fault found, if any. What is known of the
// current entry is kept in the receiver's members between those calls. Problems are reported as
// they turn up and remembered for the exit status, which extraction and cat give out through
// finish once the stream is through.
constexpr size_t longestLink = 4096;    // bytes of a link's target
constexpr size_t catHeld = 4u << 20;    // bytes cat holds back until the CRC is known

// Goes on after the first match so that every name that fits is marked in used; stopping early
// would let finish report a name as missing that did match. An empty list selects everything and
// marks nothing.
bool anySelected(const std::vector<std::string>& wanted, const ListedEntry& e, std::vector<bool>& used)
{
    if (wanted.empty())
        return true;
    bool any = false;
    for (size_t i = 0; i < wanted.size(); ++i)
        if (entrySelected(wanted[i], e.name)) {
            used[i] = true;
            any = true;
        }
    return any;
}

// Takes every entry and drops its bytes: the verdict rests on the fault the stream hands to end
// and on the header flag in the listing.
class Tester final : public EntryReceiver {
public:
    Tester(const ArchiveListing& listing, const ReadOptions& read) : listing(listing), read(read) {}

    bool wants(const ListedEntry&) override { return true; }
    void take(const uint8_t*, size_t) override {}
    void end(const ListedEntry& e, EntryFault fault) override
    {
        const bool ok = fault == EntryFault::none && !e.headerDamaged;
        std::printf("%-6s %s\n", ok ? "OK" : "FAILED", printableName(e.name).c_str());
        // An entry that fails for a missing volume or only for its header still counts as failed,
        // but gets no detail line here.
        if (fault != EntryFault::none && fault != EntryFault::missingVolume)
            archiveFail("'" + printableName(e.name) + "': " + faultText(e, fault, listing, read));
        failed += !ok;
        entryProgress("tested", ++done, listing.entries.size());
    }

    size_t failed = 0;

private:
    // Both are references, so the listing and the options must outlive the receiver.
    const ArchiveListing& listing;
    const ReadOptions& read;
    size_t done = 0;
};

// Writes the selected entries below the target directory. For each one wants settles the path,
// begin resets the entry's state, take collects the data, and end commits or discards it.
class Extractor final : public EntryReceiver {
public:
    Extractor(const ArchiveListing& listing, const std::vector<std::string>& wanted, const ExtractOptions& options,
              const ReadOptions& read)
        : listing(listing), wanted(wanted), used(wanted.size(), false), options(options), read(read),
          target(options.directory, options.overwrite)
    {
        // Counts the selection beforehand, for the total in the progress display.
        for (const ListedEntry& e : listing.entries)
            selectedCount += anySelected(wanted, e, used);
        // Clears the marks the count has left, so that finish judges the names by the entries the
        // stream really offered.
        used.assign(wanted.size(), false);
    }

    bool wants(const ListedEntry& e) override
    {
        // Marks the names before the refusals below, so a refused entry is not reported a second
        // time as not found.
        if (!anySelected(wanted, e, used))
            return false;
        std::string why;
        // An empty path means the name was turned down, with the reason in why. Otherwise the path
        // stays in relative until the entry has ended.
        relative = safeRelativePath(e.name, &why);
        if (relative.empty()) {
            refuse(e, why + ", it would land outside " + options.directory);
            return false;
        }
        if (e.headerDamaged && !read.keepBroken) {
            refuse(e, "its header is damaged, so its name and facts cannot be trusted (--keep-broken extracts it)");
            return false;
        }
        return true;
    }

    void begin(const ListedEntry& e) override
    {
        kind = entryKind(e);
        writing = false;
        linkTarget.clear();
        std::string why;
        // Only files are opened ahead of their data; directories and links are made in put. If
        // opening fails, writing stays false: take then drops the bytes and put fails without a
        // second message.
        if (kind == EntryKind::file && !(writing = target.openFile(relative, &why)))
            problem(why);
    }

    void take(const uint8_t* bytes, size_t count) override
    {
        // Keeps at most one byte more than the limit, enough for put to see that the target is too
        // long without holding all of it. With 4090 bytes held and 100 arriving, 4097 - 4090 = 7
        // are appended; at 4097 nothing more is.
        if (kind == EntryKind::symlink)
            linkTarget.append(reinterpret_cast<const char*>(bytes), std::min(count, longestLink + 1 - linkTarget.size()));
        else if (writing)
            target.write(bytes, count);
    }

    void end(const ListedEntry& e, EntryFault fault) override
    {
        entryProgress("extracted", ++done, selectedCount, options.quiet);
        const bool sound = fault == EntryFault::none;
        if (!sound) {
            // The missing volume was named once already, for the whole set.
            if (fault != EntryFault::missingVolume)
                problem("cannot extract '" + printableName(e.name) + "': " + faultText(e, fault, listing, read));
            status = 1;
            // Only bytes that were there to read are worth keeping.
            if (!read.keepBroken || (fault != EntryFault::damaged && fault != EntryFault::cut)) {
                // The status is already 1 here, so the run ends as failed whether the faulty entry
                // is dropped or kept.
                target.discardFile();
                return;
            }
        }
        // put must stand first in the condition: it does the work, and quiet may only suppress the
        // printed line.
        if (put(e) && !options.quiet) {
            const char* note = !sound || e.headerDamaged ? "  (damaged, kept as --keep-broken asks)" : "";
            std::printf("%s%s%s\n", shown().c_str(), kind == EntryKind::directory ? "/" : "", note);
        }
    }

    // To be called after the stream has ended, since only then does used tell which names matched
    // nothing.
    int finish()
    {
        std::string why;
        if (!target.finish(&why))
            problem(why);
        for (size_t i = 0; i < wanted.size(); ++i)
            if (!used[i])
                problem("no entry '" + printableName(wanted[i]) + "' in " + listing.volumes.front() +
                        " (names are matched exactly; see trox-tool archive l)");
        return status;
    }

private:
    void entryProgress(const char* verb, size_t n, size_t count, bool quiet)
    {
        // This member hides the free function of the same name, so the call needs the leading
        // colons to reach it.
        if (!quiet)
            ::entryProgress(verb, n, count);
    }

    void problem(const std::string& message)
    {
        archiveFail(message);
        status = 1;
    }

    void refuse(const ListedEntry& e, const std::string& why)
    {
        problem("refusing entry '" + printableName(e.name) + "': " + why);
        // A refused entry is part of selectedCount but is turned down before end could count it,
        // so it is counted as done here.
        entryProgress("extracted", ++done, selectedCount, options.quiet);
    }

    std::string shown() const { return options.directory == "." ? relative : options.directory + "/" + relative; }

    bool put(const ListedEntry& e)
    {
        // The mode stays -1 unless the entry was made on Unix or has attribute bit 0x01 set.
        EntryFacts facts{entryTime(e.dosTime), -1};
        if (madeOnUnix(e) || (e.attributes & 0x01))
            facts.mode = int(permissionsOf(e));
        std::string why;
        bool ok = true;
        if (kind == EntryKind::directory)
            ok = target.makeDirectory(relative, facts, &why);
        else if (kind == EntryKind::symlink)
            ok = linkTarget.size() <= longestLink && target.makeLink(relative, linkTarget, facts, &why);
        else
            ok = writing && target.commitFile(facts, &why);
        if (!ok && kind == EntryKind::symlink && why.empty())
            why = "the link's target is longer than " + std::to_string(longestLink) + " bytes";
        if (!ok && !why.empty())
            problem(kind == EntryKind::symlink ? "refusing link '" + printableName(e.name) + "': " + why : why);
        // A failure without a reason was reported earlier, as when begin could not open the file;
        // only the status is left to set.
        if (!ok && why.empty())
            status = 1;
        return ok;
    }

    const ArchiveListing& listing;
    const std::vector<std::string>& wanted;
    std::vector<bool> used;
    const ExtractOptions& options;
    const ReadOptions& read;
    ExtractTarget target;
    size_t selectedCount = 0, done = 0;
    std::string relative;
    EntryKind kind = EntryKind::file;
    bool writing = false;
    std::string linkTarget;
    int status = 0;
};

// Writes the entry to standard output; small entries only once they proved sound.
class Cat final : public EntryReceiver {
public:
    Cat(const std::string& name, const ArchiveListing& listing, const ReadOptions& read)
        : name(name), listing(listing), read(read)
    {
    }

    bool wants(const ListedEntry& e) override
    {
        // Only the first entry with this path is considered. found is set even if that entry is
        // then refused, so a later one of the same name does not take its place.
        if (found || entryPath(e.name) != entryPath(name))
            return false;
        found = true;
        if (e.headerDamaged && !read.keepBroken) {
            archiveFail("refusing '" + printableName(e.name) +
                        "': its header is damaged (--keep-broken writes it all the same)");
            return false;
        }
        // Sets taken as well as answering: it lets finish tell a refused entry from one that was
        // read.
        return taken = true;
    }

    void take(const uint8_t* bytes, size_t count) override
    {
        // Once the total would pass 4 MiB the held bytes go out first, then the new ones, and
        // later chunks are written directly. With 3 MiB held and 2 MiB arriving, all 5 MiB are
        // written in order.
        if (!streaming && held.size() + count <= catHeld) {
            held.insert(held.end(), bytes, bytes + count);
            return;
        }
        streaming = true;
        out(held.data(), held.size());
        held.clear();
        out(bytes, count);
    }

    void end(const ListedEntry& e, EntryFault fault) override
    {
        // Held bytes of a faulty entry are dropped unless broken data was asked for. After
        // streaming has begun, held is empty and this writes nothing.
        if (fault == EntryFault::none || read.keepBroken)
            out(held.data(), held.size());
        held.clear();
        if (fault != EntryFault::none) {
            archiveFail("cannot read '" + printableName(e.name) + "': " + faultText(e, fault, listing, read) +
                        (streaming ? "; what was written before is incomplete" : ""));
            status = 1;
        }
    }

    int finish()
    {
        if (!found) {
            archiveFail("no entry '" + printableName(name) + "' in " + listing.volumes.front() +
                        " (names are matched exactly; see trox-tool archive l)");
            return 1;
        }
        // wants has already reported the refusal, so only the status is returned.
        if (!taken)
            return 1;
        // Output still in the stdio buffer may fail only when flushed, for instance on a full
        // disk, so success is not claimed before that.
        if (writeFailed || std::fflush(stdout) != 0) {
            archiveFail("cannot write to standard output: " + std::string(std::strerror(errno)));
            return 1;
        }
        return status;
    }

private:
    void out(const uint8_t* bytes, size_t count)
    {
        // After one failed write nothing more is written, so the output cannot go on behind a gap.
        if (count && !writeFailed && std::fwrite(bytes, 1, count, stdout) != count)
            writeFailed = true;
    }

    const std::string& name;
    const ArchiveListing& listing;
    const ReadOptions& read;
    std::vector<uint8_t> held;
    bool found = false, taken = false, streaming = false, writeFailed = false;
    int status = 0;
};

// False means the pass itself failed; the callers then return 1 without asking the receiver for
// its result.
bool streamAll(const ArchiveListing& listing, const ReadOptions& read, EntryReceiver& receiver)
{
    std::string error;
    if (streamEntries(listing, read.passphrase, receiver, &error))
        return true;
    archiveFail(error);
    return false;
}

// Damage or a missing volume noted in the listing makes testing and extraction end with 1, even if
// every entry that was read is sound.
bool brokenAnyway(const ArchiveListing& listing)
{
    return !listing.damaged.empty() || !listing.missingVolume.empty();
}

} // namespace

int testEntries(const std::string& archive, const ReadOptions& read)
{
    ArchiveListing listing;
    if (!loadListing(archive, listing, true))
        return 1;
    Tester tester(listing, read);
    if (!streamAll(listing, read, tester))
        return 1;
    // Without this check an archive with no entries would pass, as none of them failed.
    if (listing.entries.empty()) {
        archiveFail(archive + " has no readable entry");
        return 1;
    }
    if (tester.failed)
        archiveFail(std::to_string(tester.failed) + " of " + std::to_string(listing.entries.size()) +
                    " entries failed");
    return tester.failed || brokenAnyway(listing) ? 1 : 0;
}

int extractEntries(const std::string& archive, const std::vector<std::string>& wanted, const ExtractOptions& options,
                   const ReadOptions& read)
{
    ArchiveListing listing;
    if (!loadListing(archive, listing, true))
        return 1;
    Extractor extractor(listing, wanted, options, read);
    if (!streamAll(listing, read, extractor))
        return 1;
    int status = extractor.finish();
    return status || brokenAnyway(listing) ? 1 : 0;
}

int catEntry(const std::string& archive, const std::string& entry, const ReadOptions& read)
{
    ArchiveListing listing;
    if (!loadListing(archive, listing, false))
        return 1;
    Cat cat(entry, listing, read);
    if (!streamAll(listing, read, cat))
        return 1;
    // The exit status depends on the one entry alone; brokenAnyway is not asked here, unlike in
    // the other two jobs.
    return cat.finish();
}
