// The choice of the drawing scale k' from measured frame times: a step down when frames
// fall behind the display, a step up after lasting headroom, never pumping between two.
#pragma once

#include <string_view>
#include <vector>

// The scale a user asks for: fixed, or following the machine.
struct ScaleRequest {
    bool automatic = true; // k' follows the frame times
    double fixed = 1.0;    // k' when not automatic
};

// "auto", or a number from 1 to maxScale such as 2 or 1.5; false for anything else.
bool parseScaleRequest(std::string_view text, ScaleRequest& request);
constexpr double maxScale = 16.0;

// Software GL (Mesa's llvmpipe, softpipe, lavapipe and its own rasterizer) by its
// renderer string: where the sharp frame is far from real time, so k' starts at 1.
bool softwareRenderer(const char* renderer);

// A change of k': when (ms on the controller's clock) and from which scale to which.
struct ScaleStep {
    double atMs;
    double from, to;
};

class ScaleController {
public:
    // ladder: the scales, rising (scaleLadder); starts on the highest rung not above
    // startAt (the lowest when none is). refreshHz: the display's, 0 when unknown (60).
    ScaleController(std::vector<double> ladder, double startAt, double refreshHz);

    // One frame drawn at scale() took frameMs to draw (its work, not any wait for the
    // display). Returns the scale of the next frame.
    double frameDone(double frameMs);

    double scale() const { return ladder[size_t(rung)]; }
    int rungs() const { return int(ladder.size()); }
    double budgetMs() const { return budget; }
    const std::vector<ScaleStep>& steps() const { return taken; }

    // Frames after a change that are not judged: the new targets are made in them.
    static constexpr int settleFrames = 3;
    // Of the last `lateWindow` judged frames, this many over the budget step down.
    static constexpr int lateWindow = 12, lateFrames = 5;
    // Headroom must last this long (ms) before a step up, doubled for a rung that was
    // left for being too slow, up to the last.
    static constexpr double firstHoldMs = 3000, longestHoldMs = 64000;
    // A step up must leave this share of the budget free, with the frame's cost taken
    // to grow with its pixels.
    static constexpr double headroomShare = 0.8;
    // The headroom is judged over at most this many of the latest frames.
    static constexpr int judgedFrames = 600;

private:
    void change(int to);
    bool fallingBehind() const;
    bool lastingHeadroom() const;

    std::vector<double> ladder;
    int rung = 0;
    double budget;         // ms of one refresh
    double clockMs = 0;    // time shown so far: each frame takes at least one refresh
    double changedAtMs = 0;
    int sinceChange = 0;   // frames since the last change
    std::vector<double> recent; // judged frame times since the last change, ms
    std::vector<double> holdMs; // per rung: the headroom a step up to it needs
    std::vector<ScaleStep> taken;
};
