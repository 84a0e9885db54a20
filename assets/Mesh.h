// A triangle mesh from an .ob3 file: positions, per-corner texture coordinates,
// smooth vertex normals and the display list that draws it.
#pragma once

#include "base/RefString.h"

#include <GL/gl.h>
#include <cstdint>
#include <vector>

struct MeshFace {
    int vertices[3];       // corner 0, 1, 2 vertex indices, each below vertexCount
    int fourth;            // kept from the file; no drawing uses it
    float texCoords[3][2]; // s, t per corner
};

class Mesh {
public:
    Mesh() = default;
    virtual ~Mesh() = default; // the display list is left to the context
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    Mesh(Mesh&&) = default;
    Mesh& operator=(Mesh&&) = default;

    void load(RefString path);
    void allocate(); // sets allocated only when the arrays were had
    void reportError(RefString message);

    void computeNormals();
    void buildDisplayList();
    void drawList();
    void drawImmediate();
    // The same triangles, each with its corners in order, last face first; its list is
    // made on first use.
    void drawListLastFirst();
    // Sets the current texture coordinate and normal as either drawing leaves them.
    void leaveLastCorner() const;

    bool allocated = false;
    GLuint displayList = 0;
    GLuint lastFirstList = 0;
    int vertexCount = 0;              // 0 ... 65535
    int faceCount = 0;                // 0 ... 65535
    std::vector<float> vertexNormals; // vertexCount x 3, unit length
    std::vector<float> faceNormals;   // faceCount x 3, unit length
    std::vector<float> positions;     // vertexCount x 3: x, y, z
    std::vector<MeshFace> faces;      // faceCount

private:
    void sendTriangles(bool lastFirst) const;
};
