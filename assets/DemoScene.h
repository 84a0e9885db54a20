// The scene's resources: the texture slots (pictures and render targets), the meshes
// and the window they are drawn in. The scenes draw over them (scenes/), and so does
// the frame (timeline/).
#pragma once

#include "assets/FrameGeometry.h"
#include "assets/FrameTarget.h"
#include "assets/Mesh.h"
#include "assets/SumVerdicts.h"
#include "assets/Texture.h"

#include <optional>

class GlWindow;

// The texture slots by what they hold; the schedule's calls carry them as numbers.
enum class TextureSlot : int {
    envReflection = 0, // the environment map's reflected picture
    envBase = 1,       // the environment map's base picture
    passCopy = 2,      // the scene pass, copied
    reduction256 = 3,  // the pass at 256x256, then halved down to 4x4 in 4-9
    reduction128 = 4,
    reduction64 = 5,
    reduction32 = 6,
    reduction16 = 7,
    reduction8 = 8,
    reduction4 = 9,
    reduction2 = 10,
    ringPicture = 11,
    eyePicture = 12,
    mouthPictureB = 13,
    mouthPicture2 = 14,
    mouthPicture = 15,
    passTarget = 16, // pass-sized, clamped
    cloudPicture = 17,
    redPicture = 18,
    hallPicture = 19,
    hallPicture2 = 20,
    firePicture = 21,
    ringReflection = 22,
    freezeCopy = 23, // the band held for the freeze-frame and the mirror tiles
    bandCopy = 24,   // the band read by the inverted overlay
};

class DemoScene {
public:
    static constexpr int slotCount = 512;
    static constexpr int filledSlots = 25; // slots 0-24 hold a texture once loading succeeded

    // scaledFrame: the frame drawn in proportion for the window's size, its targets made
    // for it, rather than the show's own 640x480 layout.
    explicit DemoScene(GlWindow* window, bool scaledFrame = false);
    virtual ~DemoScene();

    // The frame's layout in the surface it is drawn in, as it is now.
    FrameGeometry layout() const { return current.frame; }
    // Where the frame is drawn and how it reaches the window.
    const FrameSurface& surface() const { return current; }
    // The scale k' the frame is drawn at from the next frame on, clamped to [1, k];
    // unset: the output's k, the frame sharp for the window.
    void setDrawScale(std::optional<double> k) { drawScale = k; }
    std::optional<double> askedDrawScale() const { return drawScale; }
    // Follows the window's size and the scale asked for: the render targets are made
    // anew at the new sizes, with what the old ones held drawn scaled into them.
    void followWindowSize();
    // The frame's draws go to its surface; after them, a target's band is scaled onto
    // the window.
    void beginFrame();
    void endFrame();

    Texture& texture(TextureSlot slot) const { return *textures[int(slot)]; }

    Texture* textures[slotCount]; // slots below filledSlots filled by the constructor; by number for the schedule
    GlWindow* window;             // not owned
    bool scaledFrame;
    bool anySizeTextures; // the driver takes textures whose sides are not powers of two
    bool targetsDrawable; // the driver draws into textures (framebuffer objects)
    SumVerdicts sums;     // what this context showed of the summed paths, before the first frame

private:
    FrameSurface surfaceNow() const;
    void makeTargets();
    void carryOver(Texture* const (&old)[slotCount], const FrameSurface& was);

    std::optional<double> drawScale; // k' asked for; unset: k
    FrameSurface current;            // what the targets are made for
    FrameTarget target;              // holds the frame when it is not drawn in the window
};

extern Mesh nokatMesh;
extern Mesh petoMesh;
extern Mesh gridMesh;

// The files the scene loads, as the show names them, in load order.
struct SceneMeshFile {
    Mesh* mesh;
    const char* path;
};
struct ScenePictureFile {
    int slot;
    const char* path;
};
extern const SceneMeshFile sceneMeshFiles[3];
extern const ScenePictureFile scenePictureFiles[13];
