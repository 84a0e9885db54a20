// The scene object: the texture slots and the window, with every effect of the
// show as an operation. Each operation is defined in the file of its subsystem
// (scenes/, compose/, timeline/); the resources are made in assets/DemoScene.cpp.
#pragma once

#include "assets/FrameGeometry.h"
#include "assets/Mesh.h"
#include "assets/Texture.h"

class GlWindow;
struct FramePaths;

class DemoScene {
public:
    static constexpr int slotCount = 512;
    static constexpr int filledSlots = 25; // slots 0-24 hold a texture once loading succeeded

    // scaledFrame: the frame drawn at the window's size, its targets made for the
    // window's size now, rather than for 640x480.
    explicit DemoScene(GlWindow* window, bool scaledFrame = false);
    virtual ~DemoScene();

    // Render-state helpers
    void setLinearFog(const float* colour, float fogEnd);
    void setPerspective(float fovDegrees, float nearPlane, float farPlane);
    void resetTextureUnits();

    // Environment-mapped material
    void beginEnvMap(int ms);
    void beginEnvMapAlt(int ms);
    void beginEnvMapFixed(int ms);

    // Camera path and 3D scenes (times in show milliseconds, beats as the timeline's),
    // each taking the shortcuts `paths` allows
    void applyCameraPath(float beat);
    void drawRingBand(int segments, double startAngle, double alpha, double radius, double z0, double z1,
                      double s0, double s1, double t0, double t1, Texture* texture, const FramePaths& paths);
    void renderRingTunnel(int ms, const FramePaths& paths);
    void renderPulseRings(int ms, float brightness, const FramePaths& paths);
    void renderZoomSwarm(int ms, float beat, const FramePaths& paths);
    void drawTileQuad(float shade, Texture* texture);
    void renderTileRings(float beat, float shade, const FramePaths& paths);
    void renderFogTunnel(int ms, const FramePaths& paths);
    void renderSpinningMesh(int ms);

    // Spinning flashes
    void drawBeatFlashes(float beat, float strength);

    // The whole frame
    void renderFrame(int ms);
    // The frame's layout in the window as it is now.
    FrameGeometry layout() const;
    // A scaled frame whose window changed size (a switch between fullscreen and a
    // window) gets targets made anew for it, black; its layout would not fit them.
    void followWindowSize();

    Texture* textures[slotCount]; // slots below filledSlots filled by the constructor
    GlWindow* window;             // not owned
    bool scaledFrame;
    bool anySizeTextures; // the driver takes textures whose sides are not powers of two
    double frameScale;    // of a scaled frame, fixed when its targets were made

private:
    void makeTargets();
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
