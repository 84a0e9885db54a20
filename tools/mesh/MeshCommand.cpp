// trox-tool mesh: import a Wavefront OBJ into the show's mesh format; describe one.
#include "tools/Commands.h"
#include "tools/cli/ArgParser.h"
#include "tools/cli/Failure.h"
#include "tools/mesh/MeshInfo.h"
#include "tools/mesh/ObjImport.h"

#include "output/StagedOutput.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using cli::UsageError;

// Imports a Wavefront OBJ into an .ob3 file or prints a summary of one. The entry point hands the
// option table and a body to cli::runCommand, and the body picks the job by operand 0. An import
// goes from text to a FloatMesh, to a rounded Ob3Mesh, to bytes, to a staged file, and a step that
// fails ends it with one line and status 1. Mistakes on the command line are thrown as UsageError
// instead, which runCommand turns into exit 2.
const cli::CommandSpec spec{
    "trox-tool mesh",
    {"import [--scale FACTOR | --fit SIZE] [-y] FILE.obj OUT.ob3", "info FILE.ob3"},
    "import  reads positions, texture coordinates and polygons (cut into triangles)\n"
    "        and writes the 16-bit mesh format, 65535 vertices and triangles at most.\n"
    "        By default the mesh is scaled so its largest coordinate becomes 32767.\n"
    "        The show draws meshes at their own size: the default bar mesh\n"
    "        (nokat.ob3) reaches about 34 units from the origin, so --fit 34 suits\n"
    "        a replacement; the centrepiece (peto.ob3) spans about 40 units around\n"
    "        (22, -27, 0), the point its scene turns it about.\n"
    "info    prints the counts, the bounds and the texture range of a mesh file.\n",
    {
        {"fit", 0, "SIZE", "(import) scale so the largest coordinate becomes SIZE"},
        {"scale", 0, "FACTOR", "(import) multiply every coordinate by FACTOR, fit nothing"},
        {"force", 'y', nullptr, "(import) overwrite OUT.ob3 if it exists"},
    },
    ""};

constexpr const char* command = "trox-tool mesh";

int importMesh(const cli::ParsedLine& line)
{
    line.refuseTogether({"scale", "fit"});
    const std::string& obj = line.operand(1, "FILE.obj");
    const std::string& target = line.operand(2, "OUT.ob3");
    line.noOperandsAfter(3);
    // Fitting is the default, to the 32767 that fitSize starts with; only --scale turns it off.
    QuantiseOptions options;
    options.fit = true;
    // The range includes both its ends, so the tiny lower bound is what keeps 0 out.
    if (const cli::Given* g = line.last("fit"))
        options.fitSize = cli::decimalValue(*g, 1e-9, 32767, "a size above 0, at most 32767");
    if (const cli::Given* g = line.last("scale")) {
        options.fit = false;
        options.scale = cli::decimalValue(*g, 1e-300, 1e300, "a factor above 0");
    }
    // mayWrite has printed its own line by now, so only the status is left to return.
    if (!cli::mayWrite(command, target, line.has("force"), "-y"))
        return 1;
    std::string error;
    // Staged before the input is read, so a place that cannot be written fails first;
    // a mesh there stays whole until the new one is.
    output::StagedFile staged;
    if (!staged.open(target, line.has("force") ? output::Existing::replace : output::Existing::keep, &error))
        return cli::fail(command, error);
    FloatMesh mesh;
    Ob3Mesh out;
    std::vector<uint8_t> bytes;
    // The chain stops at the first step that fails, so error holds that step's line and commit
    // runs only after every byte was written.
    if (!readObjFile(obj, &mesh, &error) || !quantise(mesh, options, &out, &error) ||
        !encodeOb3(out, &bytes, &error) || !staged.write(bytes.data(), bytes.size(), &error) ||
        !staged.commit(&error))
        return cli::fail(command, error);
    std::fprintf(stderr, "wrote %s: %zu vertices, %zu triangles\n", target.c_str(), out.vertices.size(), out.faces.size());
    // The note is advice: the file is already committed and the status stays 0.
    if (std::string note = drawingCostNote(out.faces.size(), target); !note.empty())
        std::fprintf(stderr, "%s: %s\n", command, note.c_str());
    return 0;
}

int infoMesh(const cli::ParsedLine& line)
{
    // Both jobs share one option table, so the parser lets import's options through for info as
    // well; they are refused here.
    for (const char* importOnly : {"fit", "scale", "force"})
        if (line.has(importOnly))
            throw UsageError(std::string("--") + importOnly + " is only for import");
    const std::string& file = line.operand(1, "FILE.ob3");
    line.noOperandsAfter(2);
    Ob3Mesh mesh;
    std::string error;
    if (!readOb3File(file, &mesh, &error))
        return cli::fail(command, error);
    std::fputs(describeMesh(mesh).c_str(), stdout);
    return 0;
}

int mesh(const cli::ParsedLine& line)
{
    // The job counts as an operand: files start at operand 1, and the limits of 3 for import and 2
    // for info include it.
    const std::string& job = line.operand(0, "the job: import or info");
    if (job == "import")
        return importMesh(line);
    if (job == "info")
        return infoMesh(line);
    throw UsageError("unknown job '" + job + "': import or info");
}

} // namespace

int meshCommand(int argc, char** argv)
{
    return cli::runCommand(spec, mesh, argc, argv);
}
