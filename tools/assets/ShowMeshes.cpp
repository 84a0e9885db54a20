// Procedural meshes of the default data set.
#include "tools/assets/ShowMeshes.h"

#include <cmath>

namespace {

constexpr double tau = 6.283185307179586;

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 normalise(Vec3 a)
{
    const double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0 ? a * (1 / l) : Vec3{0, 0, 1};
}

// Quads between two rings of n vertices, facing outwards (counter-clockwise seen from outside).
void joinRings(FloatMesh& m, int a, int b, int n, double ta, double tb)
{
    for (int k = 0; k < n; ++k) {
        const int k1 = (k + 1) % n;
        const double s0 = double(k) / n, s1 = double(k + 1) / n;
        m.addTriangle({a + k, s0, ta}, {a + k1, s1, ta}, {b + k1, s1, tb});
        m.addTriangle({a + k, s0, ta}, {b + k1, s1, tb}, {b + k, s0, tb});
    }
}

} // namespace

FloatMesh makeCrystalMesh()
{
    FloatMesh m;
    const int points = 8, n = 2 * points;
    struct Level {
        double y, outer, inner;
    };
    const Level levels[] = {{-23, 17, 9}, {-9, 22, 12}, {9, 22, 12}, {23, 17, 9}};
    int rings[4];
    for (int l = 0; l < 4; ++l) {
        rings[l] = int(m.positions.size());
        for (int k = 0; k < n; ++k) {
            const double a = tau * k / n + (l % 2 ? tau / (4 * n) : 0);
            const double r = k % 2 ? levels[l].inner : levels[l].outer;
            m.addVertex({r * std::cos(a), levels[l].y, -r * std::sin(a)});
        }
    }
    const int bottom = m.addVertex({0, -34, 0}), top = m.addVertex({0, 34, 0});
    for (int l = 0; l < 3; ++l)
        joinRings(m, rings[l], rings[l + 1], n, (levels[l].y + 34) / 68, (levels[l + 1].y + 34) / 68);
    for (int k = 0; k < n; ++k) {
        const int k1 = (k + 1) % n;
        const double s0 = double(k) / n, s1 = double(k + 1) / n;
        m.addTriangle({rings[3] + k, s0, 57.0 / 68}, {rings[3] + k1, s1, 57.0 / 68}, {top, (s0 + s1) / 2, 1});
        m.addTriangle({rings[0] + k1, s1, 11.0 / 68}, {rings[0] + k, s0, 11.0 / 68}, {bottom, (s0 + s1) / 2, 0});
    }
    return m;
}

FloatMesh makeKnotMesh()
{
    FloatMesh m;
    const int along = 130, around = 11, p = 2, q = 3;
    const double scale = 10.5, grow = 1.08; // the knot curve; the whole form
    // The spinning-mesh scene turns the file's frame half a turn about a tilted
    // axis and spins it about a point 35 units below the view axis; centred here,
    // the knot turns about its own middle near the centre of the frame.
    const Vec3 centre{22, -27, 0};
    auto curve = [&](double a) {
        const double r = 2 + std::cos(q * a);
        return Vec3{r * std::cos(p * a), r * std::sin(p * a), -std::sin(q * a)} * scale;
    };
    for (int i = 0; i < along; ++i) {
        const double a = tau * i / along;
        const Vec3 c = curve(a), tangent = normalise(curve(a + 1e-4) - curve(a - 1e-4));
        const Vec3 side = normalise(cross(tangent, c * (1 / scale) + Vec3{0, 0, 0.7}));
        const Vec3 normal = normalise(cross(side, tangent));
        // A tube that swells nine times along its length and carries five ribs;
        // never thin, or its 16-bit corners would bend the normals visibly.
        const double swell = 5.6 + 1.3 * std::cos(9 * a + 0.5) + 0.4 * std::cos(a * 29);
        for (int k = 0; k < around; ++k) {
            const double b = tau * k / around + a * 4;
            const double radius = swell * (1 + 0.14 * std::cos(5 * b - a * 12));
            const Vec3 offset = normal * (radius * std::cos(b)) + side * (radius * std::sin(b));
            m.addVertex((c + offset) * grow + centre);
        }
    }
    for (int i = 0; i < along; ++i) {
        const int a = i * around, b = ((i + 1) % along) * around;
        for (int k = 0; k < around; ++k) {
            const int k1 = (k + 1) % around;
            const double s0 = 4.0 * i / along, s1 = 4.0 * (i + 1) / along, t0 = double(k) / around, t1 = double(k + 1) / around;
            m.addTriangle({a + k, s0, t0}, {b + k1, s1, t1}, {b + k, s1, t0});
            m.addTriangle({a + k, s0, t0}, {a + k1, s0, t1}, {b + k1, s1, t1});
        }
    }
    return m;
}

FloatMesh makeGridMesh()
{
    FloatMesh m;
    const int cells = 16;
    const double spacing = 64;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
            m.addVertex({(i - cells / 2) * spacing, 0, (j - cells / 2) * spacing});
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const int v = j * (cells + 1) + i;
            const double s0 = double(i) / cells, s1 = double(i + 1) / cells, t0 = 1 - double(j) / cells,
                         t1 = 1 - double(j + 1) / cells;
            m.addTriangle({v, s0, t0}, {v + cells + 1, s0, t1}, {v + cells + 2, s1, t1});
            m.addTriangle({v, s0, t0}, {v + cells + 2, s1, t1}, {v + 1, s1, t0});
        }
    return m;
}
