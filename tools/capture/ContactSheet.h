// A contact sheet: thumbnails of the show laid out in rows, each labelled with its beat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ContactSheet {
public:
    ContactSheet(int thumbWidth, int thumbHeight, int columns, int count);

    // Adds the next thumbnail, box-filtered down from an RGBA frame (bottom row first).
    void add(const uint8_t* rgbaBottomUp, int width, int height, const std::string& label);

    int width() const { return sheetWidth; }
    int height() const { return sheetHeight; }
    // RGBA, bottom row first, ready for writePng.
    const std::vector<uint8_t>& pixels() const { return rgba; }

private:
    void drawLabel(int x, int y, const std::string& text);

    int thumbWidth, thumbHeight, columns;
    int sheetWidth, sheetHeight;
    int added = 0;
    std::vector<uint8_t> rgba;
};

// Rows of the 5×7 label font for one character (digits, '.', '-', ' ', 'b'); null for others.
const uint8_t* labelGlyph(char c);
