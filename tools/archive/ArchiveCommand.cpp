// trox-tool archive: the command line of the archive jobs.
#include "tools/Commands.h"
#include "tools/archive/ArchiveActions.h"

#include "data/Settings.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* usageText =
    "usage: trox-tool archive COMMAND ARCHIVE [ARGS...] [OPTIONS]\n"
    "\n"
    "commands:\n"
    "  a ARCHIVE FILE...          create ARCHIVE from the files (directories: their files);\n"
    "                             entries are named by the paths as given, which must be relative\n"
    "  l ARCHIVE                  list names, sizes, packed sizes, method and flags\n"
    "  t ARCHIVE                  test every entry against its CRC\n"
    "  x ARCHIVE [ENTRY...]       extract all entries, or the ones named, into the directory\n"
    "  cat ARCHIVE ENTRY          write one entry to standard output\n"
    "\n"
    "options:\n"
    "  --solid                    (a) one compressed stream across all entries\n"
    "  --store                    (a) no compression\n"
    "  --multimedia N|auto|off    (a) multimedia coding with N = 1..4 channels; auto (the default)\n"
    "                             uses it where it makes the data smaller\n"
    "  -o DIR                     (x) extract into DIR (default: the current directory)\n"
    "  --passphrase-file FILE     the passphrase: the first line of FILE (the safe form)\n"
    "  -p PASSPHRASE              the passphrase on the command line (other users of this\n"
    "                             machine can see it: prefer --passphrase-file)\n"
    "\n"
    "a encrypts only when a passphrase is given. The other commands use the given passphrase,\n"
    "else the show's own (the environment variable TROX_ARCHIVE_PASSPHRASE, else the default).\n";

struct CommandLine {
    std::string command;
    std::vector<std::string> arguments;
    ArchiveOptions options;
    std::string directory = ".";
    bool passphraseGiven = false;
};

void wipe(std::string& s)
{
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

bool readPassphraseFile(const std::string& path, std::string& passphrase)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::getline(in, passphrase);
    if (!passphrase.empty() && passphrase.back() == '\r')
        passphrase.pop_back();
    return true;
}

bool parseMultimedia(const std::string& value, int& multimedia)
{
    if (value == "auto")
        multimedia = -1;
    else if (value == "off" || value == "0")
        multimedia = 0;
    else if (value.size() == 1 && value[0] >= '1' && value[0] <= '4')
        multimedia = value[0] - '0';
    else
        return false;
    return true;
}

// Fills line from argv; false (with the message printed) on a bad option.
bool parse(int argc, char** argv, CommandLine& line)
{
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--solid") {
            line.options.solid = true;
        } else if (a == "--store") {
            line.options.store = true;
        } else if ((a == "--multimedia" || a == "-o" || a == "-p" || a == "--passphrase-file") && !hasValue) {
            std::fprintf(stderr, "trox-tool archive: %s needs a value\n", a.c_str());
            return false;
        } else if (a == "--multimedia") {
            if (!parseMultimedia(argv[++i], line.options.multimedia)) {
                std::fprintf(stderr, "trox-tool archive: --multimedia takes 1..4, auto or off, not '%s'\n", argv[i]);
                return false;
            }
        } else if (a == "-o") {
            line.directory = argv[++i];
        } else if (a == "-p") {
            line.options.passphrase = argv[++i];
            line.passphraseGiven = true;
        } else if (a == "--passphrase-file") {
            if (!readPassphraseFile(argv[++i], line.options.passphrase)) {
                std::fprintf(stderr, "trox-tool archive: cannot read the passphrase file %s\n", argv[i]);
                return false;
            }
            line.passphraseGiven = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            std::fprintf(stderr, "trox-tool archive: unknown option '%s'\n", a.c_str());
            return false;
        } else if (line.command.empty()) {
            line.command = a;
        } else {
            line.arguments.push_back(a);
        }
    }
    return true;
}

int wrongArguments(const char* what)
{
    std::fprintf(stderr, "trox-tool archive: %s (trox-tool archive --help)\n", what);
    return 2;
}

int run(CommandLine& line)
{
    const std::string& c = line.command;
    std::vector<std::string>& args = line.arguments;
    if (c == "a") {
        if (args.size() < 2)
            return wrongArguments("a needs an archive and at least one file");
        return createArchive(args[0], std::vector<std::string>(args.begin() + 1, args.end()), line.options);
    }
    if (c != "l" && c != "t" && c != "x" && c != "cat")
        return wrongArguments(("unknown command '" + c + "'").c_str());
    if (args.empty())
        return wrongArguments("no archive given");
    SecretText showPassphrase(line.passphraseGiven ? line.options.passphrase.c_str() : archivePassphrase().cStr());
    const char* passphrase = showPassphrase.cStr();
    if (c == "l")
        return args.size() == 1 ? listEntries(args[0]) : wrongArguments("l takes only the archive");
    if (c == "t")
        return args.size() == 1 ? testEntries(args[0], passphrase) : wrongArguments("t takes only the archive");
    if (c == "x")
        return extractEntries(args[0], std::vector<std::string>(args.begin() + 1, args.end()), line.directory,
                              passphrase);
    return args.size() == 2 ? catEntry(args[0], args[1], passphrase) : wrongArguments("cat takes an archive and one entry");
}

} // namespace

int archiveCommand(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(usageText, stdout);
            return 0;
        }
    if (argc == 0) {
        std::fputs(usageText, stderr);
        return 2;
    }
    CommandLine line;
    int status = parse(argc, argv, line) ? run(line) : 2;
    wipe(line.options.passphrase);
    return status;
}
