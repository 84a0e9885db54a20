// The scene's resources: the program-wide meshes, the pictures and the render
// targets in their texture slots, loaded once in a fixed order.
#include "assets/DemoScene.h"

#include "assets/JpegLoader.h"
#include "platform/Desktop.h"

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

constexpr TargetSlot targets[] = {
    {2, 512, 256}, {3, 256, 256}, {4, 128, 128}, {5, 64, 64},   {6, 32, 32},     {7, 16, 16},
    {8, 8, 8},     {9, 4, 4},     {10, 2, 2},    {16, 512, 256}, {23, 1024, 512}, {24, 1024, 512},
};

// The scene-pass copies and their reductions must not wrap.
constexpr int clampedTargets[] = {2, 3, 4, 5, 6, 7, 8, 9, 10};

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
    desktop().showCursor(true);
    desktop().messageBox(message, "Error", BoxIcon::error);
    desktop().postQuitMessage(0);
    return nullptr;
}

} // namespace

DemoScene::DemoScene(GlWindow* window) : textures{}, window(window)
{
    for (const SceneMeshFile& file : sceneMeshFiles)
        file.mesh->load(file.path);
    for (const ScenePictureFile& picture : scenePictureFiles)
        textures[picture.slot] = loadJpeg(picture.path, 3);
    for (const TargetSlot& target : targets) {
        Texture* texture = makeTarget(target);
        textures[target.slot] = texture;
        if (texture && target.slot == 16)
            texture->setRepeat(false);
    }
    for (int slot : clampedTargets)
        if (textures[slot])
            textures[slot]->setRepeat(false);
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
