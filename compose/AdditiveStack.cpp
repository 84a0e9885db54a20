// Additive overlays summed in multitextured passes, added to the framebuffer
// unweighted. The shader does per term what a blended pass does in 8 bits: the texel
// rounded to a step as the framebuffer's conversion rounds it (ties to even), times
// the alpha's step in the blend's 8-bit product; the sum of such terms is the
// framebuffer's after the passes, short of the clamp.
#define GL_GLEXT_PROTOTYPES 1
#include "compose/AdditiveStack.h"

#include "assets/Texture.h"
#include "compose/GridDistortions.h"
#include "compose/ScreenSetup.h"
#include "compose/StackPrograms.h"
#include "compose/WaveOffsets.h"
#include "platform/GlWindow.h"
#include "render/BlendedTerm.h"
#include "render/ShaderProgram.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int maxUnits = maxStackUnits;
constexpr int cells = waveGridCells;
using Coordinates = std::array<float, waveGridVertices * 2>;

// The grid's quads in the order overlayWave sends them, as indices of its vertices.
const std::array<GLushort, cells * cells * 4>& quadIndices()
{
    static const auto indices = [] {
        std::array<GLushort, cells * cells * 4> out{};
        size_t i = 0;
        auto at = [](int c, int m) { return GLushort(m * (cells + 1) + c); };
        for (int m = cells; m >= 1; --m)
            for (int c = 0; c < cells; ++c) {
                out[i++] = at(c, m);
                out[i++] = at(c + 1, m);
                out[i++] = at(c + 1, m - 1);
                out[i++] = at(c, m - 1);
            }
        return out;
    }();
    return indices;
}

// Whole textures go out as the single quad overlayAdditive draws, so that every
// fragment interpolates as it does there; a grid's inner edges would split ties
// between cells otherwise.
struct SingleQuad {
    float xy[8];
    float st[8];
};

SingleQuad singleQuad(int width, int height)
{
    const float w = float(width), h = float(height);
    return {{0.0f, 0.0f, w, 0.0f, w, h, 0.0f, h}, {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f}};
}

void setUnit(int unit, const StackedTexture& layer, const float* st)
{
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    layer.texture->bind();
    for (GLenum coordinate : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
        glDisable(coordinate);
    glClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, st);
}

// One unit of a pass: a texture sampled once at a layer's coordinates, and the
// alpha steps of every term that adds it there (the glow stack's echo, the mouth
// drawn twice).
constexpr int maxTermsPerFetch = 4;

struct Fetch {
    const StackedTexture* layer;
    int terms;
    float weight[maxTermsPerFetch];
};

bool sameFetch(const StackedTexture& a, const StackedTexture& b)
{
    return a.texture == b.texture && a.wave == b.wave
        && (!a.wave || (a.waveT == b.waveT && a.waveS == b.waveS && a.phase == b.phase));
}

int fetchesOf(const StackedTexture* layers, int count, Fetch* fetches)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        Fetch* f = fetches;
        while (f < fetches + n && !(f->terms < maxTermsPerFetch && sameFetch(*f->layer, layers[i])))
            ++f;
        if (f == fetches + n) {
            *f = Fetch{&layers[i], 0, {}};
            ++n;
        }
        f->weight[f->terms++] = blendAlphaSteps(layers[i].alpha);
    }
    return n;
}

Terms termsOf(const Fetch* fetches, int count)
{
    Terms terms;
    for (int u = 0; u < count; ++u)
        terms += char('0' + fetches[u].terms);
    return terms;
}

GLuint useWeights(const Fetch* fetches, int count, bool offsets = false)
{
    GLfloat weights[maxUnits * maxTermsPerFetch];
    int w = 0;
    for (int u = 0; u < count; ++u)
        for (int k = 0; k < fetches[u].terms; ++k)
            weights[w++] = fetches[u].weight[k];
    const GLuint program = stackProgram(termsOf(fetches, count), offsets);
    glUseProgram(program);
    glUniform1fv(glGetUniformLocation(program, "weight"), w, weights);
    return program;
}

void endPass(int count)
{
    glUseProgram(0);
    for (int u = count - 1; u >= 1; --u) {
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        glDisable(GL_TEXTURE_2D);
    }
}

void drawQuadPass(const Fetch* fetches, int count, const SingleQuad& quad)
{
    useWeights(fetches, count);
    for (int u = 0; u < count; ++u)
        setUnit(u, *fetches[u].layer, quad.st);
    glVertexPointer(2, GL_FLOAT, 0, quad.xy);
    glDrawArrays(GL_QUADS, 0, 4);
    endPass(count);
}

// The grid's quads corner by corner, as overlayWave sends them: shared vertices
// would split the quads into triangles along other diagonals, and the coordinates
// interpolated there differ in the last bit, enough to move a texel past a half step.
using Corners = std::array<float, cells * cells * 8>;

void cornersOf(const Coordinates& grid, Corners& corners)
{
    float* out = corners.data();
    for (GLushort i : quadIndices()) {
        *out++ = grid[2 * i];
        *out++ = grid[2 * i + 1];
    }
}

void drawWavePass(const Fetch* fetches, int count, const Corners& xy)
{
    static std::array<Corners, maxUnits> bent;
    Coordinates st;
    useWeights(fetches, count);
    for (int u = 0; u < count; ++u) {
        const StackedTexture& layer = *fetches[u].layer;
        waveGridCoordinates(layer.waveT, layer.waveS, layer.phase, st.data());
        cornersOf(st, bent[u]);
        setUnit(u, layer, bent[u].data());
    }
    glVertexPointer(2, GL_FLOAT, 0, xy.data());
    glDrawArrays(GL_QUADS, 0, GLsizei(quadIndices().size()));
    endPass(count);
}

// band: the viewport, x, y, width and height.
void drawOffsetWavePass(const Fetch* fetches, int count, const SingleQuad& quad, const GLint* band)
{
    static WaveOffsets offsets;
    // Past the fixed-function units there is no enable to set; the shader needs none.
    glActiveTexture(GLenum(GL_TEXTURE0 + count));
    const StackedTexture* waves[maxUnits];
    for (int u = 0; u < count; ++u)
        waves[u] = fetches[u].layer;
    offsets.load(waves, count, band[2], band[3]);
    const GLuint program = useWeights(fetches, count, true);
    glUniform4f(glGetUniformLocation(program, "band"), GLfloat(band[0]), GLfloat(band[1]), 1.0f / GLfloat(band[2]),
                1.0f / GLfloat(band[3]));
    glUniform1f(glGetUniformLocation(program, "across"), 1.0f / GLfloat(offsets.width()));
    for (int u = 0; u < count; ++u) {
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        fetches[u].layer->texture->bind();
    }
    glVertexPointer(2, GL_FLOAT, 0, quad.xy);
    glDrawArrays(GL_QUADS, 0, 4);
    endPass(count);
}

// The fetches `units` to a pass; a pass whose shared-out program the driver would
// not link goes out a term a unit, with the programs the support check made.
template <typename DrawPass>
void drawFetches(const Fetch* fetches, int count, const StackSupport& support, const DrawPass& drawPass)
{
    for (int first = 0; first < count; first += support.units) {
        const int n = std::min(support.units, count - first);
        if (stackProgram(termsOf(fetches + first, n))) {
            drawPass(fetches + first, n);
            continue;
        }
        Fetch single[maxUnits * maxTermsPerFetch];
        int terms = 0;
        for (int u = first; u < first + n; ++u)
            for (int k = 0; k < fetches[u].terms; ++k)
                single[terms++] = {fetches[u].layer, 1, {fetches[u].weight[k]}};
        for (int from = 0; from < terms; from += support.units)
            drawPass(single + from, std::min(support.units, terms - from));
    }
}

// Whole textures first, then the waves: over one quad where the offsets fit a
// texture, on the grid for mipmapped pictures, whose level of detail follows the
// grid's triangles (a quad's neighbouring pixels across a grid line would pick
// another level).
struct SortedLayers {
    StackedTexture sorted[maxStackedTextures];
    StackedTexture *quads, *quadWaves, *gridWaves, *end;
};

void sortLayers(const StackedTexture* layers, int count, const StackSupport& support, int bandWidth,
                int bandHeight, SortedLayers& out)
{
    const bool offsetsFit = support.waveOffsets && WaveOffsets::fit(bandWidth, bandHeight);
    auto onGrid = [=](const StackedTexture& l) { return l.wave && (!offsetsFit || l.texture->mipmapped); };
    auto onQuad = [=](const StackedTexture& l) { return l.wave && !onGrid(l); };
    const int n = std::min(count, maxStackedTextures);
    out.quads = out.sorted;
    out.quadWaves = std::copy_if(layers, layers + n, out.quads, [](const StackedTexture& l) { return !l.wave; });
    out.gridWaves = std::copy_if(layers, layers + n, out.quadWaves, onQuad);
    out.end = std::copy_if(layers, layers + n, out.gridWaves, onGrid);
}

void drawPasses(const StackedTexture* layers, int count, const StackSupport& support, int width, int height)
{
    static Corners xy;
    GLint band[4];
    glGetIntegerv(GL_VIEWPORT, band);
    SortedLayers s;
    sortLayers(layers, count, support, band[2], band[3], s);
    Fetch fetches[maxStackedTextures];
    const SingleQuad quad = singleQuad(width, height);
    drawFetches(fetches, fetchesOf(s.quads, int(s.quadWaves - s.quads), fetches), support,
                [&](const Fetch* f, int units) { drawQuadPass(f, units, quad); });
    if (s.quadWaves == s.end)
        return;
    Coordinates grid;
    waveGridPositions(width, height, grid.data());
    cornersOf(grid, xy);
    auto gridPass = [&](const Fetch* f, int units) { drawWavePass(f, units, xy); };
    drawFetches(fetches, fetchesOf(s.quadWaves, int(s.gridWaves - s.quadWaves), fetches), support,
                [&](const Fetch* f, int units) {
                    if (stackProgram(termsOf(f, units), true))
                        drawOffsetWavePass(f, units, quad, band);
                    else
                        gridPass(f, units);
                });
    drawFetches(fetches, fetchesOf(s.gridWaves, int(s.end - s.gridWaves), fetches), support, gridPass);
}

// The shared-out programs of one group's passes, as drawFetches asks for them.
void groupPrograms(const StackedTexture* from, const StackedTexture* to, const StackSupport& support, bool offsets,
                   std::vector<StackProgramKey>& out)
{
    Fetch fetches[maxStackedTextures];
    const int count = fetchesOf(from, int(to - from), fetches);
    for (int first = 0; first < count; first += support.units)
        out.push_back({termsOf(fetches + first, std::min(support.units, count - first)), offsets});
}

bool hasExtension(const char* name)
{
    return extensionListHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}


} // namespace

StackSupport additiveStackSupport()
{
    if (!hasExtension("GL_ARB_multitexture"))
        return {StackPath::none, 0};
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    if (units < 2)
        return {StackPath::none, 0};
    const int usable = std::min(int(units), maxUnits);
    if (!hasShaders(usable))
        return {StackPath::none, 0};
    GLint images = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &images);
    return {StackPath::shader, usable, hasExtension("GL_ARB_texture_float") && images > usable};
}

std::vector<StackProgramKey> additiveStackPrograms(const StackedTexture* layers, int count,
                                                   const StackSupport& support, int bandWidth, int bandHeight)
{
    std::vector<StackProgramKey> keys;
    if (support.path != StackPath::shader)
        return keys;
    SortedLayers s;
    sortLayers(layers, count, support, bandWidth, bandHeight, s);
    groupPrograms(s.quads, s.quadWaves, support, false, keys);
    groupPrograms(s.quadWaves, s.gridWaves, support, true, keys);
    groupPrograms(s.gridWaves, s.end, support, false, keys);
    return keys;
}

void drawAdditiveStack(const StackedTexture* layers, int count, const StackSupport& support, int width,
                       int height, const FrameGeometry& frame)
{
    beginLetterbox(width, height, frame);
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(1.0f, 1.0f, 1.0f, 0.0f); // the passes add nothing to the framebuffer's alpha
    glEnableClientState(GL_VERTEX_ARRAY);
    drawPasses(layers, count, support, width, height);
    glPopClientAttrib();
    glPopAttrib();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_DEPTH_TEST);
}
