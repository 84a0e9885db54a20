// The letterboxed overlay layers before the band copy (image, red image, glow stack,
// flicker) summed in multitextured passes where that keeps the literal picture.
#pragma once

#include "assets/FrameGeometry.h"
#include "compose/AdditiveStack.h"
#include "timeline/Schedule.h"

#include <functional>
#include <vector>

class DemoScene;

// Fills `layers` (room for `count`) with the calls the stack sums and returns how
// many, or 0 when the sum could change more than the rounding and every call must be
// drawn on its own; then `why` says why. depthCleared: the band's depth holds only its
// cleared farthest value.
int stackedLayers(DemoScene& scene, const FrameGeometry& frame, const ScheduledCall* calls, int count, float beat,
                  bool depthCleared, StackedTexture* layers, const char** why);

// The programs the stack would sum these calls with where the band's depth is cleared
// and the state under them plain; none where they would be drawn call by call.
std::vector<StackProgramKey> stackProgramsFor(const DemoScene& scene, const FrameGeometry& frame,
                                              const ScheduledCall* calls, int count, float beat);

// Null where this context can sum the stack, else why not.
const char* whyNoStack();

// How this context could sum the stack: "shader" or "none (no shaders)".
const char* stackPathName();

// Draws the stacked layers and hands every other call to `literal`, in order.
void drawStackedOverlays(DemoScene& scene, const FrameGeometry& frame, const ScheduledCall* calls, int count,
                         const StackedTexture* layers, int stacked,
                         const std::function<void(const ScheduledCall&)>& literal);
