// Mesh preparation and drawing: smooth vertex normals, the display list and the
// immediate-mode triangles both drawing ways send.
#include "assets/Mesh.h"

#include <cmath>

namespace {

// Sums build up in double; storeUnit narrows them to float only once they are normalised.
struct Sum {
    double x = 0, y = 0, z = 0;
};

// Unit vector of `v`, or (0, 0, 1) when its length is exactly zero.
void storeUnit(const Sum& v, float* out)
{
    double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0) {
        out[0] = 0.0f;
        out[1] = 0.0f;
        out[2] = 1.0f;
        return;
    }
    out[0] = float(v.x / length);
    out[1] = float(v.y / length);
    out[2] = float(v.z / length);
}

} // namespace

// Needs the arrays allocated and every corner index below vertexCount, and must run before a
// display list is compiled, since the list captures the normals.
void Mesh::computeNormals()
{
    std::vector<Sum> sums(static_cast<size_t>(vertexCount));
    for (int f = 0; f < faceCount; ++f) {
        const int* v = faces[size_t(f)].vertices;
        const float* p0 = &positions[size_t(v[0]) * 3];
        const float* p1 = &positions[size_t(v[1]) * 3];
        const float* p2 = &positions[size_t(v[2]) * 3];
        double e1[3] = {double(p1[0]) - p0[0], double(p1[1]) - p0[1], double(p1[2]) - p0[2]};
        double e2[3] = {double(p2[0]) - p0[0], double(p2[1]) - p0[1], double(p2[2]) - p0[2]};
        // Cross product e1 x e2: corners (0,0,0), (1,0,0), (0,1,0) give (0, 0, 1), so the normal
        // points to the side from which the corners run counter-clockwise.
        Sum n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        float* normal = &faceNormals[size_t(f) * 3];
        // Normalised before summing, so a large face weighs no more at a vertex than a small one.
        storeUnit(n, normal);
        // Faces are visited in order, so each vertex sums its faces in face order;
        // a vertex at two corners of one face takes that face once.
        for (int c = 0; c < 3; ++c) {
            if ((c > 0 && v[c] == v[0]) || (c > 1 && v[c] == v[1]))
                continue;
            Sum& s = sums[size_t(v[c])];
            s.x += normal[0];
            s.y += normal[1];
            s.z += normal[2];
        }
    }
    // A vertex no face uses still has a zero sum and gets (0, 0, 1).
    for (int k = 0; k < vertexCount; ++k)
        storeUnit(sums[size_t(k)], &vertexNormals[size_t(k) * 3]);
}

void Mesh::buildDisplayList()
{
    displayList = glGenLists(1);
    // Compiling copies the vertex data without drawing it; later changes to the arrays don't reach
    // the list.
    glNewList(displayList, GL_COMPILE);
    drawImmediate();
    glEndList();
}

void Mesh::drawList()
{
    glCallList(displayList);
}

void Mesh::drawImmediate()
{
    sendTriangles(false);
}

void Mesh::drawListLastFirst()
{
    // Zero is never a valid list name, so it marks the list as not made yet; load moves in a mesh
    // with zero here, which forces a new one.
    if (lastFirstList == 0) {
        lastFirstList = glGenLists(1);
        glNewList(lastFirstList, GL_COMPILE);
        sendTriangles(true);
        glEndList();
    }
    glCallList(lastFirstList);
}

void Mesh::sendTriangles(bool lastFirst) const
{
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < faceCount; ++i) {
        // With three faces, lastFirst sends 2, 1, 0; corner order within a face stays, and so does
        // its winding.
        const MeshFace& face = faces[size_t(lastFirst ? faceCount - 1 - i : i)];
        for (int c = 0; c < 3; ++c) {
            size_t v = size_t(face.vertices[c]) * 3;
            // Coordinate and normal come first because glVertex3f takes whatever is current.
            glTexCoord2f(face.texCoords[c][0], face.texCoords[c][1]);
            glNormal3f(vertexNormals[v], vertexNormals[v + 1], vertexNormals[v + 2]);
            glVertex3f(positions[v], positions[v + 1], positions[v + 2]);
        }
    }
    glEnd();
}

void Mesh::leaveLastCorner() const
{
    // An empty mesh sends no corner, so the current state stays; the index below would also wrap.
    if (faceCount == 0)
        return;
    const MeshFace& face = faces[size_t(faceCount) - 1];
    const size_t v = size_t(face.vertices[2]) * 3;
    glTexCoord2f(face.texCoords[2][0], face.texCoords[2][1]);
    glNormal3f(vertexNormals[v], vertexNormals[v + 1], vertexNormals[v + 2]);
}
