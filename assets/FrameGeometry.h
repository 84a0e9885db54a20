// Where a frame's pieces lie in the window and how big the render targets that hold
// them are: the show's own 640x480 layout, or the same layout scaled to the window.
#pragma once

#include <vector>

struct PixelRect {
    int x = 0, y = 0;          // lower left, window pixels
    int width = 0, height = 0; // pixels
};

struct FrameGeometry {
    bool scaled = false; // drawn at the window's size rather than for 640x480
    double scale = 1.0;  // k: window pixels per pixel of the 640x480 layout

    // The 3D pass at the lower left of the back buffer; slots 2 and 16 have its size.
    int passWidth = 512, passHeight = 256;
    // The viewport of every letterboxed overlay.
    PixelRect letterbox{0, 104, 640, 272};
    // The rectangle the band copies take into slots 23 and 24.
    PixelRect bandCopy{0, 104, 640, 272};
    // Slots 23 and 24, and where the copy lies in them (texture units, from the origin).
    int bandTargetWidth = 1024, bandTargetHeight = 512;
    float bandS = 0.625f, bandT = 0.53125f;
    // The mirror tiles' viewport, and the projection their 640x480 grid is drawn in:
    // x from 0 to orthoWidth, y downwards from orthoTop to orthoBottom.
    PixelRect mirrorViewport{0, 0, 640, 480};
    double mirrorOrthoWidth = 640.0, mirrorOrthoTop = 0.0, mirrorOrthoBottom = 480.0;
    // Width over height of the 3D scenes' projection.
    double aspect = 640.0 / 480.0;

    // The longest side of any render target the layout needs, pixels.
    int largestTargetSide() const;
};

// The show as it has always drawn in a width x height window: a 512x256 pass, the
// letterbox between the 104 rows at either edge, band copies of 640x272 at y 104.
FrameGeometry fixedFrameGeometry(int width, int height);

// k = min(width / 640, height / 272): the largest 640x272 band the window holds.
double frameScale(int width, int height);

// The layout scaled by k and centred in a width x height window. Without textures of
// any size the band targets round up to powers of two, and so does nothing else: the
// pass shrinks to the largest power-of-two multiple of 512x256 within k instead, since
// everything that reads it takes the whole texture.
FrameGeometry scaledFrameGeometry(int width, int height, double k, bool anySizeTextures);

// Where a frame is drawn and how it reaches the output: straight into the window, as
// the show always drew, or at a smaller scale k' into a target of its own whose band is
// then scaled (filtered) into the output's band, with black around it.
struct FrameSurface {
    double outputScale = 1.0; // k of the output
    double drawScale = 1.0;   // k' the frame is drawn at
    bool direct = true;       // drawn in the window itself
    int width = 640, height = 480; // the surface drawn in: the window, or the target (pixels)
    FrameGeometry frame;      // the frame's layout in that surface
    PixelRect shown;          // the output rectangle the frame's band fills

    // Whether the same render targets serve both: where the band is shown may differ.
    bool operator==(const FrameSurface& other) const
    {
        return direct == other.direct && width == other.width && height == other.height
            && drawScale == other.drawScale && outputScale == other.outputScale;
    }
};

// How the frame is drawn on a width x height output. ownLayout: the show's 640x480
// layout, drawn as it always was where the output is 640x480. drawScale: the k' asked
// for, clamped to [1, k]; unset means k. At k, or where the output is smaller than the
// 640x272 band, or without drawable targets, the frame is drawn straight into the window
// at k. At k' = 1 the target holds the show's own 640x480 frame, so what is scaled up is
// exactly the picture of the default show.
FrameSurface frameSurface(int width, int height, bool ownLayout, const double* drawScale, bool anySizeTextures,
                          bool targetsDrawable);

// The scales k' may step through on an output of scale k: a short ladder from 1, whose
// last step is k itself. Just {k} where k is 1 or less.
std::vector<double> scaleLadder(double k);
