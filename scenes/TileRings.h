// Tile-ring values: the window of tile indices that scrolls with the beat.
#pragma once

namespace scenes {

// Tiles first .. end - 1 of every stack; always sixty.
struct TileRange {
    int first;
    int end;
};

// T = beat / 16 and the scroll U = -144 T (= -9 x beat), both as floats.
float tileTime(float beat);
float tileScroll(float beat);
TileRange tileRange(float beat);

} // namespace scenes
