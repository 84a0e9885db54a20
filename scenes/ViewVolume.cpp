// Clip planes pulled back into an instance's object space, where the bounding sphere
// stays a sphere whatever the modelview scales, turns or shears.
#include "scenes/ViewVolume.h"

#include "assets/Mesh.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

namespace scenes {

ViewVolume::ViewVolume(const double* matrix)
{
    std::copy(matrix, matrix + 16, projection);
}

ViewVolume ViewVolume::current()
{
    double matrix[16];
    glGetDoublev(GL_PROJECTION_MATRIX, matrix);
    return ViewVolume(matrix);
}

bool ViewVolume::excludes(const BoundingSphere& sphere, const double* modelview) const
{
    // Row r of projection x modelview; clip coordinates are these rows times (x, y, z, 1).
    double rows[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += projection[k * 4 + r] * modelview[c * 4 + k];
            rows[r][c] = sum;
        }
    const double* x = sphere.centre;
    // Inside is w + x, w - x, w + y, w - y, w + z, w - z all at least 0.
    for (int axis = 0; axis < 3; ++axis)
        for (double side : {1.0, -1.0}) {
            double plane[4];
            for (int c = 0; c < 4; ++c)
                plane[c] = rows[3][c] + side * rows[axis][c];
            const double normal = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
            const double at = plane[0] * x[0] + plane[1] * x[1] + plane[2] * x[2] + plane[3];
            // The GL forms the same values in floats: a relative margin of 1e-4 on every
            // term is thousands of times its rounding.
            const double scale = normal * (std::fabs(x[0]) + std::fabs(x[1]) + std::fabs(x[2]) + sphere.radius)
                + std::fabs(plane[3]);
            if (at + normal * sphere.radius < -1e-4 * scale)
                return true;
        }
    return false;
}

bool ViewVolume::excludes(const BoundingSphere& sphere) const
{
    double modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    return excludes(sphere, modelview);
}

BoundingSphere boundingSphere(const Mesh& mesh)
{
    BoundingSphere sphere{{0, 0, 0}, 0};
    if (mesh.vertexCount == 0)
        return sphere;
    double low[3], high[3];
    for (int axis = 0; axis < 3; ++axis)
        low[axis] = high[axis] = mesh.positions[size_t(axis)];
    for (int v = 0; v < mesh.vertexCount; ++v)
        for (int axis = 0; axis < 3; ++axis) {
            const double p = mesh.positions[size_t(v) * 3 + size_t(axis)];
            low[axis] = std::min(low[axis], p);
            high[axis] = std::max(high[axis], p);
        }
    for (int axis = 0; axis < 3; ++axis)
        sphere.centre[axis] = (low[axis] + high[axis]) / 2;
    double farthest = 0;
    for (int v = 0; v < mesh.vertexCount; ++v) {
        double d = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const double e = mesh.positions[size_t(v) * 3 + size_t(axis)] - sphere.centre[axis];
            d += e * e;
        }
        farthest = std::max(farthest, d);
    }
    sphere.radius = std::sqrt(farthest) * (1 + 1e-6);
    return sphere;
}

MeshInstances::MeshInstances(Mesh& mesh, bool culling, bool hidden, bool lastFirst)
    : mesh(mesh), volume(ViewVolume::current()), bounds(boundingSphere(mesh)), culling(culling), hidden(hidden),
      lastFirst(lastFirst)
{
}

MeshInstances::~MeshInstances()
{
    // Sent last first, the scene's last copy went out first and its last corner first.
    if (lastSkipped || (lastFirst && drawn + skipped > 0))
        mesh.leaveLastCorner();
}

void MeshInstances::draw()
{
    lastSkipped = hidden || (culling && volume.excludes(bounds));
    if (lastSkipped) {
        ++skipped;
        return;
    }
    ++drawn;
    if (lastFirst)
        mesh.drawListLastFirst();
    else
        mesh.drawList();
}

} // namespace scenes
