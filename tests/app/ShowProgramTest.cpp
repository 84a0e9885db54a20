// The real show program without a display: its options and exit status, a data set
// in another directory, and what reaches standard error when no box can be shown.
#include "app/ShowOptions.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the built show as a child process and checks its exit code and both output streams. runTrox
// does each run: it forks, prepares the child's directory and environment, waits, and returns a
// Result. The ShowProgram tests need a data set and are skipped without one. The ShowProgramBox
// tests start in an empty directory on purpose, so that the missing data set gives the program an
// error to report. For them StandInZenity and StandInCompositor play the dialog program and the
// display, and a file written by the script tells whether it was run.
struct Result {
    int status = -1; // exit code; -1 when it had to be killed
    std::string out, err;
};

// A file that is not there reads as an empty string, so a zenity that was never run shows up as a
// failed search for its arguments.
std::string readText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs trox in dir with no display (SDL's offscreen driver), dummy sound unless the
// test names another driver, and waits up to two minutes. The environment given is
// set last.
Result runTrox(const std::vector<std::string>& arguments, const fs::path& dir, const char* audioDriver = "dummy",
               const Environment& environment = {})
{
    // The captured output has a directory of its own, so the program's working directory holds
    // just what the test put there.
    TempDir output("trox-program");
    const std::string outPath = output.file("out"), errPath = output.file("err");
    // Taken before the fork, because the child needs it to notice that its parent is already gone.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Kills the program if the test process dies first; the setting survives execv. A parent
        // that died before this call would send no signal, so the next line compares the parent's
        // pid and gives up when it has changed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent || chdir(dir.c_str()) != 0)
            _exit(126);
        // Whatever desktop the tests run on must not leak in. The loop below can set both names
        // again, as the box tests do.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", audioDriver, 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1); // SDL's driver unloading, as in e2e
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        // Files, not pipes: the parent reads nothing until the child has ended, and a full pipe
        // would block the child until the deadline.
        dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        std::vector<char*> argv{const_cast<char*>(TROX_EXE)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // execv does not search PATH, so the program starts even when a test has replaced PATH
        // with an empty directory.
        execv(TROX_EXE, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, and 127 is none of the codes the tests expect.
        _exit(127);
    }
    Result result;
    const auto end = std::chrono::steady_clock::now() + 120s;
    int raw = 0;
    // With WNOHANG waitpid returns 0 while the child runs and its pid once it has ended, which
    // also reaps it.
    while (waitpid(pid, &raw, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            // The killed child still has to be reaped; -1 then marks the timeout for the check
            // after the loop.
            waitpid(pid, &raw, 0);
            raw = -1;
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    // A program ended by a signal of its own, such as a crash, is not WIFEXITED either and keeps
    // status -1.
    if (raw != -1 && WIFEXITED(raw))
        result.status = WEXITSTATUS(raw);
    result.out = readText(outPath);
    result.err = readText(errPath);
    return result;
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class ShowProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* set = std::getenv("TROX_DATASET_DIR");
        dataSet = set ? set : "";
        // An empty path has to be ruled out by itself: joined with the rest it would become
        // data/5.mp3 in the current directory. A skip in SetUp keeps the test body from running.
        if (dataSet.empty() || !fs::exists(dataSet / "data" / "5.mp3"))
            GTEST_SKIP() << "no default data set (TROX_DATASET_DIR, made by trox-tool assets)";
    }

    // The data set in dir, every file linked but those the test writes itself.
    void linkDataSet(const fs::path& dir)
    {
        // The iterator gives a directory before its contents, so the target directory exists by
        // the time a link is made in it.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dataSet)) {
            const fs::path to = dir / fs::relative(entry.path(), dataSet);
            if (entry.is_directory())
                fs::create_directories(to);
            else
                fs::create_symlink(entry.path(), to);
        }
    }

    fs::path dataSet;
    TempDir dir{"trox-program"};
};

TEST_F(ShowProgram, OptionsAndTheirExitStatus)
{
    // Both streams are compared whole, so a stray extra line fails the case too.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out, err;
    } cases[] = {
        {{"--version"}, 0, "trox " TROX_VERSION "\n", ""},
        {{"--bogus"}, 2, "", "trox: unknown option '--bogus'\n" + showUsage()},
        {{"--window", "--fullscreen"}, 2, "", "trox: --window and --fullscreen cannot be used together\n" + showUsage()},
        {{"--start"}, 2, "", "trox: option '--start' needs a value\n" + showUsage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const Result result = runTrox(c.arguments, dir.path);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    const Result help = runTrox({"--help"}, dir.path);
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the very start, so this means "begins with" and lets
    // more text follow the usage. The tests below use the same form.
    EXPECT_EQ(help.out.rfind(showUsage(), 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
}

TEST_F(ShowProgram, PlaysADataSetInAnotherDirectoryToItsEnd)
{
    // Started this close to the end, the show ends by itself a moment after the intro.
    const Result result = runTrox({"--data", dataSet.string(), "--mute", "--start", "202200"}, dir.path);
    // Status 0 also proves that the show ended by itself, since a run cut off at the deadline
    // gives -1.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
}

// --verbose names the driver and says how each layer is drawn there, and why a sum
// was turned down: the probe before the first frame decides per driver.
TEST_F(ShowProgram, VerboseSaysWhichDriverDrawsAndHowEachLayerGoes)
{
    // The expected texts are fragments, because versions and measured differences vary between
    // machines. A leading newline ties a fragment to the start of a line.
    struct Case {
        const char* name;
        Environment environment;
        std::vector<std::string> said; // each somewhere in standard error
    } cases[] = {
        {"llvmpipe", {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"GALLIUM_DRIVER", "llvmpipe"}},
         {"trox: drawn by llvmpipe", "\ntrox: overlay stack summed by shader; beat flashes summed by shader; probed in ",
          "\ntrox: scene layers and the other overlays call by call, with the exact shortcuts\n"}},
        {"softpipe", {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"GALLIUM_DRIVER", "softpipe"}},
         {"trox: drawn by softpipe, OpenGL ", "\ntrox: overlay stack call by call (probe: stack off by ",
          "; beat flashes call by call (probe: flashes off by ",
          "; no shortcut that rests on 8-bit passes (probe: blended passes off by "}},
        {"no shaders",
         {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"GALLIUM_DRIVER", "llvmpipe"}, {"MESA_GL_VERSION_OVERRIDE", "1.5"}},
         {"trox: drawn by llvmpipe", "\ntrox: overlay stack call by call (no shaders); beat flashes call by call (no shader); "}},
        {"literal", {{"TROX_RENDER", "literal"}}, {"trox: drawn by ", "\ntrox: every layer call by call (TROX_RENDER=literal)\n"}},
    };
    for (const Case& c : cases) {
        const Result r = runTrox({"--data", dataSet.string(), "--mute", "--verbose", "--start", "202200"}, dir.path,
                                 "dummy", c.environment);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.rfind("trox: drawn by ", 0), 0u) << c.name << ": " << r.err;
        for (const std::string& text : c.said)
            EXPECT_NE(r.err.find(text), std::string::npos) << c.name << ": no " << text << " in\n" << r.err;
    }
}

TEST_F(ShowProgram, WithoutADisplayTheReportGoesToStandardError)
{
    const Result empty = runTrox({"--mute"}, dir.path);
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err.rfind("Error: The show's data set is missing or incomplete.\n", 0), 0u) << empty.err;
    // One report, not the same error told twice.
    EXPECT_EQ(count(empty.err, "Error:"), 1u) << empty.err;

    linkDataSet(dir.path);
    // The link has to go before the write: writing through it would overwrite the picture in the
    // real data set.
    fs::remove(dir.path / "data" / "aula2.jpg");
    // The file exists but starts with FF FF where a JPEG starts with FF D8, so decoding fails
    // rather than opening.
    ASSERT_TRUE(writeFileBytes(dir.path / "data" / "aula2.jpg", std::vector<uint8_t>(300, 0xFF)));
    const Result broken = runTrox({"--mute"}, dir.path);
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, "Error: data\\aula2.jpg error loading jpeg.\n");
}

TEST_F(ShowProgram, ANoSoundDeviceSaysWhatWasTriedAndHowToPlayWithout)
{
    // Run without --mute, so the program has to open a sound device, and SDL knows no driver of
    // this name.
    const Result result = runTrox({"--data", dataSet.string()}, dir.path, "nosuchdriver");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(count(result.err, "Error: "), 1u) << result.err;
    EXPECT_NE(result.err.find("Error: Cannot initialize device\n--mute plays the show without sound\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("nosuchdriver"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("--mute plays the show without sound"), std::string::npos) << result.err;
}

// A zenity on PATH that leaves its arguments in a file and ends as told: as the real
// one does when it cannot open a display, or as after its button.
struct StandInZenity {
    enum Ending { noDisplay, button };

    StandInZenity(Ending ending)
    {
        // The script writes one argument per line, which lets a test search for "--error\n" as a
        // whole argument. Its redirection creates the file, so the file's existence means it was
        // run. It needs only the shell's own printf and echo, as PATH may hold nothing but this
        // folder.
        const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + called() + "'\n" +
                                   (ending == noDisplay ? "echo '(zenity:1): Gtk-WARNING **: cannot open display: ' >&2\n"
                                                          "exit 1\n"
                                                        : "exit 0\n");
        const fs::path program = folder.path / "zenity";
        // The temporary stream closes at the end of the statement; Linux refuses to execute a file
        // that is still open for writing.
        std::ofstream(program) << script;
        fs::permissions(program, fs::perms::owner_all);
    }

    std::string called() const { return folder.file("arguments"); }
    std::string path() const { return folder.path.string(); }

    TempDir folder{"trox-zenity"};
};

// A Wayland display as a client finds it: a socket that takes connections.
struct StandInCompositor {
    StandInCompositor()
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = runtime.file("wayland-7");
        // Cuts a path too long for sun_path instead of writing past it.
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // Listening is enough for a client to connect: the kernel queues the connection, and
        // nobody here accepts it. The failure macro is one that does not return, which a
        // constructor requires.
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0)
            ADD_FAILURE() << "no stand-in compositor socket";
    }
    ~StandInCompositor() { close(fd); }

    // A client joins the two values into the path of the socket bound above.
    Environment environment() const { return {{"XDG_RUNTIME_DIR", runtime.path.string()}, {"WAYLAND_DISPLAY", "wayland-7"}}; }

    TempDir runtime{"trox-runtime"};
    int fd = -1;
};

const std::string missingDataSet = "Error: The show's data set is missing or incomplete.\n";

TEST(ShowProgramBox, WithoutADisplayZenityIsNotAskedAndTheTextGoesToStandardError)
{
    // runTrox has removed both display variables, so an empty display list means none at all. The
    // last two cases name a display that nothing serves.
    struct Case {
        const char* name;
        bool zenity;
        Environment display;
    } cases[] = {
        {"no display, zenity there", true, {}},
        {"no display, no zenity", false, {}},
        {"a display that cannot be opened, zenity there", true, {{"DISPLAY", ":97"}}},
        {"a Wayland name with no compositor, zenity there", true, {{"WAYLAND_DISPLAY", "wayland-97"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInZenity zenity(StandInZenity::noDisplay);
        TempDir empty("trox-nothing"), dir("trox-program");
        Environment environment = c.display;
        // PATH is replaced, not extended, so a zenity installed on the machine cannot be found.
        environment.push_back({"PATH", c.zenity ? zenity.path() : empty.path.string()});
        const Result result = runTrox({"--mute"}, dir.path, "dummy", environment);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind(missingDataSet, 0), 0u) << result.err;
        EXPECT_EQ(count(result.err, "Error:"), 1u) << result.err;
        EXPECT_FALSE(fs::exists(zenity.called())) << "zenity was run with no display to show on";
    }
}

TEST(ShowProgramBox, OnWaylandZenityShowsTheBoxAndAFailedOneLeavesTheTextOnStandardError)
{
    StandInCompositor compositor;
    for (StandInZenity::Ending ending : {StandInZenity::noDisplay, StandInZenity::button}) {
        SCOPED_TRACE(ending == StandInZenity::button ? "box shown" : "zenity cannot open its display");
        StandInZenity zenity(ending);
        TempDir dir("trox-program");
        Environment environment = compositor.environment();
        environment.push_back({"PATH", zenity.path()});
        const Result result = runTrox({"--mute"}, dir.path, "dummy", environment);
        EXPECT_EQ(result.status, 1);
        const std::string arguments = readText(zenity.called());
        EXPECT_NE(arguments.find("--error\n"), std::string::npos) << arguments;
        EXPECT_NE(arguments.find("--title=Error\n"), std::string::npos) << arguments;
        EXPECT_NE(arguments.find("--text=The show's data set is missing or incomplete."), std::string::npos)
            << arguments;
        // After its button the user has read the box, so the text must not come again. After a
        // failure it must come first on standard error, ahead of anything zenity printed there.
        if (ending == StandInZenity::button)
            EXPECT_EQ(count(result.err, "Error:"), 0u) << result.err;
        else
            EXPECT_EQ(result.err.rfind(missingDataSet, 0), 0u) << result.err;
    }
}

} // namespace
