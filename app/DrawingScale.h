// The frame loop's drawing scale: the k' the next frame is drawn at and the steps taken
// so far, fixed by the user or chosen from the frame times.
#pragma once

#include "app/ScaleController.h"

#include <optional>
#include <vector>

class DrawingScale {
public:
    // Nothing asked: the scene draws at its own scale (k, or 1 for the show's layout).
    DrawingScale() = default;
    // k' fixed at request.fixed, or following the frame times from a guess by the
    // renderer: software GL starts at 1, anything else at k.
    DrawingScale(const ScaleRequest& request, const char* renderer, double refreshHz);

    // The output's k, each frame: a new output gets a new ladder, from the rung nearest
    // below the scale drawn until then.
    void follow(double k);
    // The scale for the next frame; unset when nothing was asked.
    std::optional<double> current() const;
    // Whether frame times are wanted: adapting, with more than one rung to choose from.
    bool adapting() const { return controller && controller->rungs() > 1; }
    // One frame's drawing time (ms), when adapting.
    void frameDone(double frameMs);
    // Every change of k' so far, on a clock of the frames' own times (ms).
    const std::vector<ScaleStep>& steps() const { return taken; }

private:
    std::optional<ScaleRequest> request;
    bool startLow = false;
    double refreshHz = 0;
    double outputK = 0;
    std::optional<ScaleController> controller;
    std::vector<ScaleStep> taken;
    double clockMs = 0;
};
