// The command-line parser every trox-tool command uses: the forms users type, the
// one-line errors, and values that may be secrets kept out of every message; and
// the conventions every command keeps with it.
#include "tools/cli/ArgParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A null third field makes an option a flag, while text such as "DIR" makes it take a value and
// names that value in errors. The 0 in count means it has no short letter. The trailing true sets
// passphrase apart as the option whose value must stay out of messages.
const cli::CommandSpec spec{"trox-tool test",
                            {"[OPTIONS] FILE..."},
                            "",
                            {
                                {"out", 'o', "DIR", "where"},
                                {"force", 'f', nullptr, "overwrite"},
                                {"quiet", 'q', nullptr, "say less"},
                                {"count", 0, "N", "how many"},
                                {"passphrase", 'p', "TEXT", "the secret", true},
                            },
                            ""};

// The parse as "name=value" words and operands in brackets, or "error: message".
std::string parsed(std::vector<std::string> args)
{
    // These pointers lead into the strings of args, so args must stay alive and unchanged while
    // argv is in use. No program name goes in front: index 0 is already the first argument.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    try {
        cli::ParsedLine line = cli::parse(spec, int(argv.size()), argv.data());
        std::ostringstream out;
        // Options are printed before operands, whatever their order on the line, so "a -fq b"
        // comes out as "force quiet [a] [b] ". Each word ends in a space, which the expected
        // strings must carry too.
        for (const cli::Given& g : line.given)
            out << g.option->name << (g.option->value ? "=" + g.value : "") << " ";
        for (const std::string& o : line.operands)
            out << "[" << o << "] ";
        if (line.help)
            out << "help";
        return out.str();
    } catch (const cli::UsageError& e) {
        return std::string("error: ") + e.what();
    }
}

TEST(ArgParser, ReadsTheFormsUsersType)
{
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    // In a cluster, the first letter that takes a value uses up the rest of the word: "-fqod" is
    // f, q, then o with "d". A value may look like an option, as in "-o -f". The first "--" ends
    // the options, and a second one is a plain operand.
    const Case cases[] = {
        {{"--out", "d", "a"}, "out=d [a] "},
        {{"--out=d", "a"}, "out=d [a] "},
        {{"--out="}, "out= "},
        {{"-o", "d"}, "out=d "},
        {{"-od"}, "out=d "},
        {{"a", "-fq", "b"}, "force quiet [a] [b] "},
        {{"-fqod"}, "force quiet out=d "},
        {{"-o", "-f"}, "out=-f "},
        {{"--", "-f", "--out"}, "[-f] [--out] "},
        {{"-f", "--", "--"}, "force [--] "},
        {{"-"}, "[-] "},
        {{"a", "--help"}, "[a] help"},
        {{"-h"}, "help"},
        {{"--count", "-3"}, "count=-3 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.args), c.expected) << ::testing::PrintToString(c.args);
}

TEST(ArgParser, NamesTheOptionAndWhatItWants)
{
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    // The message repeats the spelling the user typed, "--out" or "-o", and for a cluster such as
    // "-fx" just the letter that failed. "--fo" is refused, so a prefix does not stand for the
    // longer name.
    const Case cases[] = {
        {{"--out"}, "error: --out needs a value (DIR)"},
        {{"a", "-o"}, "error: -o needs a value (DIR)"},
        {{"--force=yes"}, "error: --force takes no value"},
        {{"--bogus"}, "error: unknown option '--bogus'"},
        {{"-fx"}, "error: unknown option '-x'"},
        {{"--fo"}, "error: unknown option '--fo'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.args), c.expected) << ::testing::PrintToString(c.args);
}

TEST(ArgParser, NeverRepeatsAValueThatMayBeSecret)
{
    // Typos around a passphrase: an unknown option with the secret glued on or after it.
    for (std::vector<std::string> args : {std::vector<std::string>{"-PSECRET"}, {"--passphrase-SECRET"},
                                          {"--pass=SECRET"}, {"-qPSECRET"}, {"--quiet=SECRET"}}) {
        std::string result = parsed(args);
        // rfind with position 0 can match at the start alone, so this checks that the parse failed
        // and did not print options.
        EXPECT_EQ(result.rfind("error: ", 0), 0u) << args[0];
        EXPECT_EQ(result.find("SECRET"), std::string::npos) << result;
    }
    std::vector<std::string> args = {"--passphrase=SECRET", "--count=5"};
    std::vector<char*> argv = {args[0].data(), args[1].data()};
    cli::ParsedLine line = cli::parse(spec, 2, argv.data());
    EXPECT_EQ(line.last("passphrase")->value, "SECRET");
    // The value is paired by hand with the secret option, so wholeValue has to fail on it without
    // quoting it. For count, a plain option, the test of ranges below expects the bad value in the
    // message.
    cli::Given wrong{line.last("passphrase")->option, "SECRET"};
    try {
        cli::wholeValue(wrong, 0, 9, "a digit");
        ADD_FAILURE() << "a secret that is not a number was taken";
    } catch (const cli::UsageError& e) {
        EXPECT_EQ(std::string(e.what()).find("SECRET"), std::string::npos) << e.what();
    }
}

TEST(ArgParser, TakesNumbersOnlyWhole)
{
    struct Case {
        const char* text;
        bool whole;
        bool decimal;
    };
    // The two parsers differ on purpose in a few rows: "+4", "1.5" and "1e3" are decimals but not
    // whole numbers, and the twenty nines overflow int64_t yet still fit a double's range. Hex,
    // "inf" and "nan", which strtod would take, are refused by both.
    const Case cases[] = {
        {"42", true, true},   {"-7", true, true},     {"0", true, true},      {"4x", false, false},
        {"", false, false},   {" 4", false, false},   {"4 ", false, false},   {"+4", false, true},
        {"1.5", false, true}, {"1e3", false, true},   {"inf", false, false},  {"0x10", false, false},
        {"nan", false, false}, {"99999999999999999999", false, true}, {"1.5.2", false, false},
    };
    for (const Case& c : cases) {
        int64_t w = 0;
        double d = 0;
        EXPECT_EQ(cli::parseWhole(c.text, &w), c.whole) << '"' << c.text << '"';
        EXPECT_EQ(cli::parseDecimal(c.text, &d), c.decimal) << '"' << c.text << '"';
    }
}

TEST(ArgParser, RangesConflictsAndMissingOperandsAreOneLineErrors)
{
    // -q takes no value, so "SECRET" becomes the second operand after "a".
    std::vector<std::string> args = {"--count=12", "-f", "a", "-q", "SECRET"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    cli::ParsedLine line = cli::parse(spec, int(argv.size()), argv.data());
    // Turns a throw into its text, so that one EXPECT_EQ can check both the failing and the
    // passing calls.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const cli::UsageError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // Both bounds are inclusive: 12 passes for 1 to 12 and fails for 1 to 11.
    EXPECT_EQ(cli::wholeValue(*line.last("count"), 1, 12, "1 to 12"), 12);
    EXPECT_EQ(message([&] { cli::wholeValue(*line.last("count"), 1, 11, "1 to 11"); }), "--count wants 1 to 11, not '12'");
    // "out" was not given, so the message names just the two options that were.
    EXPECT_EQ(message([&] { line.refuseTogether({"out", "force", "quiet"}); }), "--force and --quiet cannot be used together");
    EXPECT_EQ(message([&] { line.refuseTogether({"out", "force"}); }), "no error");
    EXPECT_EQ(line.operand(0, "FILE"), "a");
    // Operand indexes start at 0, so 2 asks for a third operand where the line has two.
    EXPECT_EQ(message([&] { line.operand(2, "a third FILE"); }), "missing a third FILE");
    // The extra word may be a passphrase whose -p was forgotten.
    EXPECT_EQ(message([&] { line.noOperandsAfter(1); }), "unexpected argument after 'a'");
    EXPECT_EQ(message([&] { line.noOperandsAfter(2); }), "no error");
}

} // namespace

namespace {

struct ToolRun {
    int status;
    std::string out, err;
};

// The arguments reach a shell unquoted, which splits them into words; a caller must quote anything
// the shell would interpret. popen captures stdout alone, so stderr goes through a temporary file.
ToolRun runTool(const std::string& arguments)
{
    // mkstemp writes the real name over the X's, so this must be a writable array.
    char errName[] = "/tmp/trox-argparser-XXXXXX";
    int fd = ::mkstemp(errName);
    ::close(fd);
    std::string command = "'" TROX_BINARY_DIR "/tools/trox-tool' " + arguments + " 2>" + errName;
    // The status stays -1 if popen fails, which no expected exit code matches.
    ToolRun r{-1, {}, {}};
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads to end of file before pclose, so a long output cannot leave the tool blocked on a
        // full pipe.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            r.out.append(buffer, n);
        int raw = ::pclose(pipe);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::ifstream err(errName);
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    std::remove(errName);
    return r;
}

TEST(ToolConventions, EveryCommandHasTheSameHelpAndUsageErrors)
{
    for (std::string command : {"archive", "assets", "mesh", "timeline", "capture"}) {
        SCOPED_TRACE(command);
        ToolRun help = runTool(command + " --help");
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("usage: trox-tool " + command + " ", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("\noptions:\n"), std::string::npos);
        EXPECT_NE(help.out.find("  -h, --help "), std::string::npos);
        ToolRun bad = runTool(command + " --bogus=1");
        EXPECT_EQ(bad.status, 2);
        EXPECT_TRUE(bad.out.empty());
        // The whole of stderr is compared, so a second line would fail the test. The "1" after
        // "--bogus=" must not appear.
        EXPECT_EQ(bad.err, "trox-tool " + command + ": unknown option '--bogus' (trox-tool " + command + " --help)\n");
    }
    ToolRun version = runTool("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "trox-tool " TROX_VERSION "\n");
    ToolRun none = runTool("");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "trox-tool: missing COMMAND (trox-tool --help)\n");
}

} // namespace
