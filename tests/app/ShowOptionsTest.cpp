// The show's command line: what each option sets, and every way it can be wrong.
#include "app/ShowOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CommandLine parse(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "trox");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return parseShowOptions(int(arguments.size()), argv.data());
}

TEST(ShowOptions, GoodCommandLines)
{
    struct Case {
        std::vector<std::string> arguments;
        bool fullscreen;
        std::string dataDir;
        bool mute;
        std::optional<int32_t> startMs;
    } cases[] = {
        {{}, true, "", false, std::nullopt},
        {{"--window"}, false, "", false, std::nullopt},
        {{"--fullscreen"}, true, "", false, std::nullopt},
        {{"--fullscreen", "--fullscreen"}, true, "", false, std::nullopt},
        {{"--data", "/srv/show"}, true, "/srv/show", false, std::nullopt},
        {{"--data=my show"}, true, "my show", false, std::nullopt},
        {{"--data", "a", "--data", "b"}, true, "b", false, std::nullopt},
        {{"--mute"}, true, "", true, std::nullopt},
        {{"--start", "0"}, true, "", false, 0},
        {{"--start=202333"}, true, "", false, 202333},
        {{"--start", "1200000"}, true, "", false, 1200000},
        {{"--win", "--st", "5333"}, false, "", false, 5333}, // unambiguous abbreviations
        {{"--mute", "--window", "--data", "--mute", "--start", "400", "--"}, false, "--mute", true, 400},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        ASSERT_EQ(line.outcome, CommandLine::Outcome::run) << line.text;
        EXPECT_EQ(line.options.fullscreen, c.fullscreen);
        EXPECT_EQ(line.options.dataDir, c.dataDir);
        EXPECT_EQ(line.options.mute, c.mute);
        EXPECT_EQ(line.options.startMs, c.startMs);
        EXPECT_EQ(line.options.width, 640);
        EXPECT_EQ(line.options.height, 480);
    }
}

TEST(ShowOptions, HelpAndVersionEndTheRun)
{
    const CommandLine help = parse({"--window", "--help", "--bogus"});
    EXPECT_EQ(help.outcome, CommandLine::Outcome::done);
    EXPECT_EQ(help.text.rfind(showUsage(), 0), 0u) << help.text;
    for (const char* option : {"--window", "--fullscreen", "--data DIR", "--mute", "--start MS", "trox-tool assets"})
        EXPECT_NE(help.text.find(option), std::string::npos) << option;

    const CommandLine version = parse({"--version"});
    EXPECT_EQ(version.outcome, CommandLine::Outcome::done);
    EXPECT_EQ(version.text, "trox " TROX_VERSION "\n");
}

TEST(ShowOptions, BadCommandLinesSayWhatIsWrongInOneLine)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--bogus"}, "trox: unknown option '--bogus'"},
        {{"-x"}, "trox: unknown option '-x'"},
        {{"--window", "--fullscreen"}, "trox: --window and --fullscreen cannot be used together"},
        {{"--fullscreen", "--mute", "--window"}, "trox: --window and --fullscreen cannot be used together"},
        {{"--data"}, "trox: option '--data' needs a value"},
        {{"--data="}, "trox: --data needs a directory"},
        {{"--mute=yes"}, "trox: option '--mute' takes no value"},
        {{"--start", "soon"}, "trox: --start takes a show time in milliseconds from 0 to 1200000, not 'soon'"},
        {{"--start", "-5"}, "trox: --start takes a show time in milliseconds from 0 to 1200000, not '-5'"},
        {{"--start", "12x"}, "trox: --start takes a show time in milliseconds from 0 to 1200000, not '12x'"},
        {{"--start", "1200001"}, "trox: --start takes a show time in milliseconds from 0 to 1200000, not '1200001'"},
        {{"--start", "99999999999999999999"},
         "trox: --start takes a show time in milliseconds from 0 to 1200000, not '99999999999999999999'"},
        {{"show"}, "trox: unexpected argument 'show'"},
        {{"--", "--help"}, "trox: unexpected argument '--help'"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(line.outcome, CommandLine::Outcome::badUsage);
        EXPECT_EQ(line.text, c.error);
    }
}

} // namespace
