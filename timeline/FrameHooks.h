// Optional observers of the frame: its layers (for timing them) and the paths it took
// (for saying which code drew it); unset, each costs one test.
#pragma once

// Called with begin = true before a layer of the frame and false after it. Layer names
// are the schedule's (layerName) plus "scene-setup", "reduction-chain", "clear",
// "band-copy", "freeze-copy" and "mirror-copy"; in the fast mode "overlay-stack" holds
// the image, red-image, glow-stack and flicker layers where they are summed.
using FrameLayerHook = void (*)(const char* layer, bool begin, void* user);

void setFrameLayerHook(FrameLayerHook hook, void* user);

// Called once a frame for each shortcut the frame had a use for (framePathNames names
// them): `fallback` null where it was taken, else why the calls were drawn as written.
using FramePathHook = void (*)(const char* shortcut, const char* fallback, void* user);

void setFramePathHook(FramePathHook hook, void* user);
