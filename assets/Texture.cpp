// Texture objects: definition, parameters and framebuffer copies of GL 2D textures.
#include "assets/Texture.h"

#include <GL/glu.h>
#include <cstring>
#include <new>

namespace {

// Pixel rows are tightly packed: GL's default 4-byte row alignment would shift every
// row of a picture whose rows are not a multiple of 4 bytes.
class TightRows {
public:
    TightRows()
    {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &saved);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~TightRows() { glPixelStorei(GL_UNPACK_ALIGNMENT, saved); }
    TightRows(const TightRows&) = delete;
    TightRows& operator=(const TightRows&) = delete;

private:
    GLint saved = 4;
};

} // namespace

Texture::Texture(int width, int height)
{
    const size_t bytes = size_t(width) * size_t(height) * 4;
    pixels = new (std::nothrow) uint8_t[bytes];
    uploaded = false;
    this->width = width;
    this->height = height;
    glName = 0;
    format = GL_RGBA;
    internalFormat = GL_RGB;
    mipmapped = false;
    linear = true;
    repeat = true;
    // Callers construct with nothrow new and report a target left without pixels.
    if (!pixels)
        return;
    std::memset(pixels, 0, bytes);
    glGenTextures(1, &glName);
    upload();
}

Texture::Texture(uint8_t* pixels, int width, int height, int bitsPerPixel, int filterLevel)
{
    format = bitsPerPixel == 32 ? GL_RGBA : GL_RGB;
    internalFormat = format;
    this->pixels = pixels;
    this->width = width;
    this->height = height;
    glGenTextures(1, &glName);
    uploaded = false;
    mipmapped = filterLevel >= 3;
    linear = filterLevel > 1;
    repeat = true;
    upload();
}

Texture::~Texture()
{
    glDeleteTextures(1, &glName);
    delete[] pixels;
}

void Texture::upload()
{
    glBindTexture(GL_TEXTURE_2D, glName);
    TightRows rows;
    if (uploaded) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
        return;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    // Runs before uploaded is set, so its bind leaves 2D texturing disabled:
    // drawing code always binds for itself.
    applyParameters();
    uploaded = true;
}

void Texture::bind()
{
    if (!uploaded) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glName);
}

void Texture::applyParameters()
{
    bind();
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    if (mipmapped) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        TightRows rows;
        gluBuild2DMipmaps(GL_TEXTURE_2D, GLint(internalFormat), width, height, format, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    }
}

void Texture::copyFromFramebuffer(int x, int y)
{
    bind();
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    // The copy replaces level 0 only; the older mipmap levels would show through.
    if (mipmapped) {
        mipmapped = false;
        applyParameters();
    }
}

void Texture::setRepeat(bool repeat)
{
    this->repeat = repeat;
    if (!repeat)
        applyParameters();
}
