// Which shortcuts one frame may take: made once per frame and handed to every draw
// that has one, so that a call shows which code runs. Default-made, it takes none.
#pragma once

struct FramePaths {
    // Exact: the same bytes as the calls drawn as written, by construction.
    bool skipInvisible = false;   // an additive draw that adds under a quarter step is left out
    bool plainFullWeight = false; // a weight of exactly 1 blended as a plain sum
    bool skipPassingDepth = false; // flat quads over a cleared band skip a depth test that always passes
    bool cullInstances = false;   // scene instances wholly outside the view are not sent
    bool nearestFirst = false;    // the fog tunnel's bars sent last first, the nearest rows first
    bool skipCovered = false;     // the fog tunnel's bars left out where a later clear wipes them
    bool drawIntoTargets = false; // the reductions drawn straight into their textures, not copied out
    bool copyOnlyRead = false;    // a band copy made only in the frames that read it
    bool handOffLayers = false;   // scene layers flushed to a software renderer's threads as they end
    bool pauseFlatFog = false;    // flat drawing at eye depth 0 without a fog that leaves it as it is
    // Rounding: within the rounding of the blended passes they replace.
    bool sumStack = false;   // the additive overlays summed in multitextured passes
    bool sumFlashes = false; // the beat flashes summed in one shaded pass
};

// The exact shortcuts all on, the rounding ones off.
inline FramePaths exactShortcuts()
{
    FramePaths p;
    p.skipInvisible = p.plainFullWeight = p.skipPassingDepth = p.cullInstances = p.nearestFirst = true;
    p.skipCovered = p.drawIntoTargets = p.copyOnlyRead = p.handOffLayers = p.pauseFlatFog = true;
    return p;
}

// Each shortcut by the name the frame reports it under, and whether it is exact.
struct NamedFramePath {
    const char* name;
    bool FramePaths::*taken;
    bool exact;
};

inline constexpr NamedFramePath framePathNames[] = {
    {"invisible", &FramePaths::skipInvisible, true},     {"full-weight", &FramePaths::plainFullWeight, true},
    {"depth-test", &FramePaths::skipPassingDepth, true}, {"culling", &FramePaths::cullInstances, true},
    {"nearest-first", &FramePaths::nearestFirst, true},  {"covered", &FramePaths::skipCovered, true},
    {"targets", &FramePaths::drawIntoTargets, true},     {"band-copy", &FramePaths::copyOnlyRead, true},
    {"hand-off", &FramePaths::handOffLayers, true},      {"flat-fog", &FramePaths::pauseFlatFog, true},
    {"stack", &FramePaths::sumStack, false},
    {"flashes", &FramePaths::sumFlashes, false},
};
