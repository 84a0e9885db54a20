// The player's arithmetic, its calls into the sound library and its reports.
#include "audio/MusicPlayer.h"
#include "platform/scripted/ScriptedDesktop.h"
#include "tests/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <unistd.h>

namespace {

// Installs the scripted desktop before each test body. The tests install sound libraries that are
// locals of their bodies, so TearDown clears both global pointers before another test can use
// them.
struct PlayerTest : ::testing::Test {
    ScriptedDesktop screen;
    TempDir dir{"trox-audio"};
    void SetUp() override { setDesktop(&screen); }
    void TearDown() override
    {
        setSoundLibrary(nullptr);
        setDesktop(nullptr);
    }
    // Checks the title and icon of every box on the way, so callers compare only the texts. The
    // checks are non-fatal, and the full list is still returned.
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : screen.boxes) {
            EXPECT_EQ(box.title, "Error");
            EXPECT_EQ(box.icon, BoxIcon::error);
            texts.push_back(box.text);
        }
        return texts;
    }
};

// The expected values follow ms * 1764 / 10 in 32 bits, which is 176400 bytes a second of 16-bit
// stereo at 44.1 kHz. Division truncates toward zero, so 3 ms gives 5292 / 10 = 529 and -3 ms
// gives -529.
TEST(MusicBytePosition, MillisecondsBecomeBytesIn32BitArithmetic)
{
    struct Case {
        int32_t ms, bytes;
    } cases[] = {
        {5, 882},           {3, 529},         {-3, -529},         {5333, 940741}, {0, 0},
        {1, 176},           {-1, -176},       {202000, 35632800},
        {1217394, 214748301},   // the last product below 2^31
        {1217460, -214736785},  // the product wraps to -2147367856 first
    };
    for (const Case& c : cases)
        EXPECT_EQ(musicBytePosition(c.ms), c.bytes) << c.ms << " ms";
}

TEST_F(PlayerTest, CallsTheLibraryInTheShowsOrder)
{
    AudioDriver driver = AudioDriver::named("dummy");
    std::filesystem::create_directory(dir.file("Data"));
    writeSweepMp3(dir.file("Data/5.MP3"), 1.0);
    auto previous = std::filesystem::current_path();
    // The player is given a relative name, so the working directory must be the one that holds
    // Data. It is put back once the player is gone.
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    SdlSoundLibrary real;
    RecordingSound library(real);
    setSoundLibrary(&library);
    {
        // The inner scope ends the player before the log is compared, so calls made by its
        // destructor are included.
        MusicPlayer player;
        player.load("data\\5.mp3"); // the show's name, matched without regard to case
        EXPECT_NE(player.stream, 0u);
        player.play();
        player.seek(5333);
        player.seek(-3);
        player.fadeOut();
    }
    std::filesystem::current_path(previous);
    // The first two calls come from the constructor. Positions are logged as the player computed
    // them: 940741 is not a multiple of 4, as rounding to a frame is left to the library.
    std::vector<std::string> expected{"version", "init -1 44100 0", "stream 0 0 0 0x20000 data\\5.mp3", "start", "play 0 0",
                                      "position 940741", "position -529"};
    // From 100 down to 0 in fives makes 21 volume calls, which is where the lower bound on the
    // clock below comes from.
    for (int v = 100; v >= 0; v -= 5)
        expected.push_back("volume " + std::to_string(v));
    expected.push_back("stop");
    expected.push_back("free");
    EXPECT_EQ(library.calls, expected);
    EXPECT_TRUE(screen.boxes.empty());
    EXPECT_TRUE(screen.quitPosts.empty());
    EXPECT_GE(screen.now, 21u) << "each fade step sleeps 1 ms";
}

// A frame is 4 bytes, so 529 becomes 132 * 4 = 528. The end itself, 176400, is accepted, but one
// frame beyond it is refused.
TEST_F(PlayerTest, StreamPositionsRoundDownToAFrameAndStayWithinTheMusic)
{
    AudioDriver driver = AudioDriver::named("dummy");
    std::string mp3 = writeSweepMp3(dir.file("second.mp3"), 1.0); // 44100 frames, 176400 bytes
    SdlSoundLibrary library;
    ASSERT_TRUE(library.init(sound::defaultDevice, 44100, 0));
    StreamHandle stream = library.streamCreateFile(false, mp3.c_str(), 0, 0, sound::exactPositioning);
    ASSERT_NE(stream, 0u);
    struct Case {
        int64_t bytes;
        bool accepted;
        int64_t positionAfter;
    } cases[] = {
        {529, true, 528},       {882, true, 880},       {-529, false, 880},    {176400, true, 176400},
        {176404, false, 176400}, {0, true, 0},           {INT64_MIN, false, 0}, {176399, true, 176396},
        {int64_t(1) << 40, false, 176396},
    };
    // The cases share one stream and depend on their order: a refused position leaves the previous
    // one in force, so -529 still reads 880 from the row before.
    for (const Case& c : cases) {
        EXPECT_EQ(library.channelSetPosition(stream, c.bytes), c.accepted) << c.bytes;
        EXPECT_EQ(library.channelGetPosition(stream), c.positionAfter) << c.bytes;
    }
    // Only one stream was created, so the next handle is unknown. Its position is -1, which cannot
    // be confused with 0, the start of a real stream.
    EXPECT_FALSE(library.channelSetPosition(stream + 1, 0)) << "no such stream";
    EXPECT_EQ(library.channelGetPosition(stream + 1), -1);
}

TEST_F(PlayerTest, AnotherLibraryVersionIsReportedAndTheDeviceStillOpens)
{
    AudioDriver driver = AudioDriver::named("dummy");
    SdlSoundLibrary real;
    RecordingSound library(real);
    library.reportedVersion = 0x50000;
    setSoundLibrary(&library);
    int cursorBefore = screen.cursorCounter;
    {
        MusicPlayer player;
        // Two calls, the version query and then init, show that the constructor carries on after
        // the mismatch.
        ASSERT_EQ(library.calls.size(), 2u);
        EXPECT_EQ(library.calls[1], "init -1 44100 0");
    }
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Bass versin 1.6 was not loaded"});
    EXPECT_EQ(screen.quitPosts, std::vector<int>{0});
    EXPECT_EQ(screen.cursorCounter, cursorBefore + 1);
}

TEST_F(PlayerTest, MusicFailuresAreReportedAndTheShowGoesOnSafely)
{
    // A run of 'x' bytes holds no MP3 frame header, so this file opens but has nothing to decode.
    writeFileBytes(dir.file("text.mp3"), std::vector<uint8_t>(5000, 'x'));
    writeFileBytes(dir.file("empty.mp3"), {});
    writeSweepMp3(dir.file("good.mp3"), 0.5);
    struct Case {
        const char* driver;
        std::string file;
        std::vector<std::string> boxes;
    } cases[] = {
        // One cause, one box: without a device the music is not reported as well.
        {"nosuchdriver", dir.file("good.mp3"), {"Cannot initialize device\n--mute plays the show without sound"}},
        {"dummy", dir.file("missing.mp3"), {"Cannot load the music"}},
        {"dummy", dir.file("text.mp3"), {"Cannot load the music"}},
        {"dummy", dir.file("empty.mp3"), {"Cannot load the music"}},
        {"dummy", dir.path, {"Cannot load the music"}}, // a directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.file);
        // The desktop outlives each case, so earlier reports are cleared to keep the counts per
        // case.
        screen.boxes.clear();
        screen.quitPosts.clear();
        AudioDriver driver = AudioDriver::named(c.driver);
        testing::internal::CaptureStderr();
        {
            MusicPlayer player;
            player.load(c.file.c_str());
            EXPECT_EQ(player.stream, 0u);
            // With stream 0 after the failed load, these calls must neither crash nor add a second
            // report.
            player.play();
            player.seek(5333);
            player.fadeOut();
        }
        // Read after the player's scope closes, so anything its destructor prints is caught too.
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(boxTexts(), c.boxes);
        // The parentheses matter: they build one 0 per box, a single quit with code 0 for each
        // report, whereas braces would list the count itself as an element.
        EXPECT_EQ(screen.quitPosts, std::vector<int>(c.boxes.size(), 0));
        // Only the missing device is also explained on stderr, naming the driver and the option to
        // run without sound. Music failures must print nothing.
        if (c.boxes.front() == MusicPlayer::noDeviceReport) {
            EXPECT_NE(printed.find(c.driver), std::string::npos) << printed;
            EXPECT_NE(printed.find("--mute"), std::string::npos) << printed;
        } else {
            EXPECT_EQ(printed, "");
        }
    }
}

} // namespace
