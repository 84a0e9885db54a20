// Instances outside the view volume: which spheres may be skipped, and that skipping
// them leaves the scenes' pictures and state exactly as drawing them does.
#define GL_GLEXT_PROTOTYPES 1
#include "render/FramePaths.h"
#include "scenes/ViewVolume.h"

#include "beat/Beat.h"
#include "platform/GlWindow.h"
#include "tests/scenes/SceneWorld.h"
#include "scenes/SceneDrawing.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Matrix = std::array<double, 16>; // column-major, as GL holds it

Matrix identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix operator*(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m[size_t(c * 4 + r)] += a[size_t(k * 4 + r)] * b[size_t(c * 4 + k)];
    return m;
}

Matrix perspective(double fovDegrees, double aspect, double nearPlane, double farPlane)
{
    const double f = 1 / std::tan(fovDegrees * M_PI / 360);
    Matrix m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    m[11] = -1;
    m[14] = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    return m;
}

Matrix translate(double x, double y, double z)
{
    Matrix m = identity();
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

Matrix scale(double x, double y, double z)
{
    Matrix m = identity();
    m[0] = x, m[5] = y, m[10] = z;
    return m;
}

Matrix rotateY(double degrees)
{
    const double a = degrees * M_PI / 180;
    Matrix m = identity();
    m[0] = std::cos(a), m[8] = std::sin(a), m[2] = -std::sin(a), m[10] = std::cos(a);
    return m;
}

const scenes::BoundingSphere unit{{0, 0, 0}, 1};

// The 95-degree lens of the scenes at 4:3; the eye looks down -z.
TEST(ViewVolume, SkipsOnlySpheresWhollyOutsideOnePlane)
{
    const scenes::ViewVolume lens(perspective(95, 4.0 / 3, 0.1, 10000).data());
    // At depth 100 the view reaches about 145 to the side and 109 up.
    struct Case {
        const char* name;
        Matrix modelview;
        scenes::BoundingSphere sphere;
        bool excluded;
    } cases[] = {
        {"in front", translate(0, 0, -100), unit, false},
        {"behind the eye", translate(0, 0, 100), unit, true},
        {"around the eye", identity(), unit, false},
        {"through the near plane", translate(0, 0, 0.5), unit, false},
        {"just behind the near plane", translate(0, 0, 0.5), {{0, 0, 0}, 0.35}, true},
        {"past the left edge", translate(-150, 0, -100), unit, true},
        {"across the left edge", translate(-145, 0, -100), {{0, 0, 0}, 3}, false},
        {"above, reaching in", translate(0, 112, -100), {{0, 0, 0}, 3}, false},
        {"above", translate(0, 120, -100), {{0, 0, 0}, 3}, true},
        {"past the far plane", translate(0, 0, -10010), {{0, 0, 0}, 5}, true},
        {"across the far plane", translate(0, 0, -10003), {{0, 0, 0}, 5}, false},
        // The centre lies outside, the stretched bar reaches into view.
        {"stretched into view", translate(-160, 0, -100) * scale(20, 1, 1), unit, false},
        {"stretched along the edge", translate(-200, 0, -100) * scale(1, 1, 20), unit, true},
        {"turned into view", translate(-160, 0, -100) * rotateY(90) * scale(1, 1, 20), unit, false},
        {"off-centre sphere", translate(-160, 0, -100), {{20, 0, 0}, 1}, false},
        {"small, scaled up", translate(0, 0, 100) * scale(200, 200, 200), unit, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lens.excludes(c.sphere, c.modelview.data()), c.excluded) << c.name;
}

// Pipeline statistics of one call: primitives sent and fragments shaded. (Primitives
// through clipping are no measure: outside the viewport a guard band may pass them on.)
struct Primitives {
    GLuint64 sent = 0, fragments = 0;
};

bool hasStatistics()
{
    return extensionListHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                            "GL_ARB_pipeline_statistics_query");
}

Primitives counted(const std::function<void()>& draw)
{
    Primitives p;
    for (auto [kind, value] : {std::pair{GLenum(GL_PRIMITIVES_SUBMITTED_ARB), &p.sent},
                               std::pair{GLenum(GL_FRAGMENT_SHADER_INVOCATIONS_ARB), &p.fragments}}) {
        GLuint query = 0; // a query object keeps the kind it was first used for
        glGenQueries(1, &query);
        glBeginQuery(kind, query);
        draw();
        glEndQuery(kind);
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, value);
        glDeleteQueries(1, &query);
    }
    return p;
}

// A scene pass whose current texture coordinate and normal no scene leaves, so that
// a test sees what the scene left of them.
void beginMarkedPass(SceneWorld& w)
{
    w.beginPass(0.3f, 0.3f, 0.3f);
    setPerspective(*w.scene, 95, 0.1f, 10000);
    glTexCoord2f(-7, -7);
    glNormal3f(-7, -7, -7);
}

struct Drawn {
    std::vector<uint8_t> pass;
    std::array<GLfloat, 4> texCoord{};
    std::array<GLfloat, 3> normal{};
    Primitives primitives;
};

// Culling off and on: the same picture, the same current texture coordinate and
// normal, and the same fragments shaded, from fewer primitives sent.
TEST(ViewVolume, SkippedInstancesLeaveThePictureAndStateAsDrawn)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    struct Case {
        const char* name;
        double beat;
        std::function<void(DemoScene&, int, float, const FramePaths&)> draw;
    } cases[] = {
        {"fog tunnel rings and grid", 420.5,
         [](DemoScene& d, int ms, float, const FramePaths& p) { renderFogTunnel(d, ms, p); }},
        {"fog tunnel grid", 100.5, [](DemoScene& d, int ms, float, const FramePaths& p) { renderFogTunnel(d, ms, p); }},
        {"zoom swarm", 421.5, [](DemoScene& d, int ms, float b, const FramePaths& p) { renderZoomSwarm(d, ms, b, p); }},
        {"zoom swarm, lit", 325.5,
         [](DemoScene& d, int ms, float b, const FramePaths& p) { renderZoomSwarm(d, ms, b, p); }},
        {"tile rings", 500.5, [](DemoScene& d, int, float b, const FramePaths& p) { renderTileRings(d, b, 1, p); }},
        {"tile rings, narrow lens", 270.3, [](DemoScene& d, int, float b, const FramePaths& p) {
             setPerspective(d, 25, 0.1f, 10000);
             renderTileRings(d, b, 0.5f, p);
         }},
    };
    int skippedSomewhere = 0;
    for (const Case& c : cases) {
        Drawn drawn[2];
        for (bool culling : {false, true}) {
            const int ms = msAtBeat(c.beat);
            auto once = [&] {
                beginMarkedPass(*w);
                FramePaths paths;
                paths.cullInstances = culling;
                c.draw(*w->scene, ms, float(c.beat), paths);
            };
            Drawn& d = drawn[culling];
            if (hasStatistics())
                d.primitives = counted(once);
            once();
            glGetFloatv(GL_CURRENT_TEXTURE_COORDS, d.texCoord.data());
            glGetFloatv(GL_CURRENT_NORMAL, d.normal.data());
            d.pass = w->readPass();
        }
        EXPECT_EQ(drawn[0].pass, drawn[1].pass) << c.name;
        EXPECT_EQ(drawn[0].texCoord, drawn[1].texCoord) << c.name;
        EXPECT_EQ(drawn[0].normal, drawn[1].normal) << c.name;
        EXPECT_EQ(drawn[0].primitives.fragments, drawn[1].primitives.fragments) << c.name;
        EXPECT_LE(drawn[1].primitives.sent, drawn[0].primitives.sent) << c.name;
        skippedSomewhere += drawn[1].primitives.sent < drawn[0].primitives.sent;
    }
    if (hasStatistics()) {
        EXPECT_GT(skippedSomewhere, 2) << "hardly anything was skipped: the cases test nothing";
    }
}

} // namespace

namespace {

// The spinning mesh's clear wipes the fog tunnel's picture: with its bars left out the
// pass and the state left for the layers after are the same, and no bar is sent.
TEST(FogTunnel, CoveredByTheSpinningMeshLeavesThePassAndStateAsDrawn)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    for (double beat : {351.5, 421.5, 559.5}) {
        const int ms = msAtBeat(beat);
        struct Left {
            std::vector<uint8_t> pass;
            std::array<GLfloat, 4> texCoord{}, fogColour{}, clearColour{};
            std::array<GLfloat, 3> normal{};
            GLfloat fogEnd = 0;
            GLuint64 fogTunnelPrimitives = 0;
        } left[2];
        for (bool covered : {false, true}) {
            Left& l = left[covered];
            beginMarkedPass(*w);
            FramePaths paths;
            paths.skipCovered = covered;
            if (hasStatistics())
                l.fogTunnelPrimitives = counted([&] { renderFogTunnel(*w->scene, ms, paths); }).sent;
            else
                renderFogTunnel(*w->scene, ms, paths);
            glGetFloatv(GL_CURRENT_TEXTURE_COORDS, l.texCoord.data());
            glGetFloatv(GL_CURRENT_NORMAL, l.normal.data());
            renderSpinningMesh(*w->scene, ms + 5000);
            glGetFloatv(GL_FOG_COLOR, l.fogColour.data());
            glGetFloatv(GL_COLOR_CLEAR_VALUE, l.clearColour.data());
            glGetFloatv(GL_FOG_END, &l.fogEnd);
            l.pass = w->readPass();
        }
        EXPECT_EQ(left[0].pass, left[1].pass) << beat;
        EXPECT_EQ(left[0].texCoord, left[1].texCoord) << beat;
        EXPECT_EQ(left[0].normal, left[1].normal) << beat;
        EXPECT_EQ(left[0].fogColour, left[1].fogColour) << beat;
        EXPECT_EQ(left[0].clearColour, left[1].clearColour) << beat;
        EXPECT_EQ(left[0].fogEnd, left[1].fogEnd) << beat;
        if (hasStatistics()) {
            EXPECT_EQ(left[1].fogTunnelPrimitives, 0u) << beat;
            EXPECT_GT(left[0].fogTunnelPrimitives, 0u) << beat;
        }
    }
}

std::vector<GLuint> readPassDepth()
{
    std::vector<GLuint> depth(size_t(512) * 256);
    glFinish();
    glReadPixels(0, 0, 512, 256, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth.data());
    return depth;
}

// Sent last first under GL_LEQUAL, the bars leave the colour, the depth the later
// layers test against and the state as sent in order: where bars meet or lie on one
// another at these beats, several fragments share a pixel's nearest depth, and the
// first sent must win.
TEST(FogTunnel, BarsSentLastFirstLeaveThePassDepthAndStateAsSentInOrder)
{
    SceneWorld* w = SceneWorld::get();
    TROX_REQUIRE_SCENE(w);
    struct Left {
        std::vector<uint8_t> pass;
        std::vector<GLuint> depth;
        std::array<GLfloat, 4> texCoord{};
        std::array<GLfloat, 3> normal{};
        GLint depthFunc = 0;
    };
    // Rings and grid, the grid alone, and the beats where bars meet most.
    for (double beat : {420.5, 100.5, 58.0, 134.0, 248.0}) {
        for (bool culling : {false, true}) {
            Left left[2];
            for (bool lastFirst : {false, true}) {
                Left& l = left[lastFirst];
                beginMarkedPass(*w);
                FramePaths paths;
                paths.cullInstances = culling;
                paths.nearestFirst = lastFirst;
                renderFogTunnel(*w->scene, msAtBeat(beat), paths);
                glGetFloatv(GL_CURRENT_TEXTURE_COORDS, l.texCoord.data());
                glGetFloatv(GL_CURRENT_NORMAL, l.normal.data());
                glGetIntegerv(GL_DEPTH_FUNC, &l.depthFunc);
                l.pass = w->readPass();
                l.depth = readPassDepth();
            }
            const std::string name = std::to_string(beat) + (culling ? " culled" : "");
            auto differing = [](const auto& a, const auto& b) {
                size_t n = 0;
                for (size_t i = 0; i < a.size(); ++i)
                    n += a[i] != b[i];
                return n;
            };
            EXPECT_EQ(differing(left[0].pass, left[1].pass), 0u) << "colour bytes, " << name;
            EXPECT_EQ(differing(left[0].depth, left[1].depth), 0u) << "depth values, " << name;
            EXPECT_EQ(left[0].texCoord, left[1].texCoord) << name;
            EXPECT_EQ(left[0].normal, left[1].normal) << name;
            EXPECT_EQ(left[1].depthFunc, GL_LESS) << name;
        }
    }
}

} // namespace
