// Tile-ring values: the window of tile indices that scrolls with the beat.
#pragma once

namespace scenes {

// Tiles first .. end - 1 of every stack; always sixty.
struct TileRange {
    int first;
    int end;
};

TileRange tileRange(float beat);

} // namespace scenes
