// The drawing scale the frame loop owns.
#include "app/DrawingScale.h"

#include "assets/FrameGeometry.h"

#include <algorithm>

// Picks the scale for the next frame: unset without a request, the user's fixed value, or the rung
// a controller stands on. In automatic mode follow runs before the drawing, since it builds a
// controller for each new output k, and frameDone afterwards feeds that controller the measured
// time.
DrawingScale::DrawingScale(const ScaleRequest& request, const char* renderer, double refreshHz)
    : request(request), startLow(softwareRenderer(renderer)), refreshHz(refreshHz)
{
}

void DrawingScale::follow(double k)
{
    if (!request || !request->automatic || k == outputK)
        return;
    // A new output starts from the scale drawn until now; the first from the guess.
    const double startAt = controller ? controller->scale() : startLow ? 1.0 : k;
    controller.emplace(scaleLadder(k), startAt, refreshHz);
    outputK = k;
}

std::optional<double> DrawingScale::current() const
{
    if (!request)
        return std::nullopt;
    if (!request->automatic)
        return request->fixed;
    if (!controller)
        return startLow ? 1.0 : maxScale;
    return controller->scale();
}

void DrawingScale::frameDone(double frameMs)
{
    if (!adapting())
        return;
    const double before = controller->scale();
    const double after = controller->frameDone(frameMs);
    // Kept apart from the controller's own clock, so the steps stay on one timeline when follow
    // replaces the controller.
    clockMs += std::max(frameMs, controller->budgetMs());
    if (after != before)
        taken.push_back({clockMs, before, after});
}
