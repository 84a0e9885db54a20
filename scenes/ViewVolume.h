// Instances wholly outside the view volume make no fragment: skipping them saves a
// software GL the vertex work (transform, clipping, set-up) and changes no pixel.
#pragma once

class Mesh;

namespace scenes {

// A sphere in an instance's object space.
struct BoundingSphere {
    double centre[3];
    double radius;
};

class ViewVolume {
public:
    // The clip volume of `projection` (column-major, as GL holds it).
    explicit ViewVolume(const double* projection);
    // The clip volume of the current projection matrix.
    static ViewVolume current();

    // True when the sphere, placed by `modelview` (column-major), lies wholly on the
    // outer side of one clip plane, with a margin far above float rounding.
    bool excludes(const BoundingSphere& sphere, const double* modelview) const;
    // The same under the current modelview matrix.
    bool excludes(const BoundingSphere& sphere) const;

private:
    double projection[16];
};

// A sphere holding every vertex of the mesh.
BoundingSphere boundingSphere(const Mesh& mesh);

// Copies of one mesh drawn from its display list under the current modelview, each
// skipped, where `culling`, when it lies wholly outside the volume of the projection
// current when this was made. The current texture coordinate and normal are
// left as the last copy in the scene's own order, drawn, would leave them.
class MeshInstances {
public:
    // `hidden`: every copy is skipped, whatever the volume. `lastFirst`: the copies come
    // in the reverse of the scene's order, and each is drawn with its triangles last first.
    MeshInstances(Mesh& mesh, bool culling, bool hidden = false, bool lastFirst = false);
    ~MeshInstances();
    MeshInstances(const MeshInstances&) = delete;
    MeshInstances& operator=(const MeshInstances&) = delete;

    void draw();

    int drawn = 0, skipped = 0;

private:
    Mesh& mesh;
    ViewVolume volume;
    BoundingSphere bounds;
    bool culling;
    bool hidden;
    bool lastFirst;
    bool lastSkipped = false;
};

} // namespace scenes
