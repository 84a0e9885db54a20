// Instances wholly outside the view volume make no fragment: skipping them saves a
// software GL the vertex work (transform, clipping, set-up) and changes no pixel.
#pragma once

class Mesh;

namespace scenes {

// Whether the scenes skip instances outside the view volume; off unless switched on,
// so that every instance is sent as the scene describes it.
void setInstanceCulling(bool on);
bool instanceCulling();

// Whether the fog tunnel's picture is wholly cleared later in the frame (the spinning
// mesh follows it), so that its bars need not be sent; its state is set all the same.
// Off unless switched on.
void setFogTunnelCovered(bool covered);
bool fogTunnelCovered();

// Whether the fog tunnel sends its bars in the reverse order, each bar's triangles
// last first too, under GL_LEQUAL instead of GL_LESS. Of the fragments at a pixel's
// nearest depth the one sent first still wins (now the last to pass), and the grid's
// rows, sent far to near, now come near to far, so a software renderer's depth test
// turns most hidden fragments away before they are textured. The tunnel clears the
// depth to 1 and no bar comes near the far plane, so no fragment ties with the clear,
// where the two tests would part. Off unless switched on.
void setFogTunnelLastFirst(bool lastFirst);
bool fogTunnelLastFirst();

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
// skipped, while culling is on, when it lies wholly outside the volume of the
// projection current when this was made. The current texture coordinate and normal are
// left as the last copy in the scene's own order, drawn, would leave them.
class MeshInstances {
public:
    // `hidden`: every copy is skipped, whatever the volume. `lastFirst`: the copies come
    // in the reverse of the scene's order, and each is drawn with its triangles last first.
    explicit MeshInstances(Mesh& mesh, bool hidden = false, bool lastFirst = false);
    ~MeshInstances();
    MeshInstances(const MeshInstances&) = delete;
    MeshInstances& operator=(const MeshInstances&) = delete;

    void draw();

    int drawn = 0, skipped = 0;

private:
    Mesh& mesh;
    ViewVolume volume;
    BoundingSphere bounds;
    bool hidden;
    bool lastFirst;
    bool lastSkipped = false;
};

} // namespace scenes
