// Renders the 3D pass of chosen beats to PNG files, for looking at the scenes:
//   scene-frames OUTPUT_DIR [--data DIR] BEAT...
// Without --data the small generated pictures and meshes are used.
#include "tests/scenes/SceneWorld.h"

#include "timeline/Schedule.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <png.h>
#include <string>

namespace {

// Expects width * height * 4 bytes. Returns false if the file cannot be opened, libpng reports an
// error or the final close fails.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng jumps back here on an error, and this branch frees its
    // structures and closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL hands back the bottom row first and PNG stores the top row first, so the rows are written
    // in reverse.
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(rgba.begin() + size_t(y) * width * 4, rgba.begin() + size_t(y + 1) * width * 4);
        // Blending leaves arbitrary alpha in the pass. Forcing it to 255 keeps the picture opaque
        // in a viewer.
        for (size_t i = 3; i < row.size(); i += 4)
            row[i] = 255;
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered data may not reach the disk until the close, so its result counts as part of the
    // write.
    return std::fclose(out) == 0;
}

// Hands each operation the arguments its scene takes: the tile rings get two values and no time,
// the fog tunnel just the time.
void runCall(DemoScene& scene, const ScheduledCall& call)
{
    switch (call.op) {
    case CallOp::fogTunnel:
        scene.renderFogTunnel(call.time);
        break;
    case CallOp::spinningMesh:
        scene.renderSpinningMesh(call.time);
        break;
    case CallOp::ringTunnel:
        scene.renderRingTunnel(call.time);
        break;
    case CallOp::pulseRings:
        scene.renderPulseRings(call.time, call.value[0]);
        break;
    case CallOp::tileRings:
        scene.renderTileRings(call.value[0], call.value[1]);
        break;
    case CallOp::zoomSwarm:
        scene.renderZoomSwarm(call.time, call.value[0]);
        break;
    default:
        break; // overlays and flashes are not part of the scenes' pass
    }
}

// The 3D layers of the frame's plan, each inside its own matrix push and pop.
void renderScenePass(SceneWorld& world, double beat)
{
    world.beginPass(0, 0, 0);
    const FramePlan plan = planFrame(msOfBeat(beat));
    // Plan order matters, as layers draw with the projection and fog that earlier ones leave. The
    // push and pop isolate the matrix alone.
    for (const ScheduledCall& call : plan) {
        glPushMatrix();
        runCall(*world.scene, call);
        glPopMatrix();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: scene-frames OUTPUT_DIR [--data DIR] BEAT...\n");
        return 2;
    }
    const std::string output = argv[1];
    int first = 2;
    // The option needs a folder and at least one beat after it, hence more than four arguments.
    if (std::string(argv[2]) == "--data" && argc > 4) {
        // Set before SceneWorld::get so that it is already in place when the world is created.
        setenv("TROX_SCENE_DATA", argv[3], 1);
        first = 4;
    }
    SceneWorld* world = SceneWorld::get();
    if (!world) {
        std::fprintf(stderr, "scene-frames: no GL context: %s\n", SceneWorld::failure());
        return 1;
    }
    std::filesystem::create_directories(output);
    for (int i = first; i < argc; ++i) {
        // Text that is not a number becomes beat 0. The file is named after the argument as typed,
        // so 100.5 gives beat-100.5.png.
        const double beat = std::atof(argv[i]);
        renderScenePass(*world, beat);
        const std::string path = output + "/beat-" + argv[i] + ".png";
        if (!writePng(path, world->readPass(), 512, 256)) {
            std::fprintf(stderr, "scene-frames: cannot write %s\n", path.c_str());
            return 1;
        }
        std::fprintf(stderr, "wrote %s\n", path.c_str());
    }
    return 0;
}
