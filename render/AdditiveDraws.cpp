// Additive draws that can be skipped or blended without the alpha multiply, decided
// from the current GL state so that the pixels stay exactly those of the full draw.
#include "render/AdditiveDraws.h"

#include "assets/Texture.h"
#include "render/BlendedTerm.h"

#include <GL/gl.h>
#include <algorithm>

namespace {

GLint integerState(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The framebuffer rounds a contribution this small to nothing, in any channel.
bool negligible(float alpha)
{
    GLint bits = 0;
    for (GLenum channel : {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS})
        bits = std::max(bits, integerState(channel));
    return blendsToNothing(alpha, bits);
}

bool addsSourceTimesAlpha()
{
    return glIsEnabled(GL_BLEND) && integerState(GL_BLEND_SRC_RGB) == GL_SRC_ALPHA
        && integerState(GL_BLEND_SRC_ALPHA) == GL_SRC_ALPHA && integerState(GL_BLEND_DST_RGB) == GL_ONE
        && integerState(GL_BLEND_DST_ALPHA) == GL_ONE && integerState(GL_BLEND_EQUATION_RGB) == GL_FUNC_ADD
        && integerState(GL_BLEND_EQUATION_ALPHA) == GL_FUNC_ADD;
}

// Unit 0 alone, so the fragment alpha is the colour's, scaled by the texel's alpha
// under GL_MODULATE. `exact`: it must be the colour's alone, so no texture alpha at all.
bool alphaIsTheColours(const Texture& texture, bool exact)
{
    if (glIsEnabled(GL_LIGHTING) || integerState(GL_ACTIVE_TEXTURE) != GL_TEXTURE0)
        return false;
    glActiveTexture(GL_TEXTURE1);
    const bool secondUnit = glIsEnabled(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    if (secondUnit)
        return false;
    if (!glIsEnabled(GL_TEXTURE_2D))
        return true;
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    const bool opaqueTexels = texture.internalFormat == GL_RGB;
    return (mode == GL_MODULATE && (opaqueTexels || !exact)) || (mode == GL_REPLACE && opaqueTexels);
}

} // namespace

bool invisibleAdditive(float alpha, const Texture& texture)
{
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    // Texel alpha under GL_MODULATE can only make an invisible draw fainter.
    return negligible(alpha) && !depthWrites && addsSourceTimesAlpha() && alphaIsTheColours(texture, false);
}

bool addsTexelsTimesAlpha(const Texture& texture)
{
    return addsSourceTimesAlpha() && alphaIsTheColours(texture, true);
}

PlainAdditiveBlend::PlainAdditiveBlend(const FramePaths& paths, float alpha, const Texture& texture)
    : plain(paths.plainFullWeight && alpha == 1.0f && addsSourceTimesAlpha() && alphaIsTheColours(texture, true))
{
    if (plain)
        glBlendFunc(GL_ONE, GL_ONE);
}

PlainAdditiveBlend::~PlainAdditiveBlend()
{
    if (plain)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}
