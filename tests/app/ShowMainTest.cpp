// The whole show's start-up and teardown on the scripted window system: the data
// set's check before any window, one report for what is missing, a start-up error
// that ends the show before any frame, and the exit status.
#include "app/DataDirectory.h"
#include "app/DemoApp.h"
#include "assets/DemoScene.h"
#include "platform/scripted/ScriptedDesktop.h"
#include "tests/support/RecordingSound.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Every file the show loads, as the data set holds them (the meshes as plain files).
std::vector<std::string> allShowFiles()
{
    // The soundtrack goes first and the meshes straight after it. WhatTheCheckCountsAsThere relies
    // on this order when it skips four entries to reach the pictures, which holds while there are
    // three meshes.
    std::vector<std::string> files{"data/5.mp3"};
    for (const SceneMeshFile& mesh : sceneMeshFiles)
        files.push_back(mesh.path);
    for (const ScenePictureFile& picture : scenePictureFiles)
        files.push_back(picture.path);
    // The tables may spell paths with backslashes, as the reports do; the files are placed and
    // looked up here with forward slashes, so data\aula2.jpg becomes data/aula2.jpg.
    for (std::string& file : files)
        std::replace(file.begin(), file.end(), '\\', '/');
    return files;
}

// Runs in a scratch working directory, empty unless the test fills it.
class ShowMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDesktop(&d);
        setSoundLibrary(&sound);
        // The scripted clock moves on 1 ms per reading, so show time passes without real waiting.
        d.tickStep = 1;
    }
    void TearDown() override
    {
        // The recording library is a member of the fixture, so it must be deselected before it is
        // destroyed.
        setSoundLibrary(nullptr);
    }

    // Placeholders: the check looks for files, it does not read them.
    void place(const std::vector<std::string>& files)
    {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        for (const std::string& file : files)
            ASSERT_TRUE(writeFileBytes(dir.path / file, {'x'}));
    }

    // The scripted desktop logs the registration of the window class under this name, which comes
    // before the window itself, so no such entry means start-up stopped earlier.
    bool windowMade() const { return std::find(d.log.begin(), d.log.end(), "class T.R.O.X") != d.log.end(); }

    WorkingDir dir{"trox-showmain"};
    ScriptedDesktop d;
    RecordingSound sound;
};

TEST_F(ShowMainTest, AnEmptyDirectoryIsOneReportBeforeAnyWindow)
{
    EXPECT_EQ(playShow(nullptr, ShowOptions{}), 1);
    ASSERT_EQ(d.boxes.size(), 1u);
    const std::string& text = d.boxes[0].text;
    EXPECT_EQ(d.boxes[0].title, "Error");
    // The report gives the resolved path, so the expected one goes through canonical too, in case
    // the temporary directory is reached through a symbolic link.
    EXPECT_NE(text.find("Looked in: " + std::filesystem::canonical(dir.path).string() + "\n"), std::string::npos)
        << text;
    // A sample of each kind: the soundtrack, a mesh, the archive, two pictures, and the command
    // that the report suggests.
    for (const char* file : {"data\\5.mp3", "data\\nokat.ob3", "blow.job", "data\\atoltest.jpg",
                                    "data\\riptring2.jpg", "trox-tool assets DIR"})
        EXPECT_NE(text.find(file), std::string::npos) << file << " in " << text;
    EXPECT_FALSE(windowMade());
    EXPECT_TRUE(std::none_of(sound.calls.begin(), sound.calls.end(),
                             [](const std::string& call) { return call.rfind("init", 0) == 0; }))
        << "no sound device is opened for a show that cannot play";
}

TEST_F(ShowMainTest, OneMissingPictureIsNamedAlone)
{
    std::vector<std::string> files = allShowFiles();
    files.erase(std::find(files.begin(), files.end(), "data/aula2.jpg"));
    place(files);
    EXPECT_EQ(playShow(nullptr, ShowOptions{}), 1);
    ASSERT_EQ(d.boxes.size(), 1u);
    // Matched from the heading through the name to the start of the next line, so a second missing
    // file listed on either side would break the match.
    EXPECT_NE(d.boxes[0].text.find("Not found:\n  data\\aula2.jpg\nMake"), std::string::npos) << d.boxes[0].text;
    EXPECT_FALSE(windowMade());
}

TEST_F(ShowMainTest, ADataDirectoryThatCannotBeEnteredIsReported)
{
    ShowOptions options;
    // Never created, so entering it fails even though its parent exists.
    options.dataDir = (dir.path / "nowhere").string();
    EXPECT_EQ(playShow(nullptr, options), 1);
    ASSERT_EQ(d.boxes.size(), 1u);
    EXPECT_NE(d.boxes[0].text.find("nowhere"), std::string::npos) << d.boxes[0].text;
    EXPECT_FALSE(windowMade());
}

TEST_F(ShowMainTest, WhatTheCheckCountsAsThere)
{
    const std::vector<std::string> all = allShowFiles();
    // Skips the soundtrack and the meshes that allShowFiles puts first.
    const std::vector<std::string> pictures(all.begin() + 4, all.end());
    auto without = [](std::vector<std::string> files, const std::string& gone) {
        // The name must be in the list, since erasing the end iterator is undefined.
        files.erase(std::find(files.begin(), files.end(), gone));
        return files;
    };
    // Holds no plain mesh at all: the one archive has to make up for every one of them.
    std::vector<std::string> archived = pictures;
    archived.insert(archived.end(), {"data/5.mp3", "blow.job"});
    struct Case {
        const char* what;
        std::vector<std::string> files;
        bool withMusic;
        // Compared as a whole, so order and backslashes count. A missing mesh also brings the
        // archive's entry, because either file would supply it.
        std::vector<std::string> missing;
    } cases[] = {
        {"every file", all, true, {}},
        {"meshes in the archive", archived, true, {}},
        {"a mesh neither plain nor archived", without(all, "data/peto.ob3"), true,
         {"data\\peto.ob3", "blow.job (the archive that holds the meshes)"}},
        {"no soundtrack, muted", without(all, "data/5.mp3"), false, {}},
        {"no soundtrack", without(all, "data/5.mp3"), true, {"data\\5.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one working directory, so what the previous one placed has to go first,
        // or its files would hide what this one lacks.
        std::filesystem::remove_all("data");
        std::filesystem::remove("blow.job");
        place(c.files);
        EXPECT_EQ(missingShowFiles(c.withMusic), c.missing);
    }

    // Names are matched as the show opens them: a data set copied with other case plays.
    std::filesystem::remove_all("data");
    // Folder names change as well: data/5.mp3 is placed as DATA/5.MP3 and must still be found on a
    // file system that tells case apart.
    std::vector<std::string> upper = all;
    for (std::string& file : upper)
        std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::toupper(c); });
    place(upper);
    EXPECT_EQ(missingShowFiles(true), std::vector<std::string>{});
}

TEST_F(ShowMainTest, LoadFailuresAreReportedAndNoFrameIsDrawn)
{
    // runShow is called directly, without the data check that playShow makes first, so the empty
    // directory is only noticed when loading fails.
    EXPECT_EQ(runShow(nullptr), 1);
    ASSERT_FALSE(d.boxes.empty());
    for (const ScriptedDesktop::Box& box : d.boxes)
        EXPECT_EQ(box.title, "Error") << box.text;
    EXPECT_EQ(d.presents, 0);
    // What start-up took is given back: the sound library is freed as its last call, the window
    // pointer is cleared and no context stays current. The logged "quit 0" is separate from the
    // status 1 that runShow returns.
    EXPECT_EQ(sound.calls.back(), "free");
    EXPECT_EQ(theWindow, nullptr);
    EXPECT_FALSE(d.modeChanges.back().has_value()) << "the desktop mode is back";
    EXPECT_EQ(d.log.back(), "quit 0");
    EXPECT_FALSE(d.contextCurrent);
}

// With no current GL context there is nothing to load into: the step's report is
// the first, nothing is loaded (an empty directory would add a report per file) and
// no music device is opened.
TEST(ShowStartUp, AWindowOrContextThatCannotBeMadeIsReportedAndNothingIsLoaded)
{
    using Failures = ScriptedDesktop::Failures;
    // A pointer to the member that makes one step fail, so a single loop can go through all the
    // steps.
    struct Case {
        bool Failures::*step;
        const char* report;
    } cases[] = {
        {&Failures::createWindow, "cannot create window"},
        {&Failures::deviceContext, "cannot create devicecontext"},
        {&Failures::choosePixelFormat, "no suitable pixelformat"},
        {&Failures::setPixelFormat, "cannot set pixelformat"},
        {&Failures::createRenderContext, "no rendering context"},
        {&Failures::makeCurrent, "cannot activate glrc"},
    };
    WorkingDir dir{"trox-showmain"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        ScriptedDesktop d;
        RecordingSound sound;
        setDesktop(&d);
        setSoundLibrary(&sound);
        d.tickStep = 1;
        // Sets the chosen switch on this pass's own desktop; a new desktop per case keeps the
        // other steps working.
        d.fail.*c.step = true;
        EXPECT_EQ(runShow(nullptr), 1);
        ASSERT_FALSE(d.boxes.empty());
        EXPECT_EQ(d.boxes.front().text, c.report);
        for (const ScriptedDesktop::Box& box : d.boxes)
            EXPECT_EQ(box.text.find("data\\"), std::string::npos) << "loaded without a context: " << box.text;
        EXPECT_EQ(d.presents, 0);
        // The message is evaluated only when the check fails, so front() is not reached on an
        // empty list.
        EXPECT_TRUE(sound.calls.empty()) << sound.calls.front();
        EXPECT_FALSE(d.contextCurrent);
        // Both objects end with this pass, so they are deselected before they go out of scope.
        setSoundLibrary(nullptr);
        setDesktop(nullptr);
    }
}

TEST_F(ShowMainTest, TheWindowStartsAsAsked)
{
    ShowOptions options;
    options.fullscreen = false;
    d.postAt(1100, msg::close);
    EXPECT_EQ(runShow(nullptr, options), 1) << "the assets are missing";
    // An entry without a value puts the desktop mode back and is allowed here; only one with a
    // value would set a mode.
    EXPECT_TRUE(std::none_of(d.modeChanges.begin(), d.modeChanges.end(),
                             [](const auto& mode) { return mode.has_value(); }))
        << "a window never changes the display mode";
}

TEST_F(ShowMainTest, TheDisplayAskedForIsChosenBeforeTheWindowIsMade)
{
    // Display numbers start at 0, so 1 asks for the 1280x1024 one.
    d.displays = {{1920, 1080, 32, 60}, {1280, 1024, 32, 60}};
    ShowOptions options;
    options.display = 1;
    d.postAt(1100, msg::close);
    runShow(nullptr, options);
    const auto chosen = std::find(d.log.begin(), d.log.end(), "display 1");
    ASSERT_NE(chosen, d.log.end());
    // Both iterators point into the same log, so the smaller one is the earlier event.
    EXPECT_LT(chosen, std::find(d.log.begin(), d.log.end(), "class T.R.O.X"));

    // A desktop of its own gives this run a fresh log, so the "display 1" entry from the run above
    // is not counted.
    ScriptedDesktop unasked;
    unasked.tickStep = 1;
    setDesktop(&unasked);
    unasked.postAt(1100, msg::close);
    runShow(nullptr, ShowOptions{});
    EXPECT_EQ(std::count_if(unasked.log.begin(), unasked.log.end(),
                            [](const std::string& line) { return line.rfind("display", 0) == 0; }),
              0)
        << "without --display the backend's own choice stands";
    // The second desktop is destroyed when this test returns, so the fixture's is selected again
    // first.
    setDesktop(&d);
}

} // namespace
