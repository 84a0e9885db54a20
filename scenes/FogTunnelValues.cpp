// The fog tunnel's beat-driven values: fog, spin and which parts are drawn.
#include "scenes/FogTunnel.h"

#include "scenes/SceneBeat.h"

namespace scenes {
namespace {

// Derives the fog tunnel's values from the beat alone, with no GL calls. In fogTunnelFrame, tint
// and brightness combine into the fog colour, while the grid size and the section of the show
// decide which parts are drawn. The helpers test beat ranges and fall back to a resting value or
// curve outside them.
double tintAt(double b)
{
    if (b < 32)
        return -1;
    const bool flash = within(b, 32, 33) || within(b, 160, 161) || within(b, 192, 193) ||
                       within(b, 336, 337) || within(b, 400, 401);
    // A flash falls from 1 to 0 within its beat, with 0.125 left at beat 160.5; other beats sink
    // slightly below zero.
    return flash ? cube(1 - frac(b)) : -0.09375 * frac(b);
}

double baseBrightness(double b)
{
    if (within(b, 32, 160))
        return square((b - 32) / 128);
    // Turns negative from about beat 189.2; brightnessAt clamps that to 0.
    if (within(b, 160, 192))
        return 1 - 1.2 * square((b - 160) / 32);
    if (within(b, 320, 336))
        return cube(1 - (b - 320) / 16);
    if (within(b, 336, 396))
        return square((b - 336) * 0.016666668);
    if (within(b, 396, 398))
        return cube(1 - (b - 396) / 2);
    if (within(b, 398, 400))
        return 0;
    return 1;
}

double brightnessAt(double b)
{
    double o = baseBrightness(b);
    // The gain grows from 1 at beat 160 towards 2 at beat 320.
    if (within(b, 160, 320))
        o *= square((b - 160) * 0.00625) + 1;
    if (within(b, 400, 558))
        o *= square((b - 400) * 0.006329114) + 1;
    return o < 0 ? 0 : o;
}

double fogEndAt(double b)
{
    if (within(b, 32, 38))
        return 250 * (b - 32) * 0.16666667;
    if (within(b, 154, 160))
        return 250 * (1 - (b - 154) * 0.16666667);
    if (within(b, 396, 398))
        return 250 * (1 - (b - 396) / 2);
    // Shrinks to 0 over two beats. The fixed 1 that follows equals the fog's start distance, a
    // case setLinearFog handles.
    if (within(b, 398, 400))
        return 1;
    return 250;
}

int gridSizeAt(double b)
{
    if (b < 32)
        return 0;
    if (within(b, 32, 39))
        return truncInt(b - 32);
    // Loses one step per beat: beat 155.5 gives 7 - 2 = 5.
    if (within(b, 153, 160))
        return 7 - truncInt(b - 153);
    if (within(b, 396, 398))
        return 7 - truncInt(3.5 * (b - 396));
    if (within(b, 398, 400))
        return 0;
    return 7;
}

} // namespace

FogTunnelFrame fogTunnelFrame(float beat)
{
    const double b = beat;
    FogTunnelFrame f{};
    f.tint = tintAt(b);
    f.brightness = brightnessAt(b);
    f.fogColour[0] = float(f.brightness * (f.tint + 0.0765));
    f.fogColour[1] = float(f.brightness * (f.tint + 0.05475));
    f.fogColour[2] = float(f.brightness * (f.tint + 0.03675));
    f.fogColour[3] = 0;
    f.fogEnd = float(fogEndAt(b));
    // Within these sections the direction flips every 8 beats: beat 160 gives 20, even, so
    // forward, and beat 168 gives 21, so backward.
    const bool forward = divisible(truncInt(b / 8), 2) && ((b >= 160 && b <= 336) || b >= 400);
    f.spin = forward ? b : -b;
    f.drawsAnything = b >= 32;
    f.rings = f.drawsAnything && (within(b, 160, 336) || b >= 400);
    f.gridSize = gridSizeAt(b);
    f.grid = f.drawsAnything && !within(b, 160, 192) && f.gridSize != 0;
    return f;
}

} // namespace scenes
