// The default meshes: size budgets, closed outward-facing surfaces, and the
// centrepiece staying inside the spinning-mesh scene's narrow view.
#include "tools/assets/ShowMeshes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

// Six times the enclosed volume, positive when the faces wind counter-clockwise
// seen from outside, as the show's front faces do.
double signedVolume(const FloatMesh& m)
{
    double v = 0;
    for (const auto& t : m.triangles) {
        const Vec3 &a = m.positions[t[0].vertex], &b = m.positions[t[1].vertex], &c = m.positions[t[2].vertex];
        v += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
    }
    return v;
}

bool closedAndConsistent(const FloatMesh& m)
{
    std::map<std::pair<int, int>, int> edges;
    for (const auto& t : m.triangles)
        for (int c = 0; c < 3; ++c)
            ++edges[{t[c].vertex, t[(c + 1) % 3].vertex}];
    for (const auto& [edge, count] : edges)
        if (count != 1 || edges.count({edge.second, edge.first}) == 0)
            return false;
    return true;
}

struct Rotation {
    double m[3][3];
    Vec3 apply(Vec3 v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
};

// What glRotatef(degrees, x, y, z) multiplies onto a vertex.
Rotation rotation(double degrees, double x, double y, double z)
{
    const double l = std::sqrt(x * x + y * y + z * z);
    x /= l, y /= l, z /= l;
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a), k = 1 - c;
    return {{{x * x * k + c, x * y * k - z * s, x * z * k + y * s},
             {y * x * k + z * s, y * y * k + c, y * z * k - x * s},
             {x * z * k - y * s, y * z * k + x * s, z * z * k + c}}};
}

TEST(ShowMeshes, EachIsAClosedOutwardSurfaceWithinItsTriangleBudget)
{
    const struct {
        const char* name;
        FloatMesh mesh;
        size_t minTriangles, maxTriangles;
    } meshes[] = {
        {"bar crystal", makeCrystalMesh(), 60, 150},
        {"centrepiece", makeKnotMesh(), 2000, 6000},
    };
    for (const auto& m : meshes) {
        SCOPED_TRACE(m.name);
        EXPECT_GE(m.mesh.triangles.size(), m.minTriangles);
        EXPECT_LE(m.mesh.triangles.size(), m.maxTriangles);
        EXPECT_TRUE(closedAndConsistent(m.mesh));
        EXPECT_GT(signedVolume(m.mesh), 0) << "faces must wind outwards, or culling hides the outside";
    }
    const FloatMesh grid = makeGridMesh();
    EXPECT_EQ(289u, grid.positions.size());
    EXPECT_EQ(512u, grid.triangles.size());
}

TEST(ShowMeshes, TheCentrepieceStaysInViewThroughoutItsTumble)
{
    // The scene: eye at z 15 looking down -z through a 25-degree lens at the
    // window's 4:3, the mesh spun about a point 35 below the axis, 200 away.
    const FloatMesh knot = makeKnotMesh();
    const double tanHalf = std::tan(12.5 * M_PI / 180), aspect = 4.0 / 3;
    const Rotation flip = rotation(-180, 1, 0.25, 0);
    double worst = 0;
    for (double beat = 0; beat < 16; beat += 0.37) {
        const int h = int(beat / 2), b = int(beat);
        const Rotation spin = rotation(11.25 * (beat + 35 * h), 0.2, 1, 0.01);
        const Rotation tilts[3] = {rotation((33 * b) % 5, 0, 0, 1), rotation((70 * b) % 3, 0, 1, 0),
                                   rotation((90 * b) % 7, 1, 0, 0)};
        for (const Vec3& p : knot.positions) {
            Vec3 v = flip.apply(p);
            for (int k = 2; k >= 0; --k)
                v = tilts[k].apply(v);
            v = spin.apply(v);
            const double depth = 215 - v.z, x = v.x / (depth * tanHalf * aspect), y = (v.y - 35) / (depth * tanHalf);
            worst = std::max({worst, std::fabs(x), std::fabs(y)});
        }
    }
    EXPECT_LT(worst, 1.0) << "part of the mesh leaves the frame";
    EXPECT_GT(worst, 0.6) << "the mesh looks lost in the frame";
}

TEST(ShowMeshes, TheBarCrystalIsLongestAlongItsYAxis)
{
    // The tunnel stretches the bars and the swarm streaks the copies along the
    // mesh's y axis, so the crystal's length must lie there.
    const FloatMesh crystal = makeCrystalMesh();
    double extent[3] = {0, 0, 0};
    for (const Vec3& p : crystal.positions) {
        extent[0] = std::max(extent[0], std::fabs(p.x));
        extent[1] = std::max(extent[1], std::fabs(p.y));
        extent[2] = std::max(extent[2], std::fabs(p.z));
    }
    EXPECT_GT(extent[1], 1.3 * extent[0]);
    EXPECT_GT(extent[1], 1.3 * extent[2]);
    EXPECT_GT(extent[1], 20) << "coordinates this small lose their shape to rounding";
}

} // namespace
