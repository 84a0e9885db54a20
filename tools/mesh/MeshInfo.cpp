// Summary lines for trox-tool mesh info.
#include "tools/mesh/MeshInfo.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <strings.h>

namespace {

// Software GL draws about 144,000 display-list triangles in 33 ms, so a 60 Hz frame
// holds about 72,000.
constexpr size_t smoothTrianglesPerFrame = 72000;

// Ties a file name of the show to how often its mesh is drawn. drawsPerFrame is a divisor in
// drawingCostNote, so it must not be 0.
struct MeshSlot {
    const char* file;
    const char* role;
    size_t drawsPerFrame; // at the busiest moment of the show
};

// Named on its own because drawingCostNote also falls back to it for file names not in the table.
constexpr MeshSlot barSlot{"nokat.ob3", "the bar mesh", 240};
constexpr MeshSlot slots[] = {barSlot, {"peto.ob3", "the centrepiece", 1}};

// Passes six doubles, so the format needs six floating-point conversions; integer bounds are
// converted by the call. Text beyond 159 characters is cut.
std::string line(const char* format, double a, double b, double c, double d, double e, double f)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c, d, e, f);
    return text;
}

} // namespace

std::string describeMesh(const Ob3Mesh& mesh)
{
    // The size is worked out from the counts, not taken from the file: 8 vertices and 12 faces
    // give 4 + 48 + 240 = 292 bytes.
    std::string out = "vertices " + std::to_string(mesh.vertices.size()) + "\nfaces " +
                      std::to_string(mesh.faces.size()) + "\nbytes " +
                      std::to_string(ob3HeaderBytes + ob3VertexBytes * mesh.vertices.size() +
                                     ob3FaceBytes * mesh.faces.size()) +
                      "\n";
    if (!mesh.vertices.empty()) {
        // Each bound starts at the opposite end of the 16-bit range, so the first vertex sets
        // both. With no vertices these start values would be printed as bounds, hence the check
        // above.
        int lo[3] = {32767, 32767, 32767}, hi[3] = {-32768, -32768, -32768};
        for (const Ob3Vertex& v : mesh.vertices) {
            const int p[3] = {v.x, v.y, v.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        out += line("bounds x %g..%g y %g..%g z %g..%g\n", lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
    }
    if (!mesh.faces.empty()) {
        double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
        for (const Ob3Face& f : mesh.faces)
            for (int c = 0; c < 3; ++c) {
                // Undoes the scaling and the flip made by quantise: a stored 192 in the second
                // value gives 1 - 0.75 = 0.25.
                const double st[2] = {f.texCoords[2 * c] / 256.0, 1 - f.texCoords[2 * c + 1] / 256.0};
                for (int k = 0; k < 2; ++k) {
                    lo[k] = std::min(lo[k], st[k]);
                    hi[k] = std::max(hi[k], st[k]);
                }
            }
        char text[120];
        std::snprintf(text, sizeof text, "texture s %g..%g t %g..%g\n", lo[0], hi[0], lo[1], hi[1]);
        out += text;
    }
    return out;
}

std::string drawingCostNote(size_t triangles, const std::string& target)
{
    // Only the last part of the path counts, compared without regard to case, so "out/PETO.OB3" is
    // judged as the centrepiece.
    const std::string name = std::filesystem::path(target).filename().string();
    const MeshSlot* slot = &barSlot;
    for (const MeshSlot& s : slots)
        if (!strcasecmp(name.c_str(), s.file))
            slot = &s;
    // The frame's budget is shared among the draws: 72000 / 240 = 300 triangles for the bar mesh,
    // the full 72000 for the centrepiece. A mesh exactly at the limit gets no note.
    const size_t limit = smoothTrianglesPerFrame / slot->drawsPerFrame;
    if (triangles <= limit)
        return {};
    return "note: as " + std::string(slot->role) + " (" + slot->file + ", drawn about " +
           std::to_string(slot->drawsPerFrame) + " times a frame) " + std::to_string(triangles) +
           " triangles are more than software GL draws smoothly; about " + std::to_string(limit) + " at most there";
}
