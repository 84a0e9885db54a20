// The 3D scenes and the render state they share, drawn over the scene's resources.
// Times are show milliseconds, beats the timeline's; each scene takes the shortcuts
// `paths` allows.
#pragma once

class DemoScene;
class Texture;
struct FramePaths;

// Render-state helpers
void setLinearFog(const float* colour, float fogEnd);
void setPerspective(const DemoScene& scene, float fovDegrees, float nearPlane, float farPlane);
void resetTextureUnits(const DemoScene& scene);

// Environment-mapped material
void beginEnvMap(DemoScene& scene, int ms);
void beginEnvMapAlt(DemoScene& scene, int ms);
void beginEnvMapFixed(DemoScene& scene, int ms);

// The camera path, multiplied onto the current modelview
void applyCameraPath(float beat);

// The additive open cylinder the ring scenes build on, and the tile rings' quad
void drawRingBand(int segments, double startAngle, double alpha, double radius, double z0, double z1, double s0,
                  double s1, double t0, double t1, Texture* texture, const FramePaths& paths);
void drawTileQuad(float shade, Texture* texture);

// The scenes
void renderFogTunnel(DemoScene& scene, int ms, const FramePaths& paths);
void renderSpinningMesh(DemoScene& scene, int ms);
void renderRingTunnel(DemoScene& scene, int ms, const FramePaths& paths);
void renderPulseRings(DemoScene& scene, int ms, float brightness, const FramePaths& paths);
void renderTileRings(DemoScene& scene, float beat, float shade, const FramePaths& paths);
void renderZoomSwarm(DemoScene& scene, int ms, float beat, const FramePaths& paths);
