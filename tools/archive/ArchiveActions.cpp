// Creating, listing, testing and extracting, over the writer, the block walker,
// the one-pass entry stream and, for cat, the show's own entry reader.
#include "tools/archive/ArchiveActions.h"

#include "data/ArchiveNames.h"
#include "data/ArchiveReader.h"
#include "tools/archive/ArchiveListing.h"
#include "tools/archive/EntryPaths.h"
#include "tools/archive/EntryStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t progressFrom = 4 << 20; // bytes: smaller jobs finish before progress would help
constexpr size_t progressEntries = 20;   // entries read one call each: more show progress

void fail(const std::string& message)
{
    std::fprintf(stderr, "trox-tool archive: %s\n", message.c_str());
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
            fail("cannot add '" + f + "': " + why + "; give paths relative to the current directory");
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

// Entries done so far, shown when the percentage moves.
void entryProgress(const char* verb, size_t done, size_t count)
{
    if (count <= progressEntries || (done * 100 / count == (done - 1) * 100 / count && done != count))
        return;
    std::fprintf(stderr, "\rtrox-tool archive: %s %zu of %zu", verb, done, count);
    if (done == count)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string methodName(const ListedEntry& e)
{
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

struct EntryData {
    uint8_t* bytes = nullptr;
    int size = 0;
    ~EntryData() { std::free(bytes); }
};

bool readEntry(const std::string& archive, const std::string& name, const char* passphrase, EntryData& out)
{
    return readArchiveEntry(&out.bytes, &out.size, name.c_str(), archive.c_str(), passphrase) == 1;
}

bool loadListing(const std::string& archive, ArchiveListing& listing)
{
    std::string error;
    if (listArchive(archive, listing, &error))
        return true;
    fail(error);
    return false;
}

bool writeFile(const fs::path& path, const std::vector<uint8_t>& data)
{
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

bool selected(const ListedEntry& e, const std::vector<std::string>& wanted, std::vector<bool>& used)
{
    if (wanted.empty())
        return true;
    bool any = false;
    for (size_t i = 0; i < wanted.size(); ++i)
        if (namesMatch(wanted[i], e.name)) {
            used[i] = true;
            any = true;
        }
    return any;
}

} // namespace

int createArchive(const std::string& archive, const std::vector<std::string>& files, const ArchiveOptions& options)
{
    std::vector<ArchiveInput> inputs;
    size_t total = 0;
    if (!gatherInputs(files, inputs, total))
        return 1;
    std::string error;
    bool progress = total >= progressFrom;
    bool ok = writeArchive(archive, inputs, options, &error, progress ? showProgress : nullptr);
    if (progress)
        std::fputc('\n', stderr);
    if (!ok) {
        fail(error);
        return 1;
    }
    return 0;
}

int listEntries(const std::string& archive)
{
    ArchiveListing listing;
    if (!loadListing(archive, listing))
        return 1;
    std::printf("%s archive, %zu entries\n", listing.solid ? "solid" : "non-solid", listing.entries.size());
    std::printf("%10s %10s %6s  %-8s %-5s %-8s  %s\n", "size", "packed", "ratio", "method", "flags", "crc", "name");
    for (const ListedEntry& e : listing.entries) {
        double ratio = e.unpackedSize ? 100.0 * e.packedSize / e.unpackedSize : 0;
        std::printf("%10u %10u %5.1f%%  %-8s %-5s %08x  %s\n", e.unpackedSize, e.packedSize, ratio, methodName(e).c_str(),
                    flagText(e).c_str(), e.crc, e.name.c_str());
    }
    return 0;
}

int testEntries(const std::string& archive, const char* passphrase)
{
    ArchiveListing listing;
    if (!loadListing(archive, listing))
        return 1;
    size_t failed = 0, done = 0;
    const size_t count = listing.entries.size();
    std::string error;
    bool read = visitEntries(
        archive, listing, passphrase, [](const ListedEntry&) { return true; },
        [&](const ListedEntry& e, const std::vector<uint8_t>&, bool ok) {
            std::printf("%-6s %s\n", ok ? "OK" : "FAILED", e.name.c_str());
            failed += !ok;
            entryProgress("tested", ++done, count);
        },
        &error);
    if (!read) {
        fail(error);
        return 1;
    }
    if (failed) {
        fail(std::to_string(failed) + " of " + std::to_string(count) + " entries failed (damaged data or wrong passphrase)");
        return 1;
    }
    return 0;
}

int extractEntries(const std::string& archive, const std::vector<std::string>& wanted, const std::string& directory,
                   const char* passphrase)
{
    ArchiveListing listing;
    if (!loadListing(archive, listing))
        return 1;
    int status = 0;
    std::vector<bool> used(wanted.size(), false);
    size_t done = 0;
    const size_t count = listing.entries.size();
    auto chosen = [&](const ListedEntry& e) {
        if (!selected(e, wanted, used))
            return false;
        std::string why;
        if (safeRelativePath(e.name, &why).empty()) {
            fail("refusing entry '" + e.name + "': " + why + ", it would land outside " + directory);
            status = 1;
            return false;
        }
        return true;
    };
    auto deliver = [&](const ListedEntry& e, const std::vector<uint8_t>& bytes, bool ok) {
        entryProgress("extracted", ++done, count);
        std::string why;
        fs::path target = fs::path(directory) / safeRelativePath(e.name, &why);
        if (!ok) {
            fail("cannot extract '" + e.name + "': damaged data or wrong passphrase");
            status = 1;
        } else if (!writeFile(target, bytes)) {
            fail("cannot write " + target.string());
            status = 1;
        }
    };
    std::string error;
    bool read = visitEntries(archive, listing, passphrase, chosen, deliver, &error);
    if (done && done < count && count > progressEntries)
        std::fputc('\n', stderr);
    if (!read) {
        fail(error);
        return 1;
    }
    for (size_t i = 0; i < wanted.size(); ++i)
        if (!used[i]) {
            fail("no entry '" + wanted[i] + "' in " + archive);
            status = 1;
        }
    return status;
}

int catEntry(const std::string& archive, const std::string& entry, const char* passphrase)
{
    EntryData data;
    if (!readEntry(archive, entry, passphrase, data)) {
        fail("cannot read '" + entry + "' from " + archive +
             " (archive missing or damaged, no such entry, or wrong passphrase)");
        return 1;
    }
    if (data.size && std::fwrite(data.bytes, 1, size_t(data.size), stdout) != size_t(data.size)) {
        fail("cannot write to standard output");
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
