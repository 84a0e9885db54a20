// The .ob3 loader and mesh preparation: value conversions, rejected files,
// vertex normals, and what the two drawing ways send.
#include "assets/Mesh.h"
#include "tests/assets/ReportLog.h"
#include "tests/assets/TestAssets.h"
#include "tests/support/HeadlessGl.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Tests Mesh in the order it is prepared: load reads an .ob3 file and builds its display list,
// computeNormals derives face and vertex normals, and the drawing calls send the corners. File
// tests write bytes into a temporary folder and read failures from reports. The normals and
// drawing tests skip the file and build a mesh with fill, after which they must call
// computeNormals themselves, and buildDisplayList before drawing a list.
std::vector<float> normalOf(const Mesh& mesh, int vertex)
{
    return {mesh.vertexNormals[size_t(vertex) * 3], mesh.vertexNormals[size_t(vertex) * 3 + 1],
            mesh.vertexNormals[size_t(vertex) * 3 + 2]};
}

// A mesh built in memory, prepared without a file.
void fill(Mesh& mesh, const std::vector<std::vector<float>>& positions, const std::vector<std::vector<int>>& faces)
{
    // Both counts must be set before allocate, which takes no arguments and sizes the arrays that
    // are filled next.
    mesh.vertexCount = int(positions.size());
    mesh.faceCount = int(faces.size());
    mesh.allocate();
    for (size_t v = 0; v < positions.size(); ++v)
        for (int c = 0; c < 3; ++c)
            mesh.positions[v * 3 + size_t(c)] = positions[v][size_t(c)];
    for (size_t f = 0; f < faces.size(); ++f)
        for (int c = 0; c < 3; ++c) {
            mesh.faces[f].vertices[c] = faces[f][size_t(c)];
            // The first coordinate tells the corner (0, 0.1, 0.2) and the second the face (0.5,
            // 0.6, and so on), so the drawing test can recognise each corner it gets back.
            mesh.faces[f].texCoords[c][0] = 0.1f * float(c);
            mesh.faces[f].texCoords[c][1] = 0.5f + 0.1f * float(f);
        }
}

class MeshFileTest : public ::testing::Test {
protected:
    HeadlessGl& gl = sharedGl();
    WorkingDir dir{"trox-assets"};
    ReportLog reports;
};

} // namespace

// Positions stay unscaled even at the ends of the 16-bit range. Texture coordinates are divided by
// 256 and the second is taken from 1: 256 gives 1 and 0, -128 gives -0.5 and 1.5, and 64 in the
// second place gives 0.75.
TEST_F(MeshFileTest, ValuesConvertAsTheFormatSaysAndTrailingBytesAreIgnored)
{
    TROX_REQUIRE_GL(gl);
    std::vector<uint8_t> bytes = ob3Bytes({{-32768, 32767, 0}, {1, -2, 3}, {0, 0, -1}},
                                          {{{2, 1, 0}, 65535, {{256, 256}, {-128, -128}, {0, 64}}}});
    // Three bytes beyond what the counts announce; the load must still succeed.
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0x01});
    ASSERT_TRUE(writeFileBytes(dir.path / "data" / "thing.ob3", bytes));

    Mesh mesh;
    mesh.load("data\\thing.ob3");

    EXPECT_TRUE(reports.boxes.empty());
    ASSERT_TRUE(mesh.allocated);
    ASSERT_EQ(3, mesh.vertexCount);
    ASSERT_EQ(1, mesh.faceCount);
    EXPECT_EQ((std::vector<float>{-32768.0f, 32767.0f, 0.0f, 1.0f, -2.0f, 3.0f, 0.0f, 0.0f, -1.0f}), mesh.positions);
    const MeshFace& face = mesh.faces[0];
    EXPECT_EQ(2, face.vertices[0]);
    EXPECT_EQ(1, face.vertices[1]);
    EXPECT_EQ(0, face.vertices[2]);
    // The field is unsigned: read as signed, 65535 would be -1.
    EXPECT_EQ(65535, face.fourth);
    EXPECT_FLOAT_EQ(1.0f, face.texCoords[0][0]);
    EXPECT_FLOAT_EQ(0.0f, face.texCoords[0][1]);
    EXPECT_FLOAT_EQ(-0.5f, face.texCoords[1][0]);
    EXPECT_FLOAT_EQ(1.5f, face.texCoords[1][1]);
    EXPECT_FLOAT_EQ(0.0f, face.texCoords[2][0]);
    EXPECT_FLOAT_EQ(0.75f, face.texCoords[2][1]);
    EXPECT_NE(0u, mesh.displayList);
    EXPECT_TRUE(glIsList(mesh.displayList));
}

// 65535 is the highest count 16 bits can hold, and it would turn negative if read as signed.
TEST_F(MeshFileTest, FullSixteenBitCountsLoad)
{
    TROX_REQUIRE_GL(gl);
    std::vector<Ob3Vertex> vertices(65535);
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {int16_t(i % 200), int16_t(i / 200), int16_t(i % 7)};
    std::vector<Ob3Face> faces(65535);
    for (size_t i = 0; i < faces.size(); ++i) {
        // At most 65532, so a + 2 never passes 65534, the last vertex.
        uint16_t a = uint16_t(i % 65533);
        faces[i] = {{a, uint16_t(a + 1), uint16_t(a + 2)}, 0, {}};
    }
    // The last face would otherwise use vertices 1, 2 and 3. This makes it use the highest valid
    // index.
    faces.back().vertices[2] = 65534;
    ASSERT_TRUE(writeFileBytes(dir.path / "big.ob3", ob3Bytes(vertices, faces)));

    Mesh mesh;
    mesh.load("big.ob3");

    EXPECT_TRUE(reports.boxes.empty());
    EXPECT_EQ(65535, mesh.vertexCount);
    EXPECT_EQ(65535, mesh.faceCount);
    EXPECT_EQ(65534, mesh.faces.back().vertices[2]);
    // The last vertex has x = 65534 % 200 = 134, so the end of the vertex data was read from the
    // right place.
    EXPECT_FLOAT_EQ(float(65534 % 200), mesh.positions[65534 * 3]);
}

// Zero vertices and faces make a valid file: no box, an allocated mesh and a real display list.
TEST_F(MeshFileTest, MeshWithoutFacesCompilesAListThatDrawsNothing)
{
    TROX_REQUIRE_GL(gl);
    ASSERT_TRUE(writeFileBytes(dir.path / "data" / "empty.ob3", ob3Bytes({}, {})));
    Mesh mesh;
    mesh.load("data\\empty.ob3");
    EXPECT_TRUE(reports.boxes.empty());
    EXPECT_TRUE(mesh.allocated);
    EXPECT_EQ(0, mesh.vertexCount);
    ASSERT_TRUE(glIsList(mesh.displayList));

    GLfloat feedback[64];
    // The buffer has to be given before feedback mode is entered. Leaving the mode returns the
    // number of values written, so 0 means that neither way of drawing sent anything.
    glFeedbackBuffer(64, GL_3D, feedback);
    glRenderMode(GL_FEEDBACK);
    mesh.drawList();
    mesh.drawImmediate();
    EXPECT_EQ(0, glRenderMode(GL_RENDER));
}

// Each bad file must give one box, one quit request and a mesh with zero counts and no list.
TEST_F(MeshFileTest, BadFilesAreRejectedWithOneBoxAndLeaveTheMeshEmpty)
{
    TROX_REQUIRE_GL(gl);
    // Consistent as it stands, with two vertices and only indices 0 and 1, so removing its last
    // byte is the single fault in the case that uses it.
    std::vector<uint8_t> good = ob3Bytes({{0, 0, 0}, {1, 0, 0}}, {{{0, 1, 1}, 0, {}}, {{1, 0, 0}, 0, {}}});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // With two vertices, index 2 is the first invalid one. Another case hides the bad index in the
    // last face, so checking only the first face would miss it. The ob3Bytes call with leading
    // numbers announces three vertices and writes none.
    const Case cases[] = {
        {"empty file", {}},
        {"half a header", {2, 0, 1}},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"vertices announced but absent", ob3Bytes(3, 0, {}, {})},
        {"index equal to the vertex count", ob3Bytes({{0, 0, 0}, {1, 0, 0}}, {{{0, 1, 2}, 0, {}}})},
        {"index past the end in the last face",
         ob3Bytes({{0, 0, 0}, {1, 0, 0}}, {{{0, 1, 1}, 0, {}}, {{1, 0, 65535}, 0, {}}})},
        {"faces but no vertices", ob3Bytes({}, {{{0, 0, 0}, 0, {}}})},
    };
    int expectedBoxes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFileBytes(dir.path / "data" / "bad.ob3", c.bytes));
        Mesh mesh;
        mesh.load("data\\bad.ob3");
        ++expectedBoxes;
        ASSERT_EQ(size_t(expectedBoxes), reports.boxes.size());
        EXPECT_EQ("data\\bad.ob3 cannot load 3dobject", reports.boxes.back().text);
        EXPECT_EQ("Error", reports.boxes.back().title);
        EXPECT_FALSE(mesh.allocated);
        EXPECT_EQ(0, mesh.vertexCount);
        EXPECT_EQ(0, mesh.faceCount);
        EXPECT_EQ(0u, mesh.displayList);
    }
    // The reports are not cleared between cases, so the totals equal the number of files.
    EXPECT_EQ(expectedBoxes, int(reports.quitPosts.size()));
    EXPECT_EQ(expectedBoxes, reports.cursorCounter);
}

// No data folder was written here, so the path leads nowhere. The log also fixes the order of
// cursor, box and quit.
TEST_F(MeshFileTest, MissingEverywhereIsReportedWithThePath)
{
    TROX_REQUIRE_GL(gl);
    Mesh mesh;
    mesh.load("data\\peto.ob3");
    ASSERT_EQ(1u, reports.boxes.size());
    EXPECT_EQ("data\\peto.ob3 cannot load 3dobject", reports.boxes[0].text);
    EXPECT_EQ((std::vector<std::string>{"cursor 1", "box Error: data\\peto.ob3 cannot load 3dobject", "quit 0"}), reports.log);
    EXPECT_EQ(1, int(reports.quitPosts.size()));
    EXPECT_EQ(0u, mesh.displayList);
    GLfloat feedback[16];
    glFeedbackBuffer(16, GL_3D, feedback);
    glRenderMode(GL_FEEDBACK);
    mesh.drawList();
    EXPECT_EQ(0, glRenderMode(GL_RENDER)) << "list 0 draws nothing";
}

// A vertex normal is the sum of the normals of the faces that use the vertex, scaled to length 1.
// These cases need neither a file nor OpenGL.
TEST(MeshNormals, VertexNormalsSumTheirFacesOnceEach)
{
    const float r = 1.0f / std::sqrt(2.0f);
    struct Case {
        const char* name;
        std::vector<std::vector<float>> positions;
        std::vector<std::vector<int>> faces;
        int vertex;
        std::vector<float> normal;
    };
    // Two faces at right angles give (0,0,1) + (1,0,0), scaled to (r, 0, r). A sum of zero, from
    // opposite faces or an unused vertex, becomes +z. In the extreme case the edges are 65535 long
    // and their product, 4294836225, is beyond a signed 32-bit integer.
    const Case cases[] = {
        {"counter-clockwise in the xy plane faces +z", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 0, {0, 0, 1}},
        {"clockwise faces -z", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 2, 1}}, 1, {0, 0, -1}},
        {"in the yz plane faces +x", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}}, 2, {1, 0, 0}},
        {"two faces at right angles average",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {{0, 1, 2}, {0, 2, 3}},
         0,
         {r, 0, r}},
        {"unused vertex", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}}, 3, {0, 0, 1}},
        {"collinear face counts as +z", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 3, 1}}, 0,
         {0, r, r}},
        {"opposite faces sharing one vertex cancel",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
         {{0, 4, 3}, {0, 1, 2}},
         0,
         {0, 0, 1}},
        // A face naming the vertex twice is degenerate (+z) and counts once: (1,0,1)/sqrt2,
        // where counting it twice would give (1,0,2)/sqrt5.
        {"a vertex at two corners takes the face once",
         {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {9, 9, 9}},
         {{0, 0, 3}, {0, 1, 2}},
         0,
         {r, 0, r}},
        {"extreme coordinates do not overflow",
         {{-32768, -32768, 0}, {32767, -32768, 0}, {-32768, 32767, 1}},
         {{0, 1, 2}},
         0,
         {0, float(-1.0 / std::sqrt(1.0 + 65535.0 * 65535.0)), float(65535.0 / std::sqrt(1.0 + 65535.0 * 65535.0))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        fill(mesh, c.positions, c.faces);
        // Needs the positions and faces that fill has put in place.
        mesh.computeNormals();
        std::vector<float> n = normalOf(mesh, c.vertex);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.normal[size_t(i)], n[size_t(i)], 1e-6) << "component " << i;
    }
}

// One face has two corners at the same position and the other names one vertex three times.
// Neither has a direction, and both must give exactly (0, 0, 1).
TEST(MeshNormals, DegenerateFaceNormalIsPlusZ)
{
    Mesh mesh;
    fill(mesh, {{1, 1, 1}, {1, 1, 1}, {3, 3, 3}}, {{0, 1, 2}, {2, 2, 2}});
    mesh.computeNormals();
    EXPECT_EQ((std::vector<float>{0, 0, 1, 0, 0, 1}), mesh.faceNormals);
}

// Captures what OpenGL receives from both ways of drawing and demands identical values, then
// checks the corners against the mesh.
TEST(MeshDrawing, ListAndImmediateSendTheSameCornersInFaceOrder)
{
    HeadlessGl& gl = sharedGl();
    TROX_REQUIRE_GL(gl);
    Mesh mesh;
    fill(mesh, {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}}, {{0, 1, 2}, {0, 2, 3}});
    mesh.computeNormals();
    // Must follow computeNormals, because a display list keeps the values it was compiled with.
    mesh.buildDisplayList();
    // With both matrices at identity, a coordinate c lands on pixel 32 + 32 * c, so 0.5 becomes
    // 48.
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Runs a drawing call in feedback mode and returns just the values OpenGL wrote. The 256
    // places are ample for the 70 that two triangles produce.
    auto capture = [](auto draw) {
        std::vector<GLfloat> buffer(256);
        glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        buffer.resize(size_t(glRenderMode(GL_RENDER)));
        return buffer;
    };
    std::vector<GLfloat> immediate = capture([&] { mesh.drawImmediate(); });
    std::vector<GLfloat> listed = capture([&] { mesh.drawList(); });
    EXPECT_EQ(immediate, listed);
    // Each polygon token, its vertex count, then x y z, r g b a, s t r q per corner.
    ASSERT_EQ(2u * (2 + 3 * 11), immediate.size());
    // Each row is a corner's x and y, then its two texture coordinates as fill set them: 0.1 per
    // corner, and 0.5 or 0.6 for the face.
    const float expected[6][4] = {{0, 0, 0, 0.5f}, {0.5f, 0, 0.1f, 0.5f}, {0, 0.5f, 0.2f, 0.5f},
                                  {0, 0, 0, 0.6f}, {0, 0.5f, 0.1f, 0.6f}, {0.5f, 0.5f, 0.2f, 0.6f}};
    for (int corner = 0; corner < 6; ++corner) {
        // A triangle takes 35 values: a token, a count and three corners of 11. Corner 4 is the
        // second corner of the second triangle, so it starts at 35 + 2 + 11 = 48, with its texture
        // coordinates 7 places on.
        const GLfloat* v = &immediate[size_t(corner / 3) * 35 + 2 + size_t(corner % 3) * 11];
        EXPECT_NEAR(32.0f + 32.0f * expected[corner][0], v[0], 1e-3) << "corner " << corner;
        EXPECT_NEAR(32.0f + 32.0f * expected[corner][1], v[1], 1e-3) << "corner " << corner;
        EXPECT_NEAR(expected[corner][2], v[7], 1e-6) << "corner " << corner;
        EXPECT_NEAR(expected[corner][3], v[8], 1e-6) << "corner " << corner;
    }
    GLfloat normal[3];
    // Feedback does not include normals, so the list is drawn again and the normal it leaves
    // current is read. The last corner is vertex 3, used only by the second face, whose normal is
    // (r, 0, -r).
    mesh.drawList();
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    const float r = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(r, normal[0], 1e-6) << "the last corner's vertex normal";
    EXPECT_NEAR(-r, normal[2], 1e-6) << "the last corner's vertex normal";
}
