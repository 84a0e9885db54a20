// The scene built from the generated default data set: pictures as plain files,
// meshes only inside the archive.
#include "assets/DemoScene.h"
#include "platform/GlWindow.h"
#include "tests/assets/ReportLog.h"
#include "tests/assets/TestAssets.h"
#include "tests/support/HeadlessGl.h"
#include "tools/assets/DataSet.h"

#include <gtest/gtest.h>

namespace {

// Generates the default pictures and meshes into a temporary directory and builds a DemoScene from
// them. SetUp writes the pictures as files but keeps the meshes in memory, so each test chooses
// the archive's contents through writeArchive before it constructs the scene. Errors the scene
// reports are collected in reports.
class DefaultDataSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        std::filesystem::path data = dir.path / "data";
        std::filesystem::create_directories(data);
        ASSERT_TRUE(writePictures(data.string(), &error)) << error;
        ASSERT_TRUE(buildShowMeshes(&meshes, &error)) << error;
        // These meshes are globals that outlive a test; emptied here, they can only be filled by
        // this test's scene.
        for (Mesh* mesh : {&nokatMesh, &petoMesh, &gridMesh})
            *mesh = Mesh();
    }

    void writeArchive(const std::vector<MeshEntry>& entries)
    {
        std::string error;
        ASSERT_TRUE(writeMeshArchive((dir.path / "blow.job").string(), entries, &error)) << error;
    }

    HeadlessGl& gl = sharedGl();
    WorkingDir dir{"trox-assets"};
    ReportLog reports;
    GlWindow window;
    std::vector<MeshEntry> meshes;
};

} // namespace

TEST_F(DefaultDataSetTest, EverySlotAndEveryMeshIsFilled)
{
    TROX_REQUIRE_GL(gl);
    writeArchive(meshes);
    // With no mesh file on disk, a filled mesh must have come from the archive.
    ASSERT_FALSE(std::filesystem::exists(dir.path / "data" / "nokat.ob3"));

    DemoScene scene(&window);

    for (const auto& box : reports.boxes)
        ADD_FAILURE() << box.text;
    for (int slot = 0; slot <= 24; ++slot) {
        ASSERT_NE(nullptr, scene.textures[slot]) << "slot " << slot;
        EXPECT_TRUE(scene.textures[slot]->uploaded) << "slot " << slot;
    }
    for (Mesh* mesh : {&nokatMesh, &petoMesh, &gridMesh}) {
        EXPECT_TRUE(mesh->allocated);
        EXPECT_GT(mesh->faceCount, 0);
        EXPECT_TRUE(glIsList(mesh->displayList));
    }
}

TEST_F(DefaultDataSetTest, PictureOnlyInTheArchiveIsNotFound)
{
    TROX_REQUIRE_GL(gl);
    std::filesystem::path aula = dir.path / "data" / "aula2.jpg";
    std::vector<uint8_t> picture = readFileBytes(aula);
    std::filesystem::remove(aula);
    std::vector<MeshEntry> entries = meshes;
    // The picture's intact bytes go into the archive, so the error below shows that pictures are
    // not looked up there.
    entries.push_back({"aula2.jpg", picture});
    writeArchive(entries);

    DemoScene scene(&window);

    ASSERT_EQ(1u, reports.boxes.size());
    EXPECT_EQ("data\\aula2.jpg error loading jpeg.", reports.boxes[0].text);
    EXPECT_EQ(nullptr, scene.textures[int(TextureSlot::hallPicture)]);
    // One missing picture stops neither the later slots nor the meshes.
    EXPECT_NE(nullptr, scene.textures[int(TextureSlot::hallPicture2)]);
    EXPECT_TRUE(petoMesh.allocated);
}
