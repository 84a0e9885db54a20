// What the player actually sends to the output device, captured by SDL's disk driver.
#include "audio/MusicPlayer.h"
#include "platform/scripted/ScriptedDesktop.h"
#include "tests/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Runs the real player against SDL's disk driver and compares the PCM that reaches the capture
// file with a separate decode of the same generated sweep. The tests hand capturePlayback a lambda
// that plays, seeks or fades while real time passes. Once the device has closed, the capture is
// lined up with the reference by first loud frame, and runs of equal frames are counted. Samples
// are interleaved stereo, so a frame index is doubled to index a Pcm.
constexpr long framesPerSecond = 44100;

void wait(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

struct PlaybackTest : ::testing::Test {
    ScriptedDesktop screen;
    TempDir dir{"trox-audio"};
    // Declared after dir because its initialiser calls dir.file, and members are built in
    // declaration order.
    std::string capture = dir.file("capture.raw");
    void SetUp() override { setDesktop(&screen); }
    void TearDown() override
    {
        // The fade test installs a recorder that lives on its own stack, so the global pointer
        // must not survive that test.
        setSoundLibrary(nullptr);
        setDesktop(nullptr);
    }
    // Plays `mp3` on the disk driver and returns what reached the device: `act` gets
    // the loaded player and starts it; the device closes when it returns.
    Pcm capturePlayback(const std::string& mp3, const std::function<void(MusicPlayer&)>& act)
    {
        {
            // The inner scope sets the order of teardown: the player goes first, then the driver,
            // and only then is the capture read.
            AudioDriver driver = AudioDriver::disk(capture);
            MusicPlayer player;
            player.load(mp3.c_str());
            act(player);
        }
        return readCapture(capture);
    }
    // Where in the capture the music's first frame landed.
    static long musicStart(const Pcm& captured, const Pcm& reference)
    {
        // The sweep itself may open below the loudness threshold, so that lead is subtracted: loud
        // at frame 5000 in the capture and 3 in the reference gives a start of 4997. A silent
        // capture gives -1 and fails the check.
        long inCapture = firstLoudFrame(captured), inReference = firstLoudFrame(reference);
        EXPECT_GE(inCapture, inReference) << "no music in the capture";
        return inCapture - inReference;
    }
};

TEST_F(PlaybackTest, PlaysTheWholeFileFromItsStartSampleForSample)
{
    std::string mp3 = writeSweepMp3(dir.file("sweep.mp3"), 2.0);
    Pcm reference = decodeWhole(mp3);
    // Two seconds of two channels at 44100 Hz are 176400 samples; encoder padding left in the
    // decode would make it longer.
    ASSERT_EQ(reference.size(), size_t(2 * 2 * framesPerSecond)) << "the file decodes gaplessly";
    {
        AudioDriver quiet = AudioDriver::named("dummy");
        MusicPlayer earlier; // its fade must not carry over into the next session
        earlier.fadeOut();
    }
    Pcm captured = capturePlayback(mp3, [](MusicPlayer& player) {
        player.play();
        // Half a second longer than the music, so that the capture holds a silent tail to check.
        wait(2.5);
    });
    long start = musicStart(captured, reference);
    long frames = long(reference.size() / 2);
    EXPECT_EQ(matchingFrames(captured, start, reference, 0), frames);
    // The clamp gives an empty tail instead of an iterator past the end when the capture is too
    // short.
    Pcm after(captured.begin() + std::min(captured.size(), size_t(start + frames) * 2), captured.end());
    EXPECT_EQ(firstLoudFrame(after), -1) << "silence after the end of the music";
    // Counted in samples: 8820 of them are 4410 frames, a tenth of a second.
    EXPECT_GT(after.size(), size_t(framesPerSecond / 5));
}

TEST_F(PlaybackTest, SeeksContinueFromTheFrameOfTheTimeAndRefusedOnesChangeNothing)
{
    std::string mp3 = writeSweepMp3(dir.file("sweep.mp3"), 4.0);
    Pcm reference = decodeWhole(mp3);
    Pcm captured = capturePlayback(mp3, [](MusicPlayer& player) {
        player.play();
        wait(0.5);
        // Each bad position is tried on the library directly, to see the refusal, and then through
        // the player, which must play on undisturbed.
        EXPECT_FALSE(soundLibrary().channelSetPosition(player.stream, musicBytePosition(-3)));
        player.seek(-3);
        EXPECT_FALSE(soundLibrary().channelSetPosition(player.stream, musicBytePosition(5333)));
        player.seek(5333); // past the end of this music
        wait(0.4);
        player.seek(2500);
        // From 2.5 s, 1.5 s of the 4 s remain, so this wait reaches the end.
        wait(1.8);
    });
    long start = musicStart(captured, reference);
    // The run of equal frames breaks where the seek took effect, about 0.9 s in after the waits of
    // 0.5 and 0.4.
    long before = matchingFrames(captured, start, reference, 0);
    EXPECT_GT(before, long(0.8 * framesPerSecond)) << "the refused seeks left playback running";
    EXPECT_LT(before, long(1.5 * framesPerSecond));
    // Multiplied before dividing, so no fraction of a second is lost: 2500 ms is frame 110250.
    long seekFrame = 2500 * framesPerSecond / 1000;
    // After a seek the decoder's synthesis may round a sample the other way than in a
    // decode from the start (on every decoder of libmpg123 but its AVX one); the
    // sweep moves by hundreds a frame, so a seek one frame off still fails at once.
    constexpr int rounding = 1;
    // Checks the tolerance itself: the reference against its own copy one frame later must part
    // within ten frames, or the match below would prove nothing.
    ASSERT_LT(matchingFrames(reference, seekFrame + 1, reference, seekFrame, rounding), 10);
    long after = matchingFrames(captured, start + before, reference, seekFrame, rounding);
    EXPECT_EQ(after, long(reference.size() / 2) - seekFrame) << "continues from frame 2500 x 44.1 to the end";
}

TEST_F(PlaybackTest, FadeOutStepsTheVolumeToZeroThenStopsTheOutput)
{
    std::string mp3 = writeSweepMp3(dir.file("sweep.mp3"), 3.0);
    Pcm reference = decodeWhole(mp3);
    SdlSoundLibrary real;
    // Passes calls on to the real library as it records them, so one run yields both the call list
    // and the sound.
    RecordingSound library(real);
    setSoundLibrary(&library);
    Pcm captured = capturePlayback(mp3, [&library](MusicPlayer& player) {
        player.play();
        wait(1.0);
        // Drops the calls made by loading and playing, leaving the fade's to compare.
        library.calls.clear();
        player.fadeOut();
        wait(0.5);
    });
    // Volumes 100, 95 and so on to 0 make 21 steps. The player is destroyed before the comparison,
    // so recorded calls from its destructor count too.
    std::vector<std::string> expected;
    for (int v = 100; v >= 0; v -= 5)
        expected.push_back("volume " + std::to_string(v));
    expected.push_back("stop");
    expected.push_back("free");
    EXPECT_EQ(library.calls, expected);

    long start = musicStart(captured, reference);
    // The fade begins after about 1 s, so at least 0.9 s must match at full volume; the bounds
    // below leave slack for timing.
    EXPECT_GT(matchingFrames(captured, start, reference, 0), long(0.9 * framesPerSecond));
    long lastLoud = lastLoudFrame(captured);
    EXPECT_LT(lastLoud - start, long(1.2 * framesPerSecond)) << "the music stopped at the fade";
    EXPECT_GT(long(captured.size() / 2) - lastLoud, long(0.3 * framesPerSecond)) << "silence followed";
}

TEST_F(PlaybackTest, TheMasterVolumeScalesWhatIsPlayed)
{
    std::string mp3 = writeSweepMp3(dir.file("sweep.mp3"), 1.0);
    Pcm reference = decodeWhole(mp3);
    Pcm captured = capturePlayback(mp3, [](MusicPlayer& player) {
        soundLibrary().setVolume(40);
        player.play();
        wait(1.4);
    });
    Pcm scaled(reference.size());
    // Integer division truncates towards zero, so -101 becomes -40. The comparison has no
    // tolerance, so the mixer must round the same way.
    for (size_t i = 0; i < reference.size(); ++i)
        scaled[i] = int16_t(reference[i] * 40 / 100);
    long start = musicStart(captured, scaled);
    EXPECT_EQ(matchingFrames(captured, start, scaled, 0), long(scaled.size() / 2));
}

TEST_F(PlaybackTest, AFileAtAnotherRatePlaysAtItsOwnSpeedWithPositionsAt44100)
{
    struct Case {
        int rateHz, channels;
    } cases[] = {{48000, 2}, {22050, 1}, {32000, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rateHz) + " Hz, " + std::to_string(c.channels) + " channels");
        std::string mp3 = writeSweepMp3(dir.file("other.mp3"), 1.0, c.rateHz, c.channels);
        Pcm captured = capturePlayback(mp3, [](MusicPlayer& player) {
            // A failed ASSERT leaves only this lambda; the capture is still read and measured.
            ASSERT_NE(player.stream, 0u);
            // Positions are bytes of 16-bit stereo at 44100 Hz, four to a frame, whatever the
            // file's rate. This is the last frame of the second; the next call asks for 100 frames
            // past its end.
            EXPECT_TRUE(soundLibrary().channelSetPosition(player.stream, 4 * 44100 - 4));
            EXPECT_FALSE(soundLibrary().channelSetPosition(player.stream, 4 * 44100 + 400));
            EXPECT_TRUE(soundLibrary().channelSetPosition(player.stream, 0));
            player.play();
            wait(1.4);
        });
        long first = firstLoudFrame(captured, 200), last = lastLoudFrame(captured, 200);
        // Allows 882 frames either way. A 48000 Hz file played unconverted would last 48000 frames
        // and fail.
        EXPECT_NEAR(last - first, framesPerSecond, framesPerSecond / 50) << "one second of music";
        if (c.channels == 1) {
            for (long f = first; f <= last; ++f)
                ASSERT_EQ(captured[size_t(f) * 2], captured[size_t(f) * 2 + 1]) << "mono on both sides";
        }
    }
}

} // namespace
