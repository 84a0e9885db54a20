// Making an archive or adding to one. The result is written to a temporary file
// beside the archive and renamed over it when complete, so a failure or an
// interrupt leaves the old archive as it was. Entries of a non-solid archive are
// copied block by block; a solid one is unpacked and packed again, as its entries
// build on each other.
#include "tools/archive/ArchiveActions.h"

#include "data/ArchiveFormat.h"
#include "data/ArchiveNames.h"
#include "tools/archive/ArchiveListing.h"
#include "tools/archive/EntryPaths.h"
#include "tools/archive/EntryStream.h"
#include "tools/cli/Failure.h"
#include "tools/cli/PendingFiles.h"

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

uint32_t dosTimeOf(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return 0;
    std::tm t{};
    localtime_r(&st.st_mtime, &t);
    if (t.tm_year < 80)
        return 0x00210000; // before 1980, which DOS time cannot hold: 1980-01-01
    return uint32_t(t.tm_year - 80) << 25 | uint32_t(t.tm_mon + 1) << 21 | uint32_t(t.tm_mday) << 16 |
           uint32_t(t.tm_hour) << 11 | uint32_t(t.tm_min) << 5 | uint32_t(t.tm_sec / 2);
}

bool readWhole(const std::string& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// The files a command-line path names: itself, or the files below a directory in
// name order, so the same tree always gives the same archive.
bool collect(const std::string& path, std::vector<std::string>& files)
{
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        files.push_back(path);
        return true;
    }
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec))
            found.push_back(it->path().string());
    if (ec) {
        fail("cannot read the directory " + path);
        return false;
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return true;
}

bool gatherInputs(const std::vector<std::string>& paths, std::vector<ArchiveInput>& inputs, size_t& total)
{
    std::vector<std::string> files;
    for (const std::string& p : paths)
        if (!collect(p, files))
            return false;
    for (const std::string& f : files) {
        std::string why;
        ArchiveInput input;
        input.name = entryNameForPath(f, &why);
        if (input.name.empty()) {
            fail("cannot add '" + printableName(f) + "': " + why + "; give paths relative to the current directory");
            return false;
        }
        if (!readWhole(f, input.data)) {
            fail("cannot read " + f);
            return false;
        }
        input.dosTime = dosTimeOf(f);
        total += input.data.size();
        inputs.push_back(std::move(input));
    }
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

// The old archive's entries the new files do not replace; the others' names in *replaced.
std::vector<const ListedEntry*> keptEntries(const ArchiveListing& old, const std::vector<ArchiveInput>& inputs,
                                            std::vector<std::string>* replaced)
{
    std::vector<const ListedEntry*> kept;
    for (const ListedEntry& e : old.entries) {
        if (std::any_of(inputs.begin(), inputs.end(), [&](const ArchiveInput& in) { return namesMatch(in.name, e.name); }))
            replaced->push_back(e.name);
        else
            kept.push_back(&e);
    }
    return kept;
}

// The kept entries unpacked, ahead of the new ones, for packing the archive again.
bool unpackKept(const std::string& path, const ArchiveListing& old, const std::vector<const ListedEntry*>& kept,
                const std::string& passphrase, std::vector<ArchiveInput>& inputs)
{
    bool encrypted = std::any_of(kept.begin(), kept.end(), [](const ListedEntry* e) { return e->flags & archive::fileEncrypted; });
    if (encrypted && passphrase.empty()) {
        fail(path + " has encrypted entries; give its passphrase to pack it again");
        return false;
    }
    std::vector<ArchiveInput> unpacked;
    std::string error, damaged;
    auto wanted = [&](const ListedEntry& e) { return std::find(kept.begin(), kept.end(), &e) != kept.end(); };
    bool read = visitEntries(
        path, old, passphrase.c_str(), wanted,
        [&](const ListedEntry& e, const std::vector<uint8_t>& bytes, bool ok) {
            if (!ok && damaged.empty())
                damaged = e.name;
            std::string name = e.name;
            std::replace(name.begin(), name.end(), '\\', '/');
            unpacked.push_back({name, bytes, e.dosTime, e.attributes});
        },
        &error);
    if (!read || !damaged.empty()) {
        fail(read ? "cannot pack " + path + " again: '" + printableName(damaged) +
                        "' is damaged or the passphrase is wrong; the archive is unchanged"
                  : error);
        return false;
    }
    inputs.insert(inputs.begin(), std::make_move_iterator(unpacked.begin()), std::make_move_iterator(unpacked.end()));
    return true;
}

// A file beside the archive that no other process has, removed on an interrupt.
struct Temporary {
    std::string path;
    std::unique_ptr<cli::PendingFile> pending;
    ~Temporary()
    {
        if (!path.empty())
            ::unlink(path.c_str());
    }
};

bool makeTemporary(const std::string& archive, Temporary& t)
{
    fs::path a(archive);
    std::string pattern = (a.parent_path() / ("." + a.filename().string() + ".XXXXXX")).string();
    cli::SignalsHeld held;
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        fail("cannot make a temporary file beside " + archive + ": " + std::strerror(errno));
        return false;
    }
    ::close(fd);
    t.path = pattern;
    t.pending = std::make_unique<cli::PendingFile>(t.path);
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

// The old archive's head and kept blocks, then the new file blocks, into `out`.
bool splice(const std::string& oldPath, const ArchiveListing& old, const std::vector<const ListedEntry*>& kept,
            const std::string& addedPath, const std::string& out)
{
    std::vector<std::pair<long, long>> ranges{{0, old.mainEnd}};
    for (const ListedEntry* e : kept)
        ranges.push_back({e->blockOffset, e->blockEnd});
    for (const OtherBlock& b : old.others)
        if (b.type != endBlock)
            ranges.push_back({b.offset, b.end});
    std::sort(ranges.begin(), ranges.end());
    ArchiveListing added;
    std::string error;
    std::FILE* a = std::fopen(oldPath.c_str(), "rb");
    std::FILE* b = std::fopen(addedPath.c_str(), "rb");
    std::FILE* o = std::fopen(out.c_str(), "wb");
    bool ok = a && b && o && listArchive(addedPath, added, &error);
    for (size_t i = 0; ok && i < ranges.size(); ++i)
        ok = copyRange(a, ranges[i].first, ranges[i].second, o);
    if (ok) {
        std::fseek(b, 0, SEEK_END);
        ok = copyRange(b, added.mainEnd, std::ftell(b), o);
    }
    ok = o && std::fflush(o) == 0 && ::fsync(fileno(o)) == 0 && ok;
    for (std::FILE* f : {a, b, o})
        if (f && std::fclose(f) != 0)
            ok = false;
    return ok;
}

bool pack(const std::string& path, const std::vector<ArchiveInput>& inputs, const ArchiveOptions& options, size_t total)
{
    // The writer goes by way of PATH.partial; that one is removed on an interrupt too.
    cli::PendingFile partial(path + ".partial");
    std::string error;
    bool progress = total >= progressFrom && onTerminal();
    auto started = std::chrono::steady_clock::now();
    bool ok = writeArchive(path, inputs, options, &error, progress ? showProgress : nullptr);
    if (progress)
        std::fputc('\n', stderr);
    else if (ok && total >= progressFrom)
        std::fprintf(stderr, "%s: packed %zu files, %.1f MB, in %.1f s\n", command, inputs.size(), double(total) / 1e6,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (!ok)
        fail(error);
    return ok;
}

} // namespace

int createArchive(const std::string& named, const std::vector<std::string>& files, const ArchiveOptions& given)
{
    // Through a symbolic link the file it names is the one updated, not the link.
    std::error_code ec;
    const std::string archive = fs::is_symlink(named, ec) && fs::exists(named, ec) ? fs::canonical(named, ec).string() : named;
    std::vector<ArchiveInput> inputs;
    size_t total = 0;
    if (!gatherInputs(files, inputs, total))
        return 1;
    ArchiveOptions options = given;
    struct stat st {};
    bool exists = ::stat(archive.c_str(), &st) == 0;
    ArchiveListing old;
    std::string error;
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
    if (repack && !unpackKept(archive, old, kept, options.passphrase, inputs))
        return 1;
    Temporary packed, spliced;
    if (!makeTemporary(archive, packed) || !pack(packed.path, inputs, options, total))
        return 1;
    Temporary* result = &packed;
    if (exists && !repack && !kept.empty()) {
        if (!makeTemporary(archive, spliced) || !splice(archive, old, kept, packed.path, spliced.path))
            return cli::fail(command, "cannot write " + archive + "; it is unchanged");
        result = &spliced;
    }
    // The archive keeps its permissions; a new one gets the usual ones for a new file.
    mode_t mode = exists ? st.st_mode & 07777 : [] { mode_t m = ::umask(0); ::umask(m); return 0666 & ~m; }();
    if (::chmod(result->path.c_str(), mode) != 0 || std::rename(result->path.c_str(), archive.c_str()) != 0)
        return cli::fail(command, "cannot put the new " + archive + " in place: " + std::strerror(errno));
    result->path.clear();
    for (const std::string& name : replaced)
        std::printf("replaced %s\n", printableName(name).c_str());
    return 0;
}
