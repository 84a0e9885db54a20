// How frames are drawn: each scheduled call as it is written (literal), the oracle for
// every faster path, or with the additive overlays summed in multitextured passes (fast).
#pragma once

enum class RenderMode { fast, literal };

// TROX_RENDER=literal (or fast) in the environment, read at the first call; fast when unset.
RenderMode renderMode();
void setRenderMode(RenderMode mode);
