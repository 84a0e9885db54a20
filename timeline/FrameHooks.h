// An optional observer of the frame's layers (for timing them); unset, it costs one test per layer.
#pragma once

// Called with begin = true before a layer of the frame and false after it. Layer names
// are the schedule's (layerName) plus "scene-setup", "reduction-chain", "clear",
// "band-copy", "freeze-copy" and "mirror-copy"; in the fast mode "overlay-stack" holds
// the image, red-image, glow-stack and flicker layers where they are summed.
using FrameLayerHook = void (*)(const char* layer, bool begin, void* user);

void setFrameLayerHook(FrameLayerHook hook, void* user);
