// One GL 2D texture with the pixel buffer it was made from: a picture, or an
// empty render target filled from the framebuffer every frame.
#pragma once

#include <GL/gl.h>
#include <cstdint>

class Texture {
public:
    // A render target; when its buffer cannot be had, `pixels` is null and no GL
    // texture is made.
    Texture(int width, int height);
    // A picture; takes over `pixels`, which must come from new[].
    Texture(uint8_t* pixels, int width, int height, int bitsPerPixel, int filterLevel);
    ~Texture(); // frees the buffer and the GL name; needs the context current
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    void upload();
    void bind();
    void applyParameters();
    // Level 0 from the framebuffer rectangle of the texture's size at (x, y).
    void copyFromFramebuffer(int x = 0, int y = 0);
    void setRepeat(bool repeat);

    uint8_t* pixels;       // height rows of width pixels, 3 or 4 bytes each; first row is t = 0
    GLenum format;         // GL_RGB or GL_RGBA: the layout of pixels
    int width;             // pixels
    int height;            // pixels
    bool uploaded;         // the GL image is defined
    GLuint glName;
    bool linear;           // GL_LINEAR, else GL_NEAREST
    bool mipmapped;        // minification through GLU's mipmaps
    bool repeat;           // GL_REPEAT, else GL_CLAMP
    GLenum internalFormat;
};
