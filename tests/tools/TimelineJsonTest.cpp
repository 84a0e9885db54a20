// The timeline dump's JSON: key order, call shapes and floats that read back exactly.
#include "tools/timeline/TimelineJson.h"

#include "timeline/Schedule.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <gtest/gtest.h>
#include <string>

// Checks the JSON text of whole plans and of single floats. Two tests plan a real frame and search
// its line, so they depend on the schedule's numbers as well as on the formatting. The last one
// feeds appendFloat directly and parses the text back.
TEST(TimelineJson, KeysInOrderAndCallShapes)
{
    std::string line;
    appendPlanJson(planFrame(7000), "swing", line); // beat 20
    // The text stops before the first overlay's alpha, the red image's, which carries a sine
    // factor; the glow alphas checked below are exact.
    const std::string head = "{\"ms\":7000,\"beat\":20,\"scene_time\":7000,\"e\":1,\"f\":1,\"n\":20,\"odd\":false,"
                             "\"camera\":\"swing\",\"calls\":[[\"renderFogTunnel\",7000],[\"renderRingTunnel\",7000],"
                             "[\"renderPulseRings\",7000,1],[\"renderTileRings\",20,1],[\"overlayAdditive\",";
    EXPECT_EQ(line.substr(0, head.size()), head);
    EXPECT_NE(line.find("[\"overlayAdditive\",0.625,9],[\"overlayAdditive\",0.390625,8]"), std::string::npos);
    EXPECT_NE(line.find("[\"overlayAdditiveFrame\",0,23]],\"freeze\":false,\"quit\":false}"), std::string::npos)
        << line;
}

TEST(TimelineJson, WaveMirrorAndZoomArguments)
{
    std::string line;
    const FramePlan plan = planFrame(112700); // beat 337.1: odd, waves, mirror tiles
    appendPlanJson(plan, "fixed", line);
    EXPECT_NE(line.find("[\"renderZoomSwarm\",112700,337.1"), std::string::npos) << line;
    EXPECT_NE(line.find("[\"renderSpinningMesh\",117700]"), std::string::npos) << line;
    EXPECT_NE(line.find("[\"drawMirrorTiles\",23]]"), std::string::npos) << line;
    const size_t wave = line.find("[\"overlayWave\",");
    ASSERT_NE(wave, std::string::npos);
    const std::string call = line.substr(wave, line.find(']', wave) - wave);
    EXPECT_EQ(std::count(call.begin(), call.end(), ','), 5) << call; // alpha, waveT, waveS, phase, slot
    // At beat 337.1 the glow stack's waves, drawn from 336 to 337, are over, so the first wave
    // found is the flicker's.
    EXPECT_NE(call.find(",0.02,80,"), std::string::npos) << call; // the flicker comes first here
    EXPECT_NE(line.find("\"quit\":false}"), std::string::npos);
}

TEST(TimelineJson, FloatsReadBackToTheSameValue)
{
    // 16777217 has no float of its own and is already 16777216 here.
    const float values[] = {0.1f, 1.0f / 3.0f, -0.3125f, 1e-7f, 3.4e38f, 337.1f, 1.05f, -0.0f, 16777217.0f};
    for (float v : values) {
        std::string text;
        appendFloat(v, text);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
        // The allowed characters also rule out inf, nan and a decimal comma.
        EXPECT_EQ(text.find_first_not_of("-+.e0123456789"), std::string::npos) << text;
    }
    std::string bad;
    appendFloat(std::numeric_limits<float>::infinity(), bad);
    EXPECT_EQ(bad, "null");
}
