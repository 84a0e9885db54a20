// trox-tool archive: the command line of the archive jobs.
#include "tools/Commands.h"
#include "tools/archive/ArchiveActions.h"
#include "tools/archive/VolumeSplit.h"
#include "tools/cli/ArgParser.h"
#include "tools/cli/Failure.h"

#include "data/Settings.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using cli::UsageError;

// Turns the command line of the archive jobs into calls of the functions that do them. The job
// word is checked first, then options that belong to another job are refused, and only after that
// is a passphrase fetched and the job run. Misuse is thrown as UsageError, while a passphrase file
// that cannot be used is reported and ends in status 1. The passphrase text sits in a holder in
// runJob that wipes it on leaving, and the helpers fill or borrow that text by reference.
const cli::CommandSpec spec{
    "trox-tool archive",
    {"a [OPTIONS] ARCHIVE FILE...", "l [-v | --json] ARCHIVE", "t [OPTIONS] ARCHIVE",
     "x [OPTIONS] ARCHIVE [ENTRY...]", "cat [OPTIONS] ARCHIVE ENTRY"},
    "a    adds the files (directories: themselves and all below them) to ARCHIVE,\n"
    "     making it if needed; an entry of exactly the same name is replaced.\n"
    "     Entries are named by the paths as given, which must be relative, and keep\n"
    "     their mode and time; symbolic links are stored as links. The archive is\n"
    "     written beside the old one and takes its place only when complete.\n"
    "l    lists attributes (or Unix modes), sizes, dates and names\n"
    "t    tests every header and every entry against its CRC\n"
    "x    extracts all entries, or the ones named, with their times, and on entries\n"
    "     made on Unix their modes, links and directories; existing files are kept.\n"
    "     ENTRY is an exact name ('\\' or '/' between directories), a directory\n"
    "     (what is inside it), or a pattern with *, ? or [...] ('docs/*.txt')\n"
    "cat  writes one entry, named exactly, to standard output\n"
    "A set of volumes (ARCHIVE.rar, .r00, .r01 ...) is read from its first volume.\n",
    {
        {"solid", 0, nullptr, "(a) one compressed stream across all entries; re-packs\n"
                              "the whole archive"},
        {"store", 0, nullptr, "(a) no compression"},
        {"volume-size", 0, "SIZE", "(a) write a new set of volumes (ARCHIVE, then .r00,\n"
                                   ".r01 ...) of at most SIZE bytes each; k, m, g: KiB,\n"
                                   "MiB, GiB"},
        {"follow", 0, nullptr, "(a) store what symbolic links point to, not the links"},
        {"level", 0, "N", "(a) 1 (fastest) .. 5 (smallest, the default);\n"
                          "-1 .. -5 say the same"},
        {nullptr, '1', nullptr, ""},
        {nullptr, '2', nullptr, ""},
        {nullptr, '3', nullptr, ""},
        {nullptr, '4', nullptr, ""},
        {nullptr, '5', nullptr, ""},
        {"multimedia", 0, "N|auto|off", "(a) multimedia coding with N = 1..4 channels; auto\n"
                                        "(the default) uses it where it makes the data smaller"},
        {"verbose", 'v', nullptr, "(l) the technical listing: host system, method,\n"
                                  "version, CRC and flags of each entry, and the comment"},
        {"json", 0, nullptr, "(l) one JSON document with every field of every entry"},
        {"out", 'o', "DIR", "(x) extract into DIR (default: the current directory)"},
        {"force", 'f', nullptr, "(x) overwrite files that exist"},
        {"quiet", 'q', nullptr, "(x) print nothing but errors"},
        {"keep-broken", 0, nullptr, "(x, cat) write entries whose header or data is\n"
                                    "damaged all the same, and say so"},
        {"passphrase-file", 0, "FILE", "the passphrase: the first line of FILE (the safe form)"},
        {"passphrase", 'p', "TEXT", "the passphrase on the command line (other users of\n"
                                    "this machine can see it: prefer --passphrase-file)",
         true},
    },
    "a encrypts only when a passphrase is given. The other commands use the given passphrase,\n"
    "else the show's own (the environment variable TROX_ARCHIVE_PASSPHRASE, else the default).\n"};

constexpr const char* command = "trox-tool archive";

// The characters are overwritten first because clear only sets the length to zero and leaves the
// old bytes in the buffer.
void wipe(std::string& s)
{
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

// A passphrase wiped when the job ends, however it ends.
struct Passphrase {
    std::string text;
    ~Passphrase() { wipe(text); }
};

// The first line of the file; a passphrase that is empty would leave entries unencrypted.
bool readPassphraseFile(const std::string& path, std::string& passphrase)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        cli::fail(command, "cannot read the passphrase file " + path);
        return false;
    }
    std::getline(in, passphrase);
    // getline stops at the line feed, so a file with CRLF line ends leaves a carriage return that
    // would become part of the passphrase. Spaces at the end are kept and do count.
    if (!passphrase.empty() && passphrase.back() == '\r')
        passphrase.pop_back();
    // Also catches a file whose first line is blank, whatever follows it, and one holding just a
    // line end.
    if (passphrase.empty()) {
        cli::fail(command, "the passphrase file " + path + " is empty (the passphrase is its first line)");
        return false;
    }
    return true;
}

// The last of --level N and -1 .. -5; 0 when none was given.
int levelGiven(const cli::ParsedLine& line)
{
    int level = 0;
    // Follows the order of the command line, each level replacing the one before: --level 2 -5
    // gives 5, and -5 --level 2 gives 2. Levels start at 1, which leaves 0 free to mean none.
    for (const cli::Given& g : line.given) {
        // The digit options have a null name, and a std::string must not be built from null, so
        // the name is tested first.
        if (g.option->name && std::string(g.option->name) == "level")
            level = int(cli::wholeValue(g, 1, 5, "1..5"));
        else if (!g.option->name && g.option->letter >= '1' && g.option->letter <= '5')
            level = g.option->letter - '0';
    }
    return level;
}

// Bytes, or KiB, MiB, GiB with k, m, g after the number.
uint64_t volumeSizeValue(const cli::Given& g)
{
    const std::string& v = g.value;
    size_t digits = 0;
    while (digits < v.size() && v[digits] >= '0' && v[digits] <= '9')
        ++digits;
    const std::string unit = v.substr(digits);
    // The shift that multiplies by the unit, with -1 for an unknown one: 20m has shift 20 and
    // gives 20 * 1048576 = 20971520 bytes. The whole rest after the digits must be the unit, so
    // 20mb is refused.
    const int shift = unit.empty() ? 0 : unit == "k" || unit == "K" ? 10 : unit == "m" || unit == "M" ? 20
                    : unit == "g" || unit == "G" ? 30 : -1;
    // An unknown unit has to be turned away before the shift below, since shifting by a negative
    // count is undefined.
    if (digits == 0 || digits > 12 || shift < 0)
        throw UsageError("--volume-size wants a number of bytes, or of KiB, MiB or GiB with k, m or g after it, not '" +
                         v + "'");
    const uint64_t size = std::stoull(v.substr(0, digits)) << shift;
    // Compared after the unit is applied, so the limit holds in bytes however the size was
    // written.
    if (size < smallestVolume)
        throw UsageError("--volume-size must be at least " + std::to_string(smallestVolume) + " bytes");
    return size;
}

// Yields -1 for auto, 0 for off and otherwise the number of channels. A plain 0 is accepted too
// and means the same as off.
int multimediaValue(const cli::Given& g)
{
    if (g.value == "auto")
        return -1;
    if (g.value == "off")
        return 0;
    return int(cli::wholeValue(g, 0, 4, "1..4, auto or off"));
}

// Throws on the first listed option that the line has, so an option that would do nothing for this
// job is not silently ignored. It looks options up by their long names.
void refuseOptionsOf(const cli::ParsedLine& line, const std::string& job, std::initializer_list<const char*> options,
                     const char* owner)
{
    for (const char* o : options)
        if (line.has(o))
            throw UsageError("--" + std::string(o) + " is only for " + owner + ", not " + job);
}

// The passphrase given, if any; false when it cannot be had (reported).
bool passphraseOf(const cli::ParsedLine& line, std::string& passphrase, bool& given)
{
    line.refuseTogether({"passphrase", "passphrase-file"});
    // With neither option the function still succeeds, leaving given false and the text empty. For
    // a this means no encryption; for t, x and cat runJob then turns to the show's own passphrase.
    given = false;
    if (const cli::Given* g = line.last("passphrase")) {
        if (g->value.empty())
            throw UsageError(cli::spelling(*g->option) + " wants a passphrase; an empty one would leave the entries unencrypted");
        passphrase = g->value;
        given = true;
    } else if (const cli::Given* g = line.last("passphrase-file")) {
        if (!readPassphraseFile(g->value, passphrase))
            return false;
        given = true;
    }
    return true;
}

int addJob(const cli::ParsedLine& line, const std::string& archive, std::string& passphrase)
{
    // The result is not used: the call insists on at least one file after the job and the archive
    // before any work begins.
    line.operand(2, "FILE to add");
    // Storing leaves the data uncompressed, so the options that shape compression contradict it; a
    // level is refused further down for the same reason.
    line.refuseTogether({"store", "solid"});
    line.refuseTogether({"store", "multimedia"});
    ArchiveOptions options;
    options.solid = line.has("solid");
    options.store = line.has("store");
    if (const cli::Given* g = line.last("multimedia"))
        options.multimedia = multimediaValue(*g);
    // A result of 0 means no level was given, and the default in ArchiveOptions stays.
    if (const int level = levelGiven(line)) {
        if (options.store)
            throw UsageError("a level is for compression, not --store");
        options.level = level;
    }
    const cli::Given* volumes = line.last("volume-size");
    // Zero asks for a single archive and not a set of volumes.
    const uint64_t volumeSize = volumes ? volumeSizeValue(*volumes) : 0;
    // The options hold the only copy while the archive is written, then give it back to be wiped.
    std::swap(options.passphrase, passphrase);
    // Operands 0 and 1 are the job and the archive, so the files begin at index 2.
    int status = createArchive(archive, std::vector<std::string>(line.operands.begin() + 2, line.operands.end()), options,
                               line.has("follow"), volumeSize);
    std::swap(options.passphrase, passphrase);
    return status;
}

int extractJob(const cli::ParsedLine& line, const std::string& archive, const ReadOptions& read)
{
    ExtractOptions options;
    if (const cli::Given* g = line.last("out"))
        options.directory = g->value;
    options.overwrite = line.has("force");
    options.quiet = line.has("quiet");
    // With no ENTRY on the line this list is empty, which extractEntries takes as all entries.
    return extractEntries(archive, std::vector<std::string>(line.operands.begin() + 2, line.operands.end()), options,
                          read);
}

int runJob(const cli::ParsedLine& line, const std::string& job)
{
    // Comes before the usage checks, because the text was visible from the moment the process
    // started, even if the line is then refused.
    if (line.has("passphrase"))
        std::fprintf(stderr, "%s: warning: other users of this machine can see a passphrase given with -p; "
                             "prefer --passphrase-file\n", command);
    if (job != "a") {
        refuseOptionsOf(line, job, {"solid", "store", "follow", "multimedia", "level", "volume-size"}, "a");
        // The digit options -1 to -5 have no long name, so the list above cannot catch them;
        // levelGiven does.
        if (levelGiven(line))
            throw UsageError("a level is only for a, not " + job);
    }
    if (job != "x")
        refuseOptionsOf(line, job, {"out", "force", "quiet"}, "x");
    if (job != "l")
        refuseOptionsOf(line, job, {"verbose", "json"}, "l");
    if (job != "x" && job != "cat")
        refuseOptionsOf(line, job, {"keep-broken"}, "x and cat");
    const std::string& archive = line.operand(1, "ARCHIVE");
    // Listing leaves before the passphrase is fetched, as listEntries takes none; a passphrase
    // file named on the line is not read.
    if (job == "l") {
        line.noOperandsAfter(2);
        line.refuseTogether({"verbose", "json"});
        return listEntries(archive, line.has("json") ? ListStyle::json
                                    : line.has("verbose") ? ListStyle::technical : ListStyle::plain);
    }
    Passphrase given;
    bool wasGiven = false;
    if (!passphraseOf(line, given.text, wasGiven))
        return 1;
    // Must leave before the fallback below: without a passphrase option a gets an empty text and
    // writes unencrypted entries, where falling through would bring in the show's passphrase.
    if (job == "a")
        return addJob(line, archive, given.text);
    // Without a passphrase the show's own is tried, so its archive opens as it is.
    SecretText passphrase(wasGiven ? given.text.c_str() : archivePassphrase().cStr());
    // read holds a bare pointer into passphrase, so passphrase has to live until the job returns.
    // wasGiven goes along so that a failure can say whose passphrase was tried.
    ReadOptions read{passphrase.cStr(), wasGiven, line.has("keep-broken")};
    if (job == "x")
        return extractJob(line, archive, read);
    if (job == "t") {
        line.noOperandsAfter(2);
        return testEntries(archive, read);
    }
    // Only cat can get here: the other four jobs have returned, and archiveJob lets no other word
    // through.
    const std::string& entry = line.operand(2, "ENTRY");
    line.noOperandsAfter(3);
    return catEntry(archive, entry, read);
}

int archiveJob(const cli::ParsedLine& line)
{
    const std::string& job = line.operand(0, "the job: a, l, t, x or cat");
    // A new job must be added here and given its own branch in runJob, or it would run as cat.
    if (job != "a" && job != "l" && job != "t" && job != "x" && job != "cat")
        throw UsageError("unknown job '" + job + "': a, l, t, x or cat");
    return runJob(line, job);
}

} // namespace

int archiveCommand(int argc, char** argv)
{
    // The jobs throw UsageError and do not catch it themselves, so they are run through runCommand
    // and not called directly.
    return cli::runCommand(spec, archiveJob, argc, argv);
}
