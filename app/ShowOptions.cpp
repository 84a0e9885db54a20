// The show's options, read the GNU way: --opt value, --opt=value, -- ends them.
#include "app/ShowOptions.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <getopt.h>
#include <string_view>

namespace {

// The ids start at 1 and follow the order of longOptions, because an error looks up the name at
// longOptions[id - 1]. They must also stay clear of the character codes getopt returns, such as
// ':'. A new id goes in at the same place in both lists, and scale has to stay last or the range
// check on optopt must change with it.
enum OptionId { help = 1, version, window, fullscreen, data, mute, start, size, native, loop, display, verbose, scale };

// The null third field makes getopt_long return the id in the fourth, and the all-zero entry ends
// the table.
constexpr option longOptions[] = {
    {"help", no_argument, nullptr, help},         {"version", no_argument, nullptr, version},
    {"window", no_argument, nullptr, window},     {"fullscreen", no_argument, nullptr, fullscreen},
    {"data", required_argument, nullptr, data},   {"mute", no_argument, nullptr, mute},
    {"start", required_argument, nullptr, start}, {"size", required_argument, nullptr, size},
    {"native", no_argument, nullptr, native},     {"loop", no_argument, nullptr, loop},
    {"display", required_argument, nullptr, display}, {"verbose", no_argument, nullptr, verbose},
    {"scale", required_argument, nullptr, scale},
    {nullptr, 0, nullptr, 0},
};

// The limits are spelled out in this text, so a change to minSide, maxSide or the default scale
// has to be made here as well.
const char optionsText[] =
    "\n"
    "Plays the show from a data set (data/ and blow.job): the one in DIR given with\n"
    "--data, else the one in the current directory, else the one installed with the\n"
    "program (../share/trox beside its bin/).\n"
    "\n"
    "      --window      start in a window (Alt+Enter toggles fullscreen)\n"
    "      --fullscreen  start fullscreen (the default)\n"
    "      --native      fullscreen at the desktop's own size, in proportion, with no\n"
    "                    display-mode change; not with --window, whose frame would not fit\n"
    "                    on the desktop (use --size WxH --window for a window)\n"
    "      --size WxH    draw in proportion at W x H (64 to 8192 each way): a window of\n"
    "                    that size with --window, else fullscreen in that display mode\n"
    "      --scale K     with --native or --size, draw the frame at K times the 640x480\n"
    "                    layout (1 up to the output's own scale, min(W/640, H/272)) and\n"
    "                    show it scaled to the output; auto (the default) starts from a\n"
    "                    guess by the GL driver and follows how long frames take\n"
    "      --data DIR    play the data set in DIR\n"
    "      --mute        play without sound: no audio device is opened\n"
    "      --start MS    begin at show time MS, in milliseconds (the music starts at 400)\n"
    "      --loop        start again from the beginning whenever the show ends, for\n"
    "                    unattended screens (Escape still ends it)\n"
    "      --display N   play on display N, 0 being the first, fullscreen or windowed\n"
    "      --verbose     say on standard error how the frame is drawn on this machine,\n"
    "                    and at the end a summary of the frame times\n"
    "      --help        print this help and exit\n"
    "      --version     print the version and exit\n"
    "\n"
    "Without --native or --size the show is drawn for 640x480 and fullscreen changes the\n"
    "display to that mode; where the mode does not take, the 640x480 frame is shown scaled\n"
    "up in proportion. On a 1080p or 4K screen, trox --native shows it in proportion,\n"
    "letterboxed on the screen as it is, as sharp as the machine draws it in real time.\n";

// The exit statuses named here are the ones showMain returns; 2 also covers a --display number
// that no display has.
const char keysText[] =
    "\n"
    "Keys: Escape ends the show; keypad - and + seek 5.333 s back and forward;\n"
    "Space or Pause pauses and resumes picture and music together; while paused,\n"
    ". and , step 1/60 s forward and back; F12 saves the frame on screen as\n"
    "trox-<show ms>.png in $XDG_PICTURES_DIR, else ~/Pictures, else the directory\n"
    "the show was started in; Alt+Enter toggles fullscreen.\n"
    "Make a data set with: trox-tool assets DIR\n"
    "Exit status: 0 when the show ran to its end or was ended, 1 after an error,\n"
    "2 for bad options.\n"
    "Warning: the show flashes up to six times a second at its strongest beats.\n";

// Digits only, from 0 to max.
bool parseCount(const char* text, long max, long& value)
{
    // strtol would skip leading blanks and accept a sign, so the first character has to be a digit
    // already. This also turns away null and empty text.
    if (!text || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    // strtol reports overflow only through errno and does not clear it on success, so an old error
    // would otherwise be taken for this call's.
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && *end == '\0' && value <= max;
}

// Builds a fresh CommandLine, so the options read before the error are dropped and only the
// message goes back.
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

// Takes a view because the width ends at the 'x' and not at a null. Requiring the whole text to be
// used refuses "12a", and the last test refuses zero and negative numbers, which from_chars
// accepts for a signed type.
bool parseSide(std::string_view text, int64_t& side)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, side);
    return !text.empty() && error == std::errc() && stop == end && side > 0;
}

// Worded as the capture tool words its own --size, so both read alike.
std::optional<CommandLine> parseSize(const std::string& text, ShowOptions& o)
{
    // The split is at the first 'x': "1280x960" gives 1280 and 960, while "1x2x3" leaves "2x3" as
    // the height, which fails to parse.
    const size_t x = text.find('x');
    int64_t width = 0, height = 0;
    if (x == std::string::npos || !parseSide(std::string_view(text).substr(0, x), width)
        || !parseSide(std::string_view(text).substr(x + 1), height))
        return bad("--size wants WxH, two positive whole numbers such as 1280x960, not '" + text + "'");
    // The range is tested in 64 bits, before the narrowing below. Width comes first, so for
    // 32x9000 only the width is reported.
    for (auto [side, n] : {std::pair{"width", width}, std::pair{"height", height}})
        if (n < ShowOptions::minSide || n > ShowOptions::maxSide)
            return bad("--size " + text + ": the " + side + " must be " + std::to_string(ShowOptions::minSide)
                       + " to " + std::to_string(ShowOptions::maxSide));
    // Both sides are stored only once both have passed, and an empty result means success.
    o.width = int32_t(width);
    o.height = int32_t(height);
    return std::nullopt;
}

} // namespace

std::string showUsage()
{
    return "Usage: trox [--window | --fullscreen] [--native | --size WxH] [--scale K|auto]\n"
           "            [--data DIR] [--mute] [--start MS] [--loop] [--display N]\n"
           "       trox --help | --version\n";
}

// The number printed is the position in the vector, which is also what --display is compared with.
std::string displayList(const std::vector<DisplaySize>& displays)
{
    if (displays.empty())
        return "none found";
    std::string list;
    for (size_t i = 0; i < displays.size(); ++i)
        list += (i ? ", " : "") + std::to_string(i) + " (" + std::to_string(displays[i].width) + "x"
            + std::to_string(displays[i].height) + ")";
    return list;
}

std::string showHelp(const std::vector<DisplaySize>& displays)
{
    return showUsage() + optionsText + "\nDisplays here: " + displayList(displays) + ".\n" + keysText;
}

std::string missingDisplayError(uint32_t display, const std::vector<DisplaySize>& displays)
{
    // Numbers count from 0, so with two displays 0 and 1 pass and 2 is an error.
    if (display < displays.size())
        return {};
    if (displays.empty())
        return "trox: there is no display " + std::to_string(display) + ": no display could be found";
    return "trox: there is no display " + std::to_string(display) + "; the displays here are "
        + displayList(displays);
}

// Reads the options one by one, then checks the combinations, so the outcome of a conflict does
// not depend on the order they were typed in. The first error returns at once; --help and
// --version also return where they are met, without looking at what follows them.
CommandLine parseShowOptions(int argc, char** argv)
{
    CommandLine line;
    ShowOptions& o = line.options;
    bool windowAsked = false, fullscreenAsked = false, sizeAsked = false;
    // Errors are worded here; 0 starts getopt afresh, so it may parse more than once.
    opterr = 0;
    optind = 0;
    // The option string names no short options. Its leading colon makes a missing value come back
    // as ':' rather than as the '?' of an unknown option, so the two can be worded differently.
    for (int id; (id = getopt_long(argc, argv, ":", longOptions, nullptr)) != -1;) {
        switch (id) {
        case help: {
            // The displays are not known while parsing, so this text is built with an empty list;
            // the help flag tells showMain to build it again with the real ones.
            CommandLine shown = done(showHelp({}));
            shown.help = true;
            return shown;
        }
        case version:
            return done("trox " TROX_VERSION "\n");
        case window:
            // Fullscreen is true by default, so its value cannot show whether it was asked for;
            // the separate flags exist for the conflict checks after the loop.
            windowAsked = true;
            o.fullscreen = false;
            break;
        case fullscreen:
            fullscreenAsked = true;
            o.fullscreen = true;
            break;
        case data:
            // An empty dataDir is the state without --data, so an empty value would pass unnoticed
            // as no option at all.
            if (!*optarg)
                return bad("--data needs a directory");
            o.dataDir = optarg;
            break;
        case mute:
            o.mute = true;
            break;
        case start: {
            long ms = 0;
            // The upper limit keeps the time times 1764 within 32 signed bits: 1200000 * 1764 is
            // 2116800000, below 2147483648.
            if (!parseCount(optarg, ShowOptions::maxStartMs, ms))
                return bad("--start takes a show time in milliseconds from 0 to "
                           + std::to_string(ShowOptions::maxStartMs) + ", not '" + optarg + "'");
            o.startMs = int32_t(ms);
            break;
        }
        case size:
            if (std::optional<CommandLine> error = parseSize(optarg, o))
                return *error;
            // --native sets scaled too, so sizeAsked is what tells the two apart when they are
            // checked against each other.
            sizeAsked = o.scaled = true;
            break;
        case native:
            o.native = o.scaled = true;
            break;
        case loop:
            o.loop = true;
            break;
        case display: {
            long n = 0;
            // Only the form and a ceiling are checked here; whether the display exists is settled
            // in showMain, once there is a desktop to ask.
            if (!parseCount(optarg, 255, n))
                return bad(std::string("--display takes a display number, 0 being the first, not '") + optarg + "'");
            o.display = uint32_t(n);
            break;
        }
        case verbose:
            o.verbose = true;
            break;
        case scale: {
            ScaleRequest request;
            if (!parseScaleRequest(optarg, request))
                return bad(std::string("--scale takes auto or a number from 1 to ") + std::to_string(int(maxScale))
                           + " such as 1.5, not '" + optarg + "'");
            o.scale = request;
            break;
        }
        case ':':
            // getopt has already moved past the option, so the entry before optind is the one
            // typed.
            return bad(std::string("option '") + argv[optind - 1] + "' needs a value");
        // For --mute=1 optopt is 6, the id of mute, and longOptions[5] supplies the name. An
        // unknown long option leaves it 0 and an unknown short one leaves its character code, both
        // outside the range of ids.
        default:
            // A known option given a value it does not take is named by its id.
            if (optopt >= help && optopt <= scale)
                return bad(std::string("option '--") + longOptions[optopt - 1].name + "' takes no value");
            return bad(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    if (windowAsked && fullscreenAsked)
        return bad("--window and --fullscreen cannot be used together");
    if (o.native && sizeAsked)
        return bad("--native and --size cannot be used together: --native takes the desktop's size");
    if (o.native && windowAsked)
        return bad("--native is fullscreen; for a window use --size WxH --window");
    // optind now stands at the first argument that is not an option, including whatever follows
    // "--"; the show takes none.
    if (optind < argc)
        return bad(std::string("unexpected argument '") + argv[optind] + "'");
    // Has to come before the default is filled in below, or every run without --native or --size
    // would be refused.
    if (o.scale && !o.scaled)
        return bad("--scale is for --native and --size; the 640x480 show is drawn at its own scale");
    // A default ScaleRequest is automatic, so a command line without --scale follows the frame
    // times rather than leaving the scale unset.
    if (!o.scale)
        o.scale = ScaleRequest{};
    return line;
}
