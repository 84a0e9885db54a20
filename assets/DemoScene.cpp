// The scene's resources: the program-wide meshes, the pictures and the render
// targets in their texture slots, loaded once in a fixed order.
#include "assets/DemoScene.h"

#include "assets/JpegLoader.h"
#include "platform/Desktop.h"
#include "platform/GlWindow.h"

#include <array>
#include <cstdio>
#include <new>

Mesh nokatMesh;
Mesh petoMesh;
Mesh gridMesh;

const SceneMeshFile sceneMeshFiles[3] = {
    {&nokatMesh, "data\\nokat.ob3"}, {&petoMesh, "data\\peto.ob3"}, {&gridMesh, "data\\3dgridi.ob3"},
};

const ScenePictureFile scenePictureFiles[13] = {
    {0, "data\\atoltest.jpg"},  {1, "data\\metalli3dark2.jpg"}, {11, "data\\atoltest_small.jpg"},
    {12, "data\\silma3b.jpg"},  {13, "data\\mouth2b.jpg"},      {14, "data\\mouth2.jpg"},
    {15, "data\\mouth.jpg"},    {17, "data\\cloud2.jpg"},       {18, "data\\precred2.jpg"},
    {19, "data\\aula2.jpg"},    {20, "data\\aula3.jpg"},        {21, "data\\fire.jpg"},
    {22, "data\\riptring2.jpg"},
};

namespace {

struct TargetSlot {
    int slot;
    int width;  // pixels
    int height; // pixels
};

// In the order they are made; the pass copies and the band copies take the frame's sizes.
std::array<TargetSlot, 12> targetSlots(const FrameGeometry& frame)
{
    const int pw = frame.passWidth, ph = frame.passHeight;
    const int bw = frame.bandTargetWidth, bh = frame.bandTargetHeight;
    return {{
        {2, pw, ph}, {3, 256, 256}, {4, 128, 128}, {5, 64, 64},  {6, 32, 32},   {7, 16, 16},
        {8, 8, 8},   {9, 4, 4},     {10, 2, 2},    {16, pw, ph}, {23, bw, bh}, {24, bw, bh},
    }};
}

// The scene-pass copies and their reductions must not wrap.
constexpr int clampedTargets[] = {2, 3, 4, 5, 6, 7, 8, 9, 10};

void reportError(const char* message)
{
    desktop().showCursor(true);
    desktop().messageBox(message, "Error", BoxIcon::error);
    desktop().postQuitMessage(0);
}

// A scaled frame the driver cannot hold is reported like a file that cannot be
// loaded, and no target is made, so no frame is drawn.
bool targetsFit(const FrameGeometry& frame, const GlWindow& window)
{
    const int largest = frame.largestTargetSide();
    if (largest <= window.maxTextureSize)
        return true;
    char message[160];
    std::snprintf(message, sizeof message,
                  "The frame at %dx%d needs textures of %d pixels a side; this OpenGL allows at most %d.",
                  window.width, window.height, largest, window.maxTextureSize);
    reportError(message);
    return false;
}

// A target that cannot be had is reported like a file that cannot be loaded, so the
// show quits before a frame meets its empty slot.
Texture* makeTarget(const TargetSlot& target)
{
    Texture* texture = new (std::nothrow) Texture(target.width, target.height);
    if (texture && texture->pixels)
        return texture;
    delete texture;
    char message[64]; // nothing more is asked of the heap here
    std::snprintf(message, sizeof message, "Not enough memory for a %dx%d render target.", target.width,
                  target.height);
    reportError(message);
    return nullptr;
}

// Asked of the current context itself, as the frame's own shortcuts ask it.
bool contextHas(const char* extension)
{
    return extensionListHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), extension);
}

} // namespace

DemoScene::DemoScene(GlWindow* window, bool scaledFrame)
    : textures{}, window(window), scaledFrame(scaledFrame),
      anySizeTextures(scaledFrame ? window->hasExtension("GL_ARB_texture_non_power_of_two")
                                  : contextHas("GL_ARB_texture_non_power_of_two")),
      targetsDrawable(contextHas("GL_ARB_framebuffer_object"))
{
    // Drawn for a window that is not 640x480, the show's layout is the 640x480 frame
    // scaled up, as the display mode would have shown it.
    if (!scaledFrame)
        drawScale = 1.0;
    for (const SceneMeshFile& file : sceneMeshFiles)
        file.mesh->load(file.path);
    for (const ScenePictureFile& picture : scenePictureFiles)
        textures[picture.slot] = loadJpeg(picture.path, 3);
    current = surfaceNow();
    makeTargets();
}

FrameSurface DemoScene::surfaceNow() const
{
    const double* asked = drawScale ? &*drawScale : nullptr;
    return frameSurface(window->width, window->height, !scaledFrame, asked, anySizeTextures, targetsDrawable);
}

void DemoScene::makeTargets()
{
    if (current.direct || !target.make(current.width, current.height)) {
        target.release();
        // A driver that cannot draw into the target gets the frame sharp in the window.
        if (!current.direct) {
            targetsDrawable = false;
            current = surfaceNow();
        }
    }
    if (current.frame.scaled && !targetsFit(current.frame, *window))
        return;
    for (const TargetSlot& target : targetSlots(current.frame)) {
        Texture* texture = makeTarget(target);
        textures[target.slot] = texture;
        if (texture && target.slot == 16)
            texture->setRepeat(false);
    }
    for (int slot : clampedTargets)
        if (textures[slot])
            textures[slot]->setRepeat(false);
}

void DemoScene::followWindowSize()
{
    const FrameSurface next = surfaceNow();
    // The same targets may be shown at another place in a window of another size.
    if (next == current) {
        current.shown = next.shown;
        return;
    }
    Texture* old[slotCount] = {};
    for (const TargetSlot& target : targetSlots(current.frame)) {
        old[target.slot] = textures[target.slot];
        textures[target.slot] = nullptr;
    }
    const FrameSurface was = current;
    current = next;
    makeTargets();
    carryOver(old, was);
    for (Texture*& texture : old) {
        delete texture;
        texture = nullptr;
    }
}

// The targets a frame hands to the next (the held freeze copy above all) keep their
// picture through a change of size: the old one drawn scaled over the new one.
void DemoScene::carryOver(Texture* const (&old)[slotCount], const FrameSurface& was)
{
    for (const TargetSlot& made : targetSlots(current.frame)) {
        Texture* from = old[made.slot];
        Texture* to = textures[made.slot];
        if (!from || !to)
            continue;
        const bool band = made.slot == int(TextureSlot::freezeCopy) || made.slot == int(TextureSlot::bandCopy);
        const PixelRect fromRect = band ? PixelRect{0, 0, was.frame.bandCopy.width, was.frame.bandCopy.height}
                                        : PixelRect{0, 0, from->width, from->height};
        const PixelRect toRect = band ? PixelRect{0, 0, current.frame.bandCopy.width, current.frame.bandCopy.height}
                                      : PixelRect{0, 0, to->width, to->height};
        drawScaledInto(*from, fromRect, *to, toRect);
    }
}

void DemoScene::beginFrame()
{
    if (!current.direct)
        target.bind();
}

void DemoScene::endFrame()
{
    if (!current.direct)
        target.show(current.frame.bandCopy, current.shown);
}

// The textures die with the scene, which the program deletes while its GL
// context is still current.
DemoScene::~DemoScene()
{
    for (Texture*& texture : textures) {
        delete texture;
        texture = nullptr;
    }
}
