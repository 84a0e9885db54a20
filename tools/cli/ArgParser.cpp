// The parser keeps option values out of every message it writes: a value glued to a
// mistyped option may be a passphrase.
#include "tools/cli/ArgParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cli {

namespace {

// add() knows this option by its address, so the lookups must return a pointer to this object and
// not to a copy.
const Option helpOption{"help", 'h', nullptr, "print this help and exit"};

// The command's own options are searched first, so one that defines "help" itself takes precedence
// over the built-in.
const Option* findLong(const CommandSpec& spec, std::string_view name)
{
    for (const Option& o : spec.options)
        if (o.name && name == o.name)
            return &o;
    return name == "help" ? &helpOption : nullptr;
}

const Option* findLetter(const CommandSpec& spec, char letter)
{
    for (const Option& o : spec.options)
        if (o.letter && o.letter == letter)
            return &o;
    return letter == 'h' ? &helpOption : nullptr;
}

std::string wants(std::string_view written, const Option& o)
{
    return std::string(written) + " needs a value (" + o.value + ")";
}

// A mistyped name may run on into a passphrase ("--passphraseSECRET"): only the
// part that names a secret option is repeated then.
std::string unknownLong(const CommandSpec& spec, std::string_view name)
{
    for (const Option& o : spec.options)
        if (o.secret && o.name && name.substr(0, std::strlen(o.name)) == o.name)
            return std::string("unknown option beginning '--") + o.name + "'";
    return "unknown option '--" + std::string(name) + "'";
}

// Help only sets a flag and is not listed in `given`. Other entries keep a pointer to their
// option, so the command's spec must outlive the parsed line.
void add(ParsedLine& line, const Option* o, std::string value)
{
    if (o == &helpOption)
        line.help = true;
    else
        line.given.push_back({o, std::move(value)});
}

// "--name", "--name=value" or "--name value"; returns the arguments it used.
int longOption(const CommandSpec& spec, ParsedLine& line, std::string_view arg, const char* next)
{
    std::string_view body = arg.substr(2);
    size_t equals = body.find('=');
    // Without an equals sign `equals` is npos, and substr then takes the whole body as the name.
    std::string_view name = body.substr(0, equals);
    const Option* o = findLong(spec, name);
    if (!o)
        throw UsageError(unknownLong(spec, name));
    if (!o->value) {
        if (equals != std::string_view::npos)
            throw UsageError(spelling(*o) + " takes no value");
        add(line, o, {});
        return 1;
    }
    // Only the first equals sign splits: "--name=a=b" gives "a=b", and "--name=" gives an empty
    // value, which is accepted.
    if (equals != std::string_view::npos) {
        add(line, o, std::string(body.substr(equals + 1)));
        return 1;
    }
    if (!next)
        throw UsageError(wants(arg, *o));
    // The next argument is taken as it stands, even if it begins with a dash.
    add(line, o, next);
    return 2;
}

// "-abc" (flags together), "-oDIR" or "-o DIR"; returns the arguments it used.
int shortOptions(const CommandSpec& spec, ParsedLine& line, std::string_view arg, const char* next)
{
    // If v is a flag and o takes a value, "-vo out" records v, then o with "out", and uses two
    // arguments; "-voDIR" uses one.
    for (size_t i = 1; i < arg.size(); ++i) {
        const Option* o = findLetter(spec, arg[i]);
        if (!o)
            throw UsageError(std::string("unknown option '-") + arg[i] + "'");
        if (!o->value) {
            add(line, o, {});
            continue;
        }
        if (i + 1 < arg.size()) {
            add(line, o, std::string(arg.substr(i + 1)));
            return 1;
        }
        if (!next)
            throw UsageError(wants(std::string("-") + arg[i], *o));
        add(line, o, next);
        return 2;
    }
    return 1;
}

// Adds the rejected value to a message, but nothing for a secret option.
std::string quoted(const Given& g)
{
    return g.option->secret ? std::string() : ", not '" + g.value + "'";
}

} // namespace

std::string spelling(const Option& o)
{
    return o.name ? std::string("--") + o.name : std::string("-") + o.letter;
}

bool ParsedLine::has(std::string_view name) const
{
    return last(name) != nullptr;
}

// The last occurrence wins when an option is repeated; all() returns every one in the order
// written.
const Given* ParsedLine::last(std::string_view name) const
{
    const Given* found = nullptr;
    for (const Given& g : given)
        if (g.option->name && name == g.option->name)
            found = &g;
    return found;
}

std::vector<const Given*> ParsedLine::all(std::string_view name) const
{
    std::vector<const Given*> found;
    for (const Given& g : given)
        if (g.option->name && name == g.option->name)
            found.push_back(&g);
    return found;
}

// Throws at the second of the names that was given. Names are matched by long name, so an option
// with only a letter cannot be checked here.
void ParsedLine::refuseTogether(std::initializer_list<const char*> names) const
{
    const char* first = nullptr;
    for (const char* n : names) {
        if (!has(n))
            continue;
        if (first)
            throw UsageError(std::string("--") + first + " and --" + n + " cannot be used together");
        first = n;
    }
}

const std::string& ParsedLine::operand(size_t i, const char* what) const
{
    if (i >= operands.size())
        throw UsageError(std::string("missing ") + what);
    return operands[i];
}

void ParsedLine::noOperandsAfter(size_t count) const
{
    // The extra word itself is not repeated: it may be a passphrase whose option was left out.
    if (operands.size() > count)
        throw UsageError(count ? "unexpected argument after '" + operands[count - 1] + "'" : "unexpected argument");
}

// Expects the arguments alone: argv[0] is parsed like the rest, so the caller must have stepped
// past the program and command names.
ParsedLine parse(const CommandSpec& spec, int argc, char** argv)
{
    ParsedLine line;
    bool optionsEnded = false;
    for (int i = 0; i < argc;) {
        std::string_view arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        // A lone "-" or an empty argument is too short to be an option and counts as an operand,
        // as does everything after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            line.operands.emplace_back(arg);
            ++i;
        } else if (arg == "--") {
            optionsEnded = true;
            ++i;
        } else if (arg[1] == '-') {
            i += longOption(spec, line, arg, next);
        } else {
            i += shortOptions(spec, line, arg, next);
        }
    }
    return line;
}

// Accepts a decimal integer that fills the whole text. "12x" fails because parsing stops before
// the end, and from_chars also refuses a leading plus, blanks and values beyond 64 bits.
bool parseWhole(std::string_view text, int64_t* value)
{
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, *value);
    return !text.empty() && ec == std::errc() && stop == end;
}

bool parseDecimal(std::string_view text, double* value)
{
    if (text.empty() || text.size() > 64)
        return false;
    // strtod needs a terminating zero, which a string_view does not promise.
    std::string s(text);
    char* end = nullptr;
    *value = std::strtod(s.c_str(), &end);
    // strtod takes leading blanks, hex and "inf"; none of them is a number a user means.
    bool plain = std::strspn(s.c_str(), "+-0123456789.eE") == s.size();
    // The end test refuses leftovers such as "1.5.2", and isfinite refuses "1e999", which strtod
    // turns into infinity.
    return plain && *end == '\0' && std::isfinite(*value);
}

// Both limits are themselves allowed. `what` completes the sentence "--name wants ...", so it
// should describe the accepted range.
int64_t wholeValue(const Given& g, int64_t min, int64_t max, const char* what)
{
    int64_t v = 0;
    if (!parseWhole(g.value, &v) || v < min || v > max)
        throw UsageError(spelling(*g.option) + " wants " + what + quoted(g));
    return v;
}

double decimalValue(const Given& g, double min, double max, const char* what)
{
    double v = 0;
    if (!parseDecimal(g.value, &v) || v < min || v > max)
        throw UsageError(spelling(*g.option) + " wants " + what + quoted(g));
    return v;
}

std::string helpText(const CommandSpec& spec)
{
    std::string text;
    for (size_t i = 0; i < spec.usage.size(); ++i)
        text += (i ? "   or: " : "usage: ") + spec.name + " " + spec.usage[i] + "\n";
    if (!spec.description.empty())
        text += "\n" + spec.description;
    text += "\noptions:\n";
    std::vector<const Option*> options;
    // An option without help of its own is told of in another's (-1 .. -5 beside --level).
    for (const Option& o : spec.options)
        if (*o.help)
            options.push_back(&o);
    options.push_back(&helpOption);
    for (const Option* o : options) {
        // Four blanks stand in for "-x, ", so long names line up whether or not there is a letter.
        std::string left = o->letter ? std::string("-") + o->letter + (o->name ? ", " : "") : "    ";
        if (o->name)
            left += std::string("--") + o->name;
        if (o->value)
            left += std::string(" ") + o->value;
        // The help starts at column 28. A left part of 20 characters gets 8 blanks; one of 27 or
        // more leaves no proper gap and moves the help down a line.
        left = "  " + left;
        // A long option name puts its help on the next line, in the same column.
        left = left.size() < 27 ? left + std::string(28 - left.size(), ' ') : left + "\n" + std::string(28, ' ');
        std::string help = o->help;
        // Each line break in the help gains 28 blanks. The step of 29 passes the break and those
        // blanks, so the same break is not found again.
        for (size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += 29)
            help.replace(at, 1, "\n" + std::string(28, ' '));
        text += left + help + "\n";
    }
    if (!spec.notes.empty())
        text += "\n" + spec.notes;
    return text;
}

// Returns 0 after printing help, 2 for a usage error, and otherwise the body's own status. The
// body may throw UsageError too, and it is reported in the same way.
int runCommand(const CommandSpec& spec, int (*body)(const ParsedLine&), int argc, char** argv)
{
    ParsedLine line;
    int status = 2;
    try {
        line = parse(spec, argc, argv);
        if (line.help) {
            std::fputs(helpText(spec).c_str(), stdout);
            status = 0;
        } else {
            status = body(line);
        }
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s (%s --help)\n", spec.name.c_str(), e.what(), spec.name.c_str());
        status = 2;
    }
    // Runs after the try block, so secret values in `line` are overwritten whether the body
    // returned or threw a UsageError.
    for (Given& g : line.given)
        if (g.option->secret)
            std::fill(g.value.begin(), g.value.end(), '\0');
    return status;
}

} // namespace cli
