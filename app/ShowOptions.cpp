// The show's options, read the GNU way: --opt value, --opt=value, -- ends them.
#include "app/ShowOptions.h"

#include <cerrno>
#include <cstdlib>
#include <getopt.h>

namespace {

enum OptionId { help = 1, version, window, fullscreen, data, mute, start };

constexpr option longOptions[] = {
    {"help", no_argument, nullptr, help},       {"version", no_argument, nullptr, version},
    {"window", no_argument, nullptr, window},   {"fullscreen", no_argument, nullptr, fullscreen},
    {"data", required_argument, nullptr, data}, {"mute", no_argument, nullptr, mute},
    {"start", required_argument, nullptr, start}, {nullptr, 0, nullptr, 0},
};

const char helpText[] =
    "\n"
    "Plays the show from a data set (data/ and blow.job): the one in DIR given with\n"
    "--data, else the one in the current directory, else the one installed with the\n"
    "program (../share/trox beside its bin/).\n"
    "\n"
    "      --window      start in a window (Alt+Enter toggles fullscreen)\n"
    "      --fullscreen  start fullscreen (the default)\n"
    "      --data DIR    play the data set in DIR\n"
    "      --mute        play without sound: no audio device is opened\n"
    "      --start MS    begin at show time MS, in milliseconds (the music starts at 400)\n"
    "      --help        print this help and exit\n"
    "      --version     print the version and exit\n"
    "\n"
    "Keys: Escape ends the show; keypad - and + seek 5.333 s back and forward;\n"
    "Alt+Enter toggles fullscreen.\n"
    "Make a data set with: trox-tool assets DIR\n"
    "Exit status: 0 when the show ran to its end or was ended, 1 after an error,\n"
    "2 for bad options.\n";

bool parseStart(const char* text, int32_t& ms)
{
    if (!text || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > ShowOptions::maxStartMs)
        return false;
    ms = int32_t(value);
    return true;
}

CommandLine bad(std::string error)
{
    CommandLine line;
    line.outcome = CommandLine::Outcome::badUsage;
    line.text = "trox: " + std::move(error);
    return line;
}

CommandLine done(std::string text)
{
    CommandLine line;
    line.outcome = CommandLine::Outcome::done;
    line.text = std::move(text);
    return line;
}

} // namespace

std::string showUsage()
{
    return "Usage: trox [--window | --fullscreen] [--data DIR] [--mute] [--start MS]\n"
           "       trox --help | --version\n";
}

CommandLine parseShowOptions(int argc, char** argv)
{
    CommandLine line;
    ShowOptions& o = line.options;
    bool windowAsked = false, fullscreenAsked = false;
    // Errors are worded here; 0 starts getopt afresh, so it may parse more than once.
    opterr = 0;
    optind = 0;
    for (int id; (id = getopt_long(argc, argv, ":", longOptions, nullptr)) != -1;) {
        switch (id) {
        case help:
            return done(showUsage() + helpText);
        case version:
            return done("trox " TROX_VERSION "\n");
        case window:
            windowAsked = true;
            o.fullscreen = false;
            break;
        case fullscreen:
            fullscreenAsked = true;
            o.fullscreen = true;
            break;
        case data:
            if (!*optarg)
                return bad("--data needs a directory");
            o.dataDir = optarg;
            break;
        case mute:
            o.mute = true;
            break;
        case start: {
            int32_t ms = 0;
            if (!parseStart(optarg, ms))
                return bad("--start takes a show time in milliseconds from 0 to "
                           + std::to_string(ShowOptions::maxStartMs) + ", not '" + optarg + "'");
            o.startMs = ms;
            break;
        }
        case ':':
            return bad(std::string("option '") + argv[optind - 1] + "' needs a value");
        default:
            // A known option given a value it does not take is named by its id.
            if (optopt >= help && optopt <= start)
                return bad(std::string("option '--") + longOptions[optopt - 1].name + "' takes no value");
            return bad(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    if (windowAsked && fullscreenAsked)
        return bad("--window and --fullscreen cannot be used together");
    if (optind < argc)
        return bad(std::string("unexpected argument '") + argv[optind] + "'");
    return line;
}
