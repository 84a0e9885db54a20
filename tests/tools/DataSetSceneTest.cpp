// The default data set loads completely into the show's scene resources, its
// meshes coming from the archive alone.
#include "tools/assets/DataSet.h"
#include "tools/assets/Pictures.h"
#include "tools/mesh/Ob3.h"

#include "assets/DemoScene.h"
#include "platform/GlWindow.h"
#include "tests/assets/ReportLog.h"
#include "tests/support/HeadlessGl.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Generates pictures and a mesh archive in a scratch folder, loads a DemoScene from there and
// compares its textures and the global meshes with the data they were made from. The meshes
// outlive any one scene, so they are emptied first; otherwise contents from an earlier load could
// pass for a fresh one.
void empty(Mesh& mesh)
{
    mesh.allocated = false;
    // Zero is never a valid list name, so the glIsList check at the end needs a list made by this
    // load.
    mesh.displayList = 0;
    mesh.vertexCount = mesh.faceCount = 0;
    mesh.positions.clear();
    mesh.faces.clear();
    mesh.vertexNormals.clear();
    mesh.faceNormals.clear();
}

TEST(DataSetScene, EverySlotAndEveryMeshLoadsFromTheGeneratedSet)
{
    // Kept for the whole program: the GL driver's own leaks are only recognised
    // (and suppressed) while it stays loaded.
    static HeadlessGl* context = new HeadlessGl(640, 480);
    HeadlessGl& gl = *context;
    TROX_REQUIRE_GL(gl);
    const TempDir scratch("trox-scene");
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path dir = scratch.path;
    std::filesystem::create_directories(dir / "data");
    std::string error;
    std::vector<MeshEntry> meshes;
    ASSERT_TRUE(writePictures((dir / "data").string(), &error)) << error;
    ASSERT_TRUE(buildShowMeshes(&meshes, &error)) << error;
    ASSERT_TRUE(writeMeshArchive((dir / "blow.job").string(), meshes, &error)) << error;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "data"))
        ASSERT_NE(".ob3", entry.path().extension()) << "meshes must come from the archive only";

    for (Mesh* mesh : {&nokatMesh, &petoMesh, &gridMesh})
        empty(*mesh);
    // The scene is given no path and finds its files through the working directory, so this must
    // come before it is constructed.
    std::filesystem::current_path(dir);
    ReportLog reports;
    GlWindow window;
    {
        // The inner block ends the scene while the window it points to still exists and before the
        // working directory changes back.
        DemoScene scene(&window);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(reports.boxes.empty()) << reports.boxes.front().text;
        for (const ShowPicture& p : showPictures()) {
            SCOPED_TRACE(p.fileName);
            ASSERT_NE(nullptr, scene.textures[p.slot]);
            EXPECT_EQ(p.width, scene.textures[p.slot]->width);
            EXPECT_EQ(p.height, scene.textures[p.slot]->height);
        }
        // Must keep the order in which buildShowMeshes fills the list, because index i pairs each
        // global with its source bytes.
        Mesh* loaded[] = {&nokatMesh, &petoMesh, &gridMesh};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(meshes[i].name);
            Ob3Mesh expected;
            ASSERT_TRUE(decodeOb3(meshes[i].bytes.data(), meshes[i].bytes.size(), &expected, &error));
            EXPECT_EQ(int(expected.vertices.size()), loaded[i]->vertexCount);
            EXPECT_EQ(int(expected.faces.size()), loaded[i]->faceCount);
            EXPECT_TRUE(glIsList(loaded[i]->displayList));
        }
    }
    std::filesystem::current_path(previous);
}

} // namespace
