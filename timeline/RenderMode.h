// How frames are drawn: each scheduled call as it is written (literal), the oracle for
// every faster path, or with the additive overlays and the beat flashes summed in
// multitextured or shaded passes and scene instances that cannot show left out (fast).
#pragma once

enum class RenderMode { fast, literal };

// TROX_RENDER=literal (or fast) in the environment, read at the first call; fast when unset.
RenderMode renderMode();
void setRenderMode(RenderMode mode);
