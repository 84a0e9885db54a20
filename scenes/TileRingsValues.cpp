// Tile-ring values: the scroll of the stacks and the window of tiles.
#include "scenes/TileRings.h"

#include "scenes/SceneBeat.h"

namespace scenes {

float tileTime(float beat)
{
    return beat * 0.0625f;
}

float tileScroll(float beat)
{
    return -144.0f * tileTime(beat);
}

TileRange tileRange(float beat)
{
    const int u = truncInt(tileScroll(beat));
    return {u - 30, u + 30};
}

} // namespace scenes
