// Contact sheet composition on the CPU: box-filtered thumbnails and a tiny bitmap font.
#include "tools/capture/ContactSheet.h"

#include <algorithm>

namespace {

// The margin lies on both sides of a thumbnail, so a cell is thumbWidth + 8 wide and thumbHeight +
// 8 + 11 high. The constructor and add both work out that cell size and must agree on it.
constexpr int margin = 4;     // pixels around each thumbnail
constexpr int labelRows = 11; // room for one 7-row glyph line, scaled by 1, plus padding

struct Glyph {
    char c;
    // Bit 0x10 is the left column and 0x01 the right one, so the top row of '1', 0x04, is a single
    // dot in the middle.
    uint8_t rows[7]; // 5 bits each, most significant bit leftmost
};

const Glyph glyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},                      {'b', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E}},
};

} // namespace

const uint8_t* labelGlyph(char c)
{
    for (const Glyph& g : glyphs)
        if (g.c == c)
            return g.rows;
    return nullptr;
}

// Columns are capped at count so that a short sheet gets no empty columns, and kept at 1 or more
// because this constructor and add divide by them.
ContactSheet::ContactSheet(int thumbWidth_, int thumbHeight_, int columns_, int count)
    : thumbWidth(thumbWidth_), thumbHeight(thumbHeight_), columns(std::max(1, std::min(columns_, count)))
{
    // Rounds up: 10 thumbnails in 4 columns take (10 + 3) / 4 = 3 rows. A count of 0 still gets
    // one row.
    int rows = (std::max(count, 1) + columns - 1) / columns;
    sheetWidth = columns * (thumbWidth + 2 * margin);
    sheetHeight = rows * (thumbHeight + 2 * margin + labelRows);
    rgba.assign(size_t(sheetWidth) * size_t(sheetHeight) * 4, 0);
    // The sheet starts out opaque black. Later drawing writes only the colour bytes, so this is
    // where alpha gets its value.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
}

// Cells fill from left to right and then downwards, in call order. The grid is sized for the
// constructor's count, so callers must not add more than its cells hold.
void ContactSheet::add(const uint8_t* frame, int width, int height, const std::string& label)
{
    int col = added % columns, row = added / columns;
    ++added;
    int cellX = col * (thumbWidth + 2 * margin) + margin;
    int cellTop = row * (thumbHeight + 2 * margin + labelRows) + margin; // from the sheet's top
    for (int ty = 0; ty < thumbHeight; ++ty) {
        // Thumbnail rows from the top; the frame is stored bottom row first.
        int y0 = ty * height / thumbHeight, y1 = std::max(y0 + 1, (ty + 1) * height / thumbHeight);
        for (int tx = 0; tx < thumbWidth; ++tx) {
            // Each thumbnail pixel averages a half-open block of the frame: from 1920 to 320
            // columns, tx = 1 covers columns 6 to 11. The max keeps one source pixel in the block
            // when the frame is smaller than the thumbnail, so n is not 0 in the division below.
            int x0 = tx * width / thumbWidth, x1 = std::max(x0 + 1, (tx + 1) * width / thumbWidth);
            unsigned sum[3] = {0, 0, 0}, n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x, ++n) {
                    const uint8_t* p = frame + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            // The cell position counts from the top but the sheet is stored bottom row first, so
            // the row is flipped here, just as the source row was.
            int sy = sheetHeight - 1 - (cellTop + ty);
            uint8_t* d = &rgba[(size_t(sy) * size_t(sheetWidth) + size_t(cellX + tx)) * 4];
            for (int c = 0; c < 3; ++c)
                d[c] = uint8_t(sum[c] / n);
        }
    }
    drawLabel(cellX, cellTop + thumbHeight + 2, label);
}

// A character without a glyph is skipped and takes no room; the others advance 6 pixels, 5 for the
// glyph and 1 for the gap. Clipping is against the sheet's edges, not the cell's.
void ContactSheet::drawLabel(int x, int top, const std::string& text)
{
    for (char ch : text) {
        const uint8_t* rows = labelGlyph(ch);
        if (!rows)
            continue;
        for (int r = 0; r < 7; ++r)
            for (int b = 0; b < 5; ++b)
                if (rows[r] & (0x10 >> b)) {
                    int px = x + b, py = sheetHeight - 1 - (top + r);
                    if (px < 0 || px >= sheetWidth || py < 0 || py >= sheetHeight)
                        continue;
                    uint8_t* d = &rgba[(size_t(py) * size_t(sheetWidth) + size_t(px)) * 4];
                    d[0] = d[1] = d[2] = 230;
                }
        x += 6;
    }
}
