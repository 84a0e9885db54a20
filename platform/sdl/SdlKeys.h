// The virtual-key code of a physical key, so every keyboard layout gives the show
// the same keys.
#pragma once

#include <SDL_scancode.h>
#include <cstdint>

// 0 for keys that have no virtual-key code.
uint32_t virtualKeyOf(SDL_Scancode scancode);
