// The letterboxed overlay layers before the band copy (image, red image, glow stack,
// flicker) summed in multitextured passes where that keeps the literal picture.
#pragma once

#include "compose/AdditiveStack.h"
#include "timeline/Schedule.h"

#include <functional>

class DemoScene;

// Fills `layers` (room for `count`) with the calls the stack sums and returns how
// many, or 0 when the sum could change more than the rounding and every call must be
// drawn on its own. depthCleared: the band's depth holds only its cleared farthest value.
int stackedLayers(DemoScene& scene, const ScheduledCall* calls, int count, float beat, bool depthCleared,
                  StackedTexture* layers);

// Draws the stacked layers and hands every other call to `literal`, in order.
void drawStackedOverlays(DemoScene& scene, const ScheduledCall* calls, int count, const StackedTexture* layers,
                         int stacked, const std::function<void(const ScheduledCall&)>& literal);
