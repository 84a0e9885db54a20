// Making an archive or adding to one. The result is staged beside the archive and
// renamed over it when complete, so a failure or an interrupt leaves the old
// archive as it was. Entries of a non-solid archive are
// copied block by block; a solid one is unpacked and packed again, as its entries
// build on each other.
#include "tools/archive/ArchiveActions.h"

#include "data/ArchiveFormat.h"
#include "output/StagedOutput.h"
#include "tools/archive/ArchiveListing.h"
#include "tools/archive/VolumeSplit.h"
#include "tools/archive/EntryPaths.h"
#include "tools/archive/EntryStream.h"
#include "tools/cli/Failure.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* command = "trox-tool archive";
constexpr size_t progressFrom = 4 << 20; // bytes: smaller jobs finish before progress would help
constexpr uint8_t endBlock = 0x7B;       // end of archive: what follows it is not read

void fail(const std::string& message)
{
    cli::fail(command, message);
}

uint32_t dosTimeOf(time_t mtime)
{
    std::tm t{};
    localtime_r(&mtime, &t);
    if (t.tm_year < 80)
        return 0x00210000; // before 1980, which DOS time cannot hold: 1980-01-01
    if (t.tm_year > 80 + 127) // after 2107: the last time DOS time holds
        return 127u << 25 | 12u << 21 | 31u << 16 | 23u << 11 | 59u << 5 | 29u;
    return uint32_t(t.tm_year - 80) << 25 | uint32_t(t.tm_mon + 1) << 21 | uint32_t(t.tm_mday) << 16 |
           uint32_t(t.tm_hour) << 11 | uint32_t(t.tm_min) << 5 | uint32_t(t.tm_sec / 2);
}

// What a command line asks to add, walked in name order so the same tree always
// gives the same archive.
class InputWalk {
public:
    InputWalk(bool follow, const std::string& archive, std::vector<ArchiveInput>& inputs) : follow(follow), inputs(inputs)
    {
        struct stat st {};
        if (::stat(archive.c_str(), &st) == 0)
            self = {st.st_dev, st.st_ino};
    }

    bool add(const std::string& path)
    {
        struct stat st {};
        if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
            fail("cannot add " + printableName(path) + ": " + std::strerror(errno));
            return false;
        }
        if (S_ISDIR(st.st_mode))
            return addDirectory(path, st);
        if (self == std::pair{st.st_dev, st.st_ino}) {
            std::fprintf(stderr, "%s: skipped %s: the archive being written\n", command, printableName(path).c_str());
            return true;
        }
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            // Reading a FIFO or a device would wait or never end.
            std::fprintf(stderr, "%s: skipped %s: %s, not a file, directory or symbolic link\n", command,
                         printableName(path).c_str(), kindOf(st.st_mode));
            return true;
        }
        ArchiveInput input;
        if (!describe(path, st, input))
            return false;
        if (S_ISLNK(st.st_mode)) {
            std::string target(size_t(st.st_size) + 1, '\0');
            ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
            if (n < 0) {
                fail("cannot read the link " + printableName(path) + ": " + std::strerror(errno));
                return false;
            }
            input.data.assign(target.begin(), target.begin() + n);
        } else {
            input.source = path;
            input.sourceSize = uint64_t(st.st_size);
        }
        inputs.push_back(std::move(input));
        return true;
    }

private:
    static const char* kindOf(mode_t mode)
    {
        if (S_ISFIFO(mode))
            return "a FIFO";
        if (S_ISSOCK(mode))
            return "a socket";
        if (S_ISCHR(mode) || S_ISBLK(mode))
            return "a device";
        return "of another kind";
    }

    bool describe(const std::string& path, const struct stat& st, ArchiveInput& input)
    {
        std::string why;
        input.name = entryNameForPath(path, &why);
        if (input.name.empty()) {
            fail("cannot add '" + printableName(path) + "': " + why + "; give paths relative to the current directory");
            return false;
        }
        input.hostOs = archive::hostUnix;
        input.attributes = uint32_t(st.st_mode);
        input.dosTime = dosTimeOf(st.st_mtime);
        return true;
    }

    bool addDirectory(const std::string& path, const struct stat& st)
    {
        if (!visited.insert({st.st_dev, st.st_ino}).second) {
            std::fprintf(stderr, "%s: skipped %s: a link back to a directory already added\n", command,
                         printableName(path).c_str());
            return true;
        }
        // The directory itself, so an empty one comes back too; "." names none.
        std::string why;
        if (!entryNameForPath(path, &why).empty()) {
            ArchiveInput input;
            if (!describe(path, st, input))
                return false;
            inputs.push_back(std::move(input));
        }
        std::error_code ec;
        std::vector<std::string> names;
        for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            names.push_back(it->path().filename().string());
        if (ec) {
            fail("cannot read the directory " + printableName(path) + ": " + ec.message());
            return false;
        }
        std::sort(names.begin(), names.end());
        const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
        for (const std::string& name : names)
            if (!add(prefix + name))
                return false;
        return true;
    }

    const bool follow;
    std::vector<ArchiveInput>& inputs;
    std::set<std::pair<dev_t, ino_t>> visited;
    std::pair<dev_t, ino_t> self{0, 0}; // the archive, when it exists
};

// A later path of the same entry name wins, as a later add would.
void dropRepeats(std::vector<ArchiveInput>& inputs)
{
    std::vector<ArchiveInput> kept;
    std::set<std::string> seen;
    for (auto it = inputs.rbegin(); it != inputs.rend(); ++it)
        if (seen.insert(it->name).second)
            kept.push_back(std::move(*it));
    inputs.assign(std::make_move_iterator(kept.rbegin()), std::make_move_iterator(kept.rend()));
}

bool gatherInputs(const std::vector<std::string>& paths, bool follow, const std::string& archive,
                  std::vector<ArchiveInput>& inputs, size_t& total)
{
    InputWalk walk(follow, archive, inputs);
    for (const std::string& p : paths)
        if (!walk.add(p))
            return false;
    dropRepeats(inputs);
    if (inputs.empty()) {
        fail("nothing to add: no file, directory or link among the paths given");
        return false;
    }
    for (const ArchiveInput& input : inputs)
        total += inputSize(input);
    return true;
}

bool onTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

void showProgress(double fraction)
{
    static int shown = -1; // percent last printed
    int percent = int(fraction * 100);
    if (percent == shown)
        return;
    shown = percent;
    std::fprintf(stderr, "\rtrox-tool archive: %3d%%", percent);
    std::fflush(stderr);
}

// A listed entry's name as an added file's would be: UTF-8, '/' between directories.
std::string inputNameOf(const ListedEntry& e)
{
    std::string name = e.name;
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// The old archive's entries the new files do not replace; the others' names in
// *replaced. Names match exactly: the tool keeps README and readme apart, and
// a_b apart from a/b, whatever the show's own look-up allows.
std::vector<const ListedEntry*> keptEntries(const ArchiveListing& old, const std::vector<ArchiveInput>& inputs,
                                            std::vector<std::string>* replaced)
{
    std::set<std::string> added;
    for (const ArchiveInput& in : inputs)
        added.insert(in.name);
    std::vector<const ListedEntry*> kept;
    for (const ListedEntry& e : old.entries) {
        if (added.count(inputNameOf(e)))
            replaced->push_back(e.name);
        else
            kept.push_back(&e);
    }
    return kept;
}

// The kept entries of a solid archive, unpacked into files of a scratch folder,
// so packing them again streams them like any added file.
class KeptFiles : public EntryReceiver {
public:
    KeptFiles(const std::string& folder, const std::vector<const ListedEntry*>& kept, std::vector<ArchiveInput>& out)
        : folder(folder), kept(kept), out(out)
    {
    }
    ~KeptFiles()
    {
        if (file)
            std::fclose(file);
    }

    bool wants(const ListedEntry& e) override { return std::find(kept.begin(), kept.end(), &e) != kept.end(); }

    void begin(const ListedEntry&) override
    {
        path = folder + "/" + std::to_string(out.size());
        file = std::fopen(path.c_str(), "wb");
        size = 0;
        writeFailed = !file;
    }

    void take(const uint8_t* bytes, size_t count) override
    {
        writeFailed = writeFailed || std::fwrite(bytes, 1, count, file) != count;
        size += count;
    }

    void end(const ListedEntry& e, EntryFault fault) override
    {
        if (file && std::fclose(file) != 0)
            writeFailed = true;
        file = nullptr;
        if (fault != EntryFault::none && damaged.empty())
            damaged = e.name;
        ArchiveInput input{inputNameOf(e), {}, e.dosTime, e.attributes};
        input.hostOs = e.hostOs; // it says what the attributes mean
        input.source = path;
        input.sourceSize = size;
        out.push_back(std::move(input));
    }

    std::string damaged; // the first entry that failed
    bool writeFailed = false;

private:
    const std::string folder;
    const std::vector<const ListedEntry*>& kept;
    std::vector<ArchiveInput>& out;
    std::string path;
    std::FILE* file = nullptr;
    uint64_t size = 0; // bytes
};

// The kept entries unpacked into `scratch`, ahead of the new ones, for packing
// the archive again.
bool unpackKept(const std::string& path, const ArchiveListing& old, const std::vector<const ListedEntry*>& kept,
                const std::string& passphrase, output::StagedFolder& scratch, std::vector<ArchiveInput>& inputs)
{
    bool encrypted = std::any_of(kept.begin(), kept.end(), [](const ListedEntry* e) { return e->flags & archive::fileEncrypted; });
    if (encrypted && passphrase.empty()) {
        fail(path + " has encrypted entries; give its passphrase to pack it again");
        return false;
    }
    std::string error;
    // Never put in place: it is removed when the job ends, however it ends.
    if (!scratch.open(path + ".kept", output::Existing::keep, &error)) {
        fail("cannot unpack the entries beside " + path + " to pack them again: " + error);
        return false;
    }
    std::vector<ArchiveInput> unpacked;
    KeptFiles files(scratch.path(), kept, unpacked);
    bool read = streamEntries(old, passphrase.c_str(), files, &error);
    if (!read || !files.damaged.empty() || files.writeFailed) {
        fail(!read                    ? error
             : !files.damaged.empty() ? "cannot pack " + path + " again: '" + printableName(files.damaged) +
                                            "' is damaged or the passphrase is wrong; the archive is unchanged"
                                      : "cannot unpack the entries beside " + path + " to pack them again: " +
                                            std::strerror(errno));
        return false;
    }
    inputs.insert(inputs.begin(), std::make_move_iterator(unpacked.begin()), std::make_move_iterator(unpacked.end()));
    return true;
}

bool copyRange(std::FILE* from, long offset, long end, std::FILE* to)
{
    std::vector<char> buffer(1 << 16);
    if (std::fseek(from, offset, SEEK_SET) != 0)
        return false;
    for (long left = end - offset; left > 0;) {
        size_t n = std::fread(buffer.data(), 1, size_t(std::min<long>(left, long(buffer.size()))), from);
        if (n == 0 || std::fwrite(buffer.data(), 1, n, to) != n)
            return false;
        left -= long(n);
    }
    return true;
}

// The old archive's head and kept blocks, in their order, into `out`; the new
// file blocks follow them.
bool copyKept(const std::string& oldPath, const ArchiveListing& old, const std::vector<const ListedEntry*>& kept,
              std::FILE* out)
{
    std::vector<std::pair<long, long>> ranges{{0, old.mainEnd}};
    for (const ListedEntry* e : kept)
        ranges.push_back({e->blockOffset, e->blockEnd});
    for (const OtherBlock& b : old.others)
        if (b.type != endBlock)
            ranges.push_back({b.offset, b.end});
    std::sort(ranges.begin(), ranges.end());
    std::FILE* in = std::fopen(oldPath.c_str(), "rb");
    bool ok = in != nullptr;
    for (size_t i = 0; ok && i < ranges.size(); ++i)
        ok = copyRange(in, ranges[i].first, ranges[i].second, out);
    if (in)
        std::fclose(in);
    return ok;
}

bool pack(std::FILE* out, const std::vector<ArchiveInput>& inputs, const ArchiveOptions& options, size_t total)
{
    std::string error;
    bool progress = total >= progressFrom && onTerminal();
    auto started = std::chrono::steady_clock::now();
    bool ok = writeEntries(out, inputs, options, &error, progress ? showProgress : nullptr);
    if (progress)
        std::fputc('\n', stderr);
    else if (ok && total >= progressFrom)
        std::fprintf(stderr, "%s: packed %zu files, %.1f MB, in %.1f s\n", command, inputs.size(), double(total) / 1e6,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (!ok)
        fail(error + "; the archive is unchanged");
    return ok;
}

} // namespace

int createArchive(const std::string& named, const std::vector<std::string>& files, const ArchiveOptions& given,
                  bool follow, uint64_t volumeSize)
{
    // Through a symbolic link the file it names is the one updated, not the link.
    std::error_code ec;
    const std::string archive = fs::is_symlink(named, ec) && fs::exists(named, ec) ? fs::canonical(named, ec).string() : named;
    std::vector<ArchiveInput> inputs;
    size_t total = 0;
    if (!gatherInputs(files, follow, archive, inputs, total))
        return 1;
    ArchiveOptions options = given;
    struct stat st {};
    bool exists = ::stat(archive.c_str(), &st) == 0;
    ArchiveListing old;
    std::string error;
    if (exists && volumeSize > 0)
        return cli::fail(command, archive + " exists; --volume-size makes a new set of volumes (give a new name)");
    if (exists && !S_ISREG(st.st_mode))
        return cli::fail(command, archive + " is not a regular file");
    if (exists && !listArchive(archive, old, &error))
        return cli::fail(command, error + "; not adding to it");
    if (!old.damaged.empty())
        return cli::fail(command, archive + " has damaged headers (see trox-tool archive t); not adding to it");
    std::vector<std::string> replaced;
    std::vector<const ListedEntry*> kept = keptEntries(old, inputs, &replaced);
    bool repack = exists && (options.solid || old.solid) && !kept.empty();
    options.solid = options.solid || old.solid;
    output::StagedFolder scratch;
    if (repack && !unpackKept(archive, old, kept, options.passphrase, scratch, inputs))
        return 1;
    output::StagedFile staged;
    std::FILE* out = staged.open(archive, output::Existing::replace, &error) ? staged.stream() : nullptr;
    if (!out)
        return cli::fail(command, error.empty() ? "cannot write beside " + archive : error);
    const bool splice = exists && !repack && !kept.empty();
    const std::vector<uint8_t> head = archiveHead(options.solid);
    bool ok = splice ? copyKept(archive, old, kept, out) : std::fwrite(head.data(), 1, head.size(), out) == head.size();
    if (!ok)
        return cli::fail(command, "cannot write " + archive + ": " + std::strerror(errno) + "; it is unchanged");
    if (!pack(out, inputs, options, total))
        return 1;
    // A set is cut from the archive written whole beside its first volume.
    if (volumeSize > 0) {
        if (std::fflush(out) != 0 || !splitIntoVolumes(staged.path(), archive, volumeSize, &error))
            return cli::fail(command, error.empty() ? "cannot write " + archive + ": " + std::strerror(errno) : error);
        return 0;
    }
    // An archive that was there keeps its permissions.
    if ((exists && ::fchmod(staged.fd(), st.st_mode & 07777) != 0) || !staged.commit(&error))
        return cli::fail(command, "cannot put the new " + archive + " in place: " + error);
    for (const std::string& name : replaced)
        std::printf("replaced %s\n", printableName(name).c_str());
    return 0;
}
