// Physical keys give the virtual-key codes the show reads, on any layout.
#include "platform/sdl/SdlKeys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

TEST(SdlKeys, PhysicalKeysGiveVirtualKeyCodes)
{
    // The table holds cases that are easily mixed up: both Enter keys share 0x0D, while the two
    // minus keys differ (0x6D on the keypad, 0xBD in the main row). Alt and Shift give a code that
    // does not tell left from right. A key without a code gives 0, as F13 does right after F12's
    // 0x7B.
    const struct {
        SDL_Scancode scancode;
        uint32_t virtualKey;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x1B},   {SDL_SCANCODE_RETURN, 0x0D},  {SDL_SCANCODE_KP_ENTER, 0x0D},
        {SDL_SCANCODE_KP_MINUS, 0x6D}, {SDL_SCANCODE_KP_PLUS, 0x6B}, {SDL_SCANCODE_MINUS, 0xBD},
        {SDL_SCANCODE_A, 'A'},         {SDL_SCANCODE_Q, 'Q'},        {SDL_SCANCODE_Z, 'Z'},
        {SDL_SCANCODE_1, '1'},         {SDL_SCANCODE_9, '9'},        {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_SPACE, 0x20},    {SDL_SCANCODE_LEFT, 0x25},    {SDL_SCANCODE_UP, 0x26},
        {SDL_SCANCODE_RIGHT, 0x27},    {SDL_SCANCODE_DOWN, 0x28},    {SDL_SCANCODE_F1, 0x70},
        {SDL_SCANCODE_F12, 0x7B},      {SDL_SCANCODE_KP_0, 0x60},    {SDL_SCANCODE_KP_9, 0x69},
        {SDL_SCANCODE_LALT, 0x12},     {SDL_SCANCODE_RSHIFT, 0x10},  {SDL_SCANCODE_UNKNOWN, 0},
        {SDL_SCANCODE_F13, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyOf(c.scancode), c.virtualKey) << SDL_GetScancodeName(c.scancode);
}
