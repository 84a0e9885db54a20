// The frame's layout for the window it is drawn in.
#include "assets/FrameGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The show's own layout: what every scaled size is a multiple of, pixels.
constexpr int showWidth = 640, showHeight = 480;
constexpr int bandRows = 272, barRows = 104;
constexpr int passColumns = 512, passRows = 256;
// The reductions are blur levels that cover the band whatever its size, so they keep
// their sizes; the largest of them is this square.
constexpr int reductionSide = 256;

int nextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// The largest power of two (possibly below 1) that is not above k.
double powerOfTwoWithin(double k)
{
    return std::exp2(std::floor(std::log2(k)));
}

int scaledSide(int side, double k)
{
    return std::max(1, int(std::lround(side * k)));
}

} // namespace

int FrameGeometry::largestTargetSide() const
{
    return std::max({passWidth, passHeight, bandTargetWidth, bandTargetHeight, reductionSide});
}

FrameGeometry fixedFrameGeometry(int width, int height)
{
    FrameGeometry g;
    g.letterbox = {0, barRows, width, height - 2 * barRows};
    g.mirrorViewport = {0, 0, width, height};
    g.mirrorOrthoWidth = width;
    g.mirrorOrthoBottom = height;
    g.aspect = double(width) / double(height);
    return g;
}

double frameScale(int width, int height)
{
    return std::min(double(width) / showWidth, double(height) / bandRows);
}

FrameGeometry scaledFrameGeometry(int width, int height, double k, bool anySizeTextures)
{
    FrameGeometry g;
    g.scaled = true;
    g.scale = k;
    const double passScale = anySizeTextures ? k : powerOfTwoWithin(k);
    g.passWidth = scaledSide(passColumns, passScale);
    g.passHeight = scaledSide(passRows, passScale);
    const int bandWidth = std::min(width, scaledSide(showWidth, k));
    const int bandHeight = std::min(height, scaledSide(bandRows, k));
    g.letterbox = {(width - bandWidth) / 2, (height - bandHeight) / 2, bandWidth, bandHeight};
    g.bandCopy = g.letterbox;
    g.bandTargetWidth = anySizeTextures ? bandWidth : nextPowerOfTwo(bandWidth);
    g.bandTargetHeight = anySizeTextures ? bandHeight : nextPowerOfTwo(bandHeight);
    g.bandS = float(double(bandWidth) / g.bandTargetWidth);
    g.bandT = float(double(bandHeight) / g.bandTargetHeight);
    // The tiles' grid keeps its 640x480 coordinates; its band rows span the viewport.
    g.mirrorViewport = g.letterbox;
    g.mirrorOrthoWidth = showWidth;
    g.mirrorOrthoTop = barRows;
    g.mirrorOrthoBottom = showHeight - barRows;
    g.aspect = double(showWidth) / double(showHeight);
    return g;
}

namespace {

// Within this of k a scale counts as k: ladders end on k exactly, and a --scale typed
// as 2.5 for a k of 2.5000001 still means the sharp frame.
constexpr double sameScale = 1e-6;

FrameSurface directSurface(int width, int height, double k, const FrameGeometry& frame)
{
    FrameSurface s;
    s.outputScale = k;
    s.drawScale = k;
    s.width = width;
    s.height = height;
    s.frame = frame;
    s.shown = frame.letterbox;
    return s;
}

} // namespace

FrameSurface frameSurface(int width, int height, bool ownLayout, const double* drawScale, bool anySizeTextures,
                          bool targetsDrawable)
{
    const double k = frameScale(width, height);
    // Smaller than the band, the show's layout is drawn in the window as it always was.
    if (ownLayout && ((width == showWidth && height == showHeight) || k < 1.0))
        return directSurface(width, height, 1.0, fixedFrameGeometry(width, height));
    const double asked = drawScale ? std::clamp(*drawScale, 1.0, std::max(k, 1.0)) : k;
    const bool ownFrame = asked <= 1.0 + sameScale;
    if (k < 1.0 || !targetsDrawable || (asked >= k - sameScale && !(ownLayout && ownFrame)))
        return directSurface(width, height, k, scaledFrameGeometry(width, height, k, anySizeTextures));
    FrameSurface s;
    s.outputScale = k;
    s.drawScale = asked;
    s.direct = false;
    s.shown = scaledFrameGeometry(width, height, k, anySizeTextures).letterbox;
    if (ownFrame) {
        s.drawScale = 1.0;
        s.width = showWidth;
        s.height = showHeight;
        s.frame = fixedFrameGeometry(showWidth, showHeight);
        return s;
    }
    // Just the band: the pass and the reductions lie within it at its lower left.
    s.width = scaledSide(showWidth, asked);
    s.height = scaledSide(bandRows, asked);
    s.frame = scaledFrameGeometry(s.width, s.height, asked, anySizeTextures);
    return s;
}

std::vector<double> scaleLadder(double k)
{
    static constexpr double steps[] = {1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0, 12.0};
    std::vector<double> ladder;
    for (double step : steps)
        if (step < k - sameScale)
            ladder.push_back(step);
    ladder.push_back(k);
    return ladder;
}
