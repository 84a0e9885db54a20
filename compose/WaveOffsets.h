// The waves' coordinates as per-pixel offsets in a float texture, so that one quad can
// draw what the grid's 2048 triangles would.
#pragma once

#include <GL/gl.h>
#include <vector>

struct StackedTexture;

// A wave's coordinates are the band position plus an offset that depends on the
// column alone (t) and one that depends on the row alone (s), each linear between
// grid lines: every triangle of the grid interpolates just that. So one quad can
// draw the waves, with the offsets at the pixels' centres looked up from a float
// texture; on a software rasterizer that spares shading the blocks along the grid's
// 2048 triangle edges twice. The coordinates differ from the grid's in the last bits.
class WaveOffsets {
public:
    // The offsets of a band of width x height fit one texture of the driver's.
    static bool fit(int width, int height)
    {
        static const GLint largest = [] {
            GLint size = 0;
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
            return size;
        }();
        return sideFor(width, height) <= largest;
    }

    // Fills and binds the offsets of up to eight waves over a band of width x height.
    void load(const StackedTexture* const* waves, int count, int width, int height);
    int width() const { return side; }

private:
    static int sideFor(int width, int height);

    GLuint name = 0;
    int side = 0;
    std::vector<float> texels;
};
