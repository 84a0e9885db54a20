// The show's command line: what each option sets, and every way it can be wrong.
#include "app/ShowOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs command lines through the option parser and compares the outcome, the options set and the
// text to print. Most tests are tables: a row's arguments go through this helper, which builds an
// argv as main would get it, and a loop checks the CommandLine that comes back. An outcome of run
// means the options are ready to use, done means the text is the whole answer, and badUsage
// carries one error line. The help and missing-display messages are also called directly, with
// display lists made up here.
CommandLine parse(std::vector<std::string> arguments)
{
    // Element 0 is the program's name by convention. It has to go in before the pointers are
    // taken, because inserting may move the strings.
    arguments.insert(arguments.begin(), "trox");
    std::vector<char*> argv;
    // The pointers lead into this function's own copy of the strings, which lives until the parser
    // has returned; data() gives the writable char* that argv needs.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // The closing null pointer is not part of the count: two arguments give a count of 3 and an
    // array of 4.
    argv.push_back(nullptr);
    return parseShowOptions(int(arguments.size()), argv.data());
}

TEST(ShowOptions, GoodCommandLines)
{
    // A repeated option is accepted and the last value wins: --data a --data b gives b. --data
    // takes the next argument whatever it looks like, so "--data --mute" names a directory, and in
    // that row mute comes from the --mute before it. A bare -- ends the options.
    struct Case {
        std::vector<std::string> arguments;
        bool fullscreen;
        std::string dataDir;
        bool mute;
        // No value means --start was not given, which differs from --start 0.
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
        // A row that does not parse ends the test here, since its options mean nothing; a wrong
        // option below only marks a failure and lets the next rows run.
        ASSERT_EQ(line.outcome, CommandLine::Outcome::run) << line.text;
        EXPECT_EQ(line.options.fullscreen, c.fullscreen);
        EXPECT_EQ(line.options.dataDir, c.dataDir);
        EXPECT_EQ(line.options.mute, c.mute);
        EXPECT_EQ(line.options.startMs, c.startMs);
        // No row here asks for a size or for verbose output, so the defaults must come through
        // unchanged.
        EXPECT_EQ(line.options.width, 640);
        EXPECT_EQ(line.options.height, 480);
        EXPECT_FALSE(line.options.verbose);
    }
    // --verb is the shortest form that cannot also mean --version.
    EXPECT_TRUE(parse({"--verb", "--mute"}).options.verbose);
}

TEST(ShowOptions, HelpAndVersionEndTheRun)
{
    // Parsing ends at --help, so the unknown option after it is not reported and the outcome is
    // done, not badUsage.
    const CommandLine help = parse({"--window", "--help", "--bogus"});
    EXPECT_EQ(help.outcome, CommandLine::Outcome::done);
    // rfind with position 0 can only match at the very start, so the help has to open with the
    // usage text.
    EXPECT_EQ(help.text.rfind(showUsage(), 0), 0u) << help.text;
    for (const char* option : {"--window", "--fullscreen", "--data DIR", "--mute", "--start MS", "trox-tool assets"})
        EXPECT_NE(help.text.find(option), std::string::npos) << option;

    const CommandLine version = parse({"--version"});
    EXPECT_EQ(version.outcome, CommandLine::Outcome::done);
    // The version macro is a string literal, joined with its neighbours at compile time.
    EXPECT_EQ(version.text, "trox " TROX_VERSION "\n");
}

TEST(ShowOptions, BadCommandLinesSayWhatIsWrongInOneLine)
{
    // Shared by every size that is not two plain positive numbers. 0x480 falls here because 0 is
    // not positive, while 63x480 is well formed and gets the range message that names the side at
    // fault.
    const std::string form = "trox: --size wants WxH, two positive whole numbers such as 1280x960, not ";
    // Numbers must fill the whole argument and fit: 12x is not cut to 12, and twenty digits are
    // refused instead of wrapping round. Options that exclude each other give the same text in
    // either order. After --, even --help is an ordinary argument, and the show takes none.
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
        {{"--size", "1280"}, form + "'1280'"},
        {{"--size", "1280X960"}, form + "'1280X960'"},
        {{"--size", "x960"}, form + "'x960'"},
        {{"--size", "1280x"}, form + "'1280x'"},
        {{"--size", "0x480"}, form + "'0x480'"},
        {{"--size", "-640x480"}, form + "'-640x480'"},
        {{"--size", "+640x480"}, form + "'+640x480'"},
        {{"--size", "640x480x32"}, form + "'640x480x32'"},
        {{"--size", "640 x480"}, form + "'640 x480'"},
        {{"--size", "99999999999999999999x480"}, form + "'99999999999999999999x480'"},
        {{"--size", "63x480"}, "trox: --size 63x480: the width must be 64 to 8192"},
        {{"--size", "640x8193"}, "trox: --size 640x8193: the height must be 64 to 8192"},
        {{"--size"}, "trox: option '--size' needs a value"},
        {{"--native=yes"}, "trox: option '--native' takes no value"},
        {{"--native", "--size", "1280x960"},
         "trox: --native and --size cannot be used together: --native takes the desktop's size"},
        {{"--size", "1280x960", "--mute", "--native"},
         "trox: --native and --size cannot be used together: --native takes the desktop's size"},
        {{"--native", "--window"}, "trox: --native is fullscreen; for a window use --size WxH --window"},
        {{"--window", "--native"}, "trox: --native is fullscreen; for a window use --size WxH --window"},
        {{"--loop=3"}, "trox: option '--loop' takes no value"},
        {{"--verbose=2"}, "trox: option '--verbose' takes no value"},
        {{"--display"}, "trox: option '--display' needs a value"},
        {{"--display", "second"}, "trox: --display takes a display number, 0 being the first, not 'second'"},
        {{"--display", "-1"}, "trox: --display takes a display number, 0 being the first, not '-1'"},
        {{"--display=1x"}, "trox: --display takes a display number, 0 being the first, not '1x'"},
        {{"--scale", "2"}, "trox: --scale is for --native and --size; the 640x480 show is drawn at its own scale"},
        {{"--native", "--scale", "0.9"}, "trox: --scale takes auto or a number from 1 to 16 such as 1.5, not '0.9'"},
        {{"--native", "--scale=sharp"}, "trox: --scale takes auto or a number from 1 to 16 such as 1.5, not 'sharp'"},
        {{"--native", "--scale"}, "trox: option '--scale' needs a value"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(line.outcome, CommandLine::Outcome::badUsage);
        // Compared as a whole, so neither usage text nor a line end may be added to the message.
        EXPECT_EQ(line.text, c.error);
    }
}

TEST(ShowOptions, SizeAndNativeAskForASharpPicture)
{
    // scaled tells that a size or --native was asked for, not that the size differs from 640x480.
    // With --native, width and height keep their defaults, as the parser is not given the
    // desktop's size. Both limits are allowed values, as 64x8192 shows.
    struct Case {
        std::vector<std::string> arguments;
        bool fullscreen;
        int32_t width, height;
        bool scaled, native;
    } cases[] = {
        {{}, true, 640, 480, false, false}, // as the show always was
        {{"--size", "1920x1080"}, true, 1920, 1080, true, false},
        {{"--size=1280x960", "--window"}, false, 1280, 960, true, false},
        {{"--size", "64x8192"}, true, 64, 8192, true, false},
        {{"--size", "640x480"}, true, 640, 480, true, false}, // asked for, so drawn by the scaled path
        {{"--size", "800x600", "--size", "1024x768"}, true, 1024, 768, true, false},
        {{"--native"}, true, 640, 480, true, true},
        {{"--fullscreen", "--nat"}, true, 640, 480, true, true},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        ASSERT_EQ(line.outcome, CommandLine::Outcome::run) << line.text;
        EXPECT_EQ(line.options.fullscreen, c.fullscreen);
        EXPECT_EQ(line.options.width, c.width);
        EXPECT_EQ(line.options.height, c.height);
        EXPECT_EQ(line.options.scaled, c.scaled);
        EXPECT_EQ(line.options.native, c.native);
    }
}

// The drawing scale follows the machine unless a fixed one is asked for.
TEST(ShowOptions, TheScaleIsAutomaticUnlessFixed)
{
    // fixed is compared only when automatic is false; the zeros are fillers. In the last row
    // --scale comes before --native and is still accepted, so whether it is allowed can only be
    // decided once all the arguments are read. Its second value, 2, replaces 3.
    struct Case {
        std::vector<std::string> arguments;
        bool automatic;
        double fixed;
    } cases[] = {
        {{}, true, 0},
        {{"--native"}, true, 0},
        {{"--native", "--scale", "auto"}, true, 0},
        {{"--size", "1920x1080", "--scale", "1.5"}, false, 1.5},
        {{"--scale=3", "--native", "--scale", "2"}, false, 2.0},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        ASSERT_EQ(line.outcome, CommandLine::Outcome::run) << line.text;
        // The lines below dereference the scale, so an empty one must stop the test. It is set
        // even when no --scale is given.
        ASSERT_TRUE(line.options.scale);
        EXPECT_EQ(line.options.scale->automatic, c.automatic);
        if (!c.automatic) {
            EXPECT_EQ(line.options.scale->fixed, c.fixed);
        }
    }
}

TEST(ShowOptions, HelpTellsAUserWithALargeScreenHowToWatchSharp)
{
    const CommandLine help = parse({"--help"});
    for (const char* text : {"--native", "--size WxH", "1080p or 4K screen, trox --native", "64 to 8192"})
        EXPECT_NE(help.text.find(text), std::string::npos) << text;
    // The brackets and the bar tell the reader that both are optional and exclude each other.
    EXPECT_NE(showUsage().find("[--native | --size WxH]"), std::string::npos) << showUsage();
}

TEST(ShowOptions, LoopAndDisplay)
{
    struct Case {
        std::vector<std::string> arguments;
        bool loop;
        // No value leaves the choice of display to the backend, which is not the same as asking
        // for display 0.
        std::optional<uint32_t> display;
    } cases[] = {
        {{}, false, std::nullopt},
        {{"--loop"}, true, std::nullopt},
        {{"--display", "0"}, false, 0u},
        {{"--display=2", "--loop", "--window"}, true, 2u},
        {{"--display", "1", "--display", "3"}, false, 3u},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        ASSERT_EQ(line.outcome, CommandLine::Outcome::run) << line.text;
        EXPECT_EQ(line.options.loop, c.loop);
        EXPECT_EQ(line.options.display, c.display);
    }
}

TEST(ShowOptions, HelpNamesTheDisplaysTheKeysAndEndsWithTheFlashWarning)
{
    const CommandLine help = parse({"--help"});
    // The parser only flags that help was asked for; the text that lists the displays comes from
    // showHelp, which is handed their sizes.
    EXPECT_TRUE(help.help);
    const std::string text = showHelp({{1920, 1080}, {1280, 1024}});
    EXPECT_EQ(text.rfind(showUsage(), 0), 0u);
    for (const char* expected : {"--loop", "--display N", "Displays here: 0 (1920x1080), 1 (1280x1024).", "Space or Pause",
                                 ". and , step 1/60 s", "F12", "trox-<show ms>.png"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    const std::string lastLine = "Warning: the show flashes up to six times a second at its strongest beats.\n";
    // The tail is cut to the length of the warning, so anything printed after it fails the check.
    // A text shorter than the warning would make the subtraction wrap and substr throw.
    EXPECT_EQ(text.substr(text.size() - lastLine.size()), lastLine);
    // An empty list is stated in words, not left as a blank after the colon.
    EXPECT_NE(showHelp({}).find("Displays here: none found."), std::string::npos);
}

TEST(ShowOptions, ADisplayThatIsNotThereIsNamedWithTheOnesThatAre)
{
    // With two displays 0 and 1 are valid, so 2 is the first number refused. An empty string means
    // no error. With no display at all even 0 is refused, in a wording that has no list to give.
    const std::vector<DisplaySize> two{{1920, 1080}, {1280, 1024}};
    EXPECT_EQ(missingDisplayError(0, two), "");
    EXPECT_EQ(missingDisplayError(1, two), "");
    EXPECT_EQ(missingDisplayError(2, two), "trox: there is no display 2; the displays here are 0 (1920x1080), 1 (1280x1024)");
    EXPECT_EQ(missingDisplayError(0, {}), "trox: there is no display 0: no display could be found");
}

} // namespace
