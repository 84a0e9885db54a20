// Single-quad texture draws: the shrinking blit and the three letterboxed overlays.
#pragma once

class Texture;

// Rows of the window above and below the letterboxed band, pixels.
constexpr int letterboxMargin = 104;

void blitTexture(int width, int height, Texture& texture);
void overlayAdditive(float alpha, int width, int height, Texture& texture);
void overlayAdditiveFrame(float alpha, int width, int height, Texture& texture);
void overlayInvertFrame(float alpha, int width, int height, Texture& texture);

// The frame says when the depth buffer holds nothing but a cleared 1 that the overlays
// leave alone: the depth test of their flat quads (depth 0.5, less-than) then always
// passes, and a software renderer is spared reading the buffer for every fragment.
void setOverlayDepthCleared(bool cleared);

// True when a draw of `texture` in colour alpha 0, under the current state, would leave
// every pixel as it is: an added source weighted by a fragment alpha that can only be
// the colour's, no depth writes. Such draws are skipped after their state is set.
bool invisibleAdditive(float alpha, const Texture& texture);

// While it lives, an additive blend whose source weight is a fragment alpha of
// exactly 1 runs as a plain sum, the same sum without the multiply.
class PlainAdditiveBlend {
public:
    PlainAdditiveBlend(float alpha, const Texture& texture);
    ~PlainAdditiveBlend();
    PlainAdditiveBlend(const PlainAdditiveBlend&) = delete;
    PlainAdditiveBlend& operator=(const PlainAdditiveBlend&) = delete;

private:
    bool plain;
};

// Orthographic projection with y downwards over (0, 0)-(width, height), identity modelview.
void loadScreenOrtho(int width, int height);
