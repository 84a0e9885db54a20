// Physical keys to the desktop's virtual-key codes.
#include "platform/sdl/SdlKeys.h"

#include "platform/Desktop.h"

namespace {

// Maps a physical key to a virtual-key code. virtualKeyOf computes letters, digits, F1 to F12 and
// keypad 1 to 9 from their offset within a run of consecutive scancodes, and searches the
// namedKeys table of pairs for the rest. A key found in neither gives 0, for which the event code
// queues no message.
struct KeyCode {
    SDL_Scancode scancode;
    uint32_t virtualKey;
};

// Several scancodes may share one code: both Control keys give vk::control and keypad Enter gives
// vk::enter, so receivers cannot tell them apart. The search stops at the first match, so a second
// entry for the same scancode would have no effect.
constexpr KeyCode namedKeys[] = {
    {SDL_SCANCODE_RETURN, vk::enter},      {SDL_SCANCODE_ESCAPE, vk::escape},   {SDL_SCANCODE_BACKSPACE, vk::back},
    {SDL_SCANCODE_TAB, vk::tab},           {SDL_SCANCODE_SPACE, vk::space},     {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_EQUALS, 0xBB},           {SDL_SCANCODE_LEFTBRACKET, 0xDB},    {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_BACKSLASH, 0xDC},        {SDL_SCANCODE_SEMICOLON, 0xBA},      {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_GRAVE, 0xC0},            {SDL_SCANCODE_COMMA, 0xBC},          {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},            {SDL_SCANCODE_NONUSBACKSLASH, 0xE2}, {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C},      {SDL_SCANCODE_SCROLLLOCK, 0x91},     {SDL_SCANCODE_PAUSE, 0x13},
    {SDL_SCANCODE_INSERT, 0x2D},           {SDL_SCANCODE_HOME, 0x24},           {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_DELETE, 0x2E},           {SDL_SCANCODE_END, 0x23},            {SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_RIGHT, vk::right},       {SDL_SCANCODE_LEFT, vk::left},       {SDL_SCANCODE_DOWN, vk::down},
    {SDL_SCANCODE_UP, vk::up},             {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},   {SDL_SCANCODE_KP_DIVIDE, vk::divide},
    {SDL_SCANCODE_KP_MULTIPLY, vk::multiply}, {SDL_SCANCODE_KP_MINUS, vk::subtract}, {SDL_SCANCODE_KP_PLUS, vk::add},
    {SDL_SCANCODE_KP_ENTER, vk::enter},    {SDL_SCANCODE_KP_PERIOD, vk::decimal}, {SDL_SCANCODE_KP_0, vk::numpad0},
    {SDL_SCANCODE_LCTRL, vk::control},     {SDL_SCANCODE_RCTRL, vk::control},   {SDL_SCANCODE_LSHIFT, vk::shift},
    {SDL_SCANCODE_RSHIFT, vk::shift},      {SDL_SCANCODE_LALT, vk::menu},       {SDL_SCANCODE_RALT, vk::menu},
    {SDL_SCANCODE_LGUI, 0x5B},             {SDL_SCANCODE_RGUI, 0x5C},           {SDL_SCANCODE_APPLICATION, 0x5D},
};

} // namespace

uint32_t virtualKeyOf(SDL_Scancode scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + uint32_t(scancode - SDL_SCANCODE_A);
    // SDL orders the digit row 1 to 9 and then 0, while character codes start at 0, so 0 needs its
    // own case below. SDL_SCANCODE_3 gives '1' + 2, which is '3'.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + uint32_t(scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return '0';
    // SDL's scancodes for F13 and up do not follow F12, so the run stops here.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return vk::f1 + uint32_t(scancode - SDL_SCANCODE_F1);
    // Keypad 0 comes after 9 in SDL's order and sits in the table instead. Keypad 5 gives numpad0
    // + 1 + 4.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return vk::numpad0 + 1 + uint32_t(scancode - SDL_SCANCODE_KP_1);
    for (const KeyCode& key : namedKeys)
        if (key.scancode == scancode)
            return key.virtualKey;
    return 0;
}
