// Conversion of real-valued meshes into the 16-bit mesh format.
#include "tools/mesh/FloatMesh.h"

#include <algorithm>
#include <cmath>

// Collects a mesh in doubles and rounds it into the 16-bit form. The index returned for each added
// vertex is what the corners of later triangles refer to. Nothing is checked while adding:
// quantise tests the counts, settles one scale for all three axes, then converts positions and
// faces. It stops at the first value that does not fit, and *out may then be partly filled.
int FloatMesh::addVertex(Vec3 p)
{
    positions.push_back(p);
    return int(positions.size()) - 1;
}

void FloatMesh::addTriangle(Corner a, Corner b, Corner c)
{
    triangles.push_back({a, b, c});
}

namespace {

double largestCoordinate(const FloatMesh& mesh)
{
    double m = 0;
    for (const Vec3& p : mesh.positions)
        m = std::max({m, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return m;
}

bool toInt16(double v, int16_t* out)
{
    const double r = std::round(v);
    // The range is tested after rounding, so 32767.4 fits and 32767.5 does not. Written as a
    // negation, the test also refuses NaN, for which each comparison is false.
    if (!(r >= -32768 && r <= 32767))
        return false;
    *out = int16_t(r);
    return true;
}

} // namespace

bool quantise(const FloatMesh& mesh, const QuantiseOptions& options, Ob3Mesh* out, std::string* error)
{
    if (mesh.positions.size() > ob3MaxCount || mesh.triangles.size() > ob3MaxCount) {
        *error = "mesh has " + std::to_string(mesh.positions.size()) + " vertices and " +
                 std::to_string(mesh.triangles.size()) + " triangles; the format holds at most 65535 of each";
        return false;
    }
    double scale = options.scale;
    if (options.fit) {
        const double largest = largestCoordinate(mesh);
        // Fitting replaces options.scale. With a largest coordinate of 2 and fitSize 34 the scale
        // is 17, and -2 becomes -34. A mesh that is empty or lies wholly at the origin has nothing
        // to divide by and keeps scale 1.
        scale = largest > 0 ? options.fitSize / largest : 1;
    }
    out->vertices.resize(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3& p = mesh.positions[i];
        Ob3Vertex& v = out->vertices[i];
        if (!toInt16(p.x * scale, &v.x) || !toInt16(p.y * scale, &v.y) || !toInt16(p.z * scale, &v.z)) {
            *error = "vertex " + std::to_string(i + 1) + " falls outside the 16-bit range at scale " +
                     std::to_string(scale) + "; choose a smaller scale";
            return false;
        }
    }
    out->faces.resize(mesh.triangles.size());
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        Ob3Face& f = out->faces[i];
        for (int c = 0; c < 3; ++c) {
            const Corner& corner = mesh.triangles[i][c];
            if (corner.vertex < 0 || size_t(corner.vertex) >= mesh.positions.size()) {
                *error = "triangle " + std::to_string(i + 1) + " names a missing vertex";
                return false;
            }
            // The cast loses nothing: with at most 65535 vertices, the highest index that passes
            // the check is 65534.
            f.vertices[c] = uint16_t(corner.vertex);
            // One unit is 256 steps, and t is flipped on the way: t = 1 is stored as 0, t = 0.25
            // as 192.
            if (!toInt16(corner.s * 256, &f.texCoords[2 * c]) ||
                !toInt16((1 - corner.t) * 256, &f.texCoords[2 * c + 1])) {
                *error = "triangle " + std::to_string(i + 1) + " has a texture coordinate beyond ±128";
                return false;
            }
        }
    }
    return true;
}
