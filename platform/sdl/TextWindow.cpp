// The message window: software-drawn with SDL's renderer, so it needs no GL and no
// font on the system.
#include "platform/sdl/TextWindow.h"

#include "platform/sdl/SdlSignals.h"

#include <SDL.h>

#include <algorithm>

namespace {

// Shows a message by wrapping it to a fixed column count, sizing a window to the result and
// painting each glyph as small filled squares. showTextWindow runs the whole course: wrapText
// makes the lines, draw paints them, and a private event loop then holds the caller until the
// message is dismissed. The lines are kept for the life of the window so that the picture can be
// painted again.
constexpr int pixel = 2; // a font pixel, in screen pixels
constexpr int cellWidth = 6 * pixel, cellHeight = 11 * pixel; // a glyph, its tail and the spacing
constexpr int margin = 16;
constexpr size_t columns = 64;

void drawLine(SDL_Renderer* renderer, const std::string& line, int x, int y)
{
    for (size_t i = 0; i < line.size(); ++i) {
        // Made unsigned so that bytes above 127 do not reach the glyph lookups as negative
        // numbers.
        const unsigned char c = static_cast<unsigned char>(line[i]);
        const unsigned char* rows = glyphRows(c);
        const int top = y + glyphDrop(c) * pixel;
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (rows[row] & (0x10 >> column)) {
                    const SDL_Rect dot{x + int(i) * cellWidth + column * pixel, top + row * pixel, pixel, pixel};
                    SDL_RenderFillRect(renderer, &dot);
                }
    }
}

void draw(SDL_Renderer* renderer, const std::vector<std::string>& lines)
{
    SDL_SetRenderDrawColor(renderer, 40, 40, 40, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 235, 235, 235, 255);
    for (size_t i = 0; i < lines.size(); ++i)
        drawLine(renderer, lines[i], margin, margin + int(i) * cellHeight);
    SDL_RenderPresent(renderer);
}

} // namespace

std::vector<std::string> wrapText(const std::string& text, size_t width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // With <= an empty text still gives one empty line, and a text ending in a newline gives an
    // empty last one.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string paragraph = text.substr(start, end - start);
        while (paragraph.size() > width) {
            // The search includes index width, since a space there leaves a line of exactly width
            // characters: at width 5, "hello world" is cut at 5 into "hello" and "world". Without
            // a usable space the word itself is split at width, which must be at least 1 for the
            // loop to advance.
            size_t cut = paragraph.rfind(' ', width);
            if (cut == std::string::npos || cut == 0)
                cut = width;
            lines.push_back(paragraph.substr(0, cut));
            // The space at the cut is dropped, but a split word loses no character.
            paragraph.erase(0, paragraph[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(paragraph);
        start = end + 1;
    }
    return lines;
}

bool showTextWindow(const char* title, const char* text)
{
    const std::vector<std::string> lines = wrapText(text, columns);
    size_t longest = 0;
    for (const std::string& line : lines)
        longest = std::max(longest, line.size());
    // At least 24 columns keep a short message from making a tiny window: the width runs from 32 +
    // 24 * 12 = 320 to 32 + 64 * 12 = 800 pixels.
    const int width = 2 * margin + int(std::max<size_t>(longest, 24)) * cellWidth;
    const int height = 2 * margin + int(lines.size()) * cellHeight;
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_SHOWN);
    if (!window)
        return false;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        SDL_DestroyWindow(window);
        return false;
    }
    SDL_RaiseWindow(window);
    draw(renderer, lines);
    const uint32_t id = SDL_GetWindowID(window);
    // The wait is cut into 100 ms pieces so that a closing signal is noticed without any input.
    // closingSignalArrived only reads its flag, so the pending close remains for the main event
    // loop.
    for (bool open = true; open && !closingSignalArrived();) {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 100))
            continue;
        // Window events of other windows are neither a dismissal nor a reason to repaint; key and
        // mouse events have their window checked below.
        const bool ours = event.type == SDL_WINDOWEVENT ? event.window.windowID == id : true;
        if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.windowID == id) ||
            (event.type == SDL_MOUSEBUTTONDOWN && event.button.windowID == id) ||
            (event.type == SDL_WINDOWEVENT && ours && event.window.event == SDL_WINDOWEVENT_CLOSE))
            open = false;
        else if (event.type == SDL_WINDOWEVENT && ours)
            draw(renderer, lines); // exposed or resized: the picture again
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return true;
}
