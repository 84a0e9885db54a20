// trox-tool mesh: import a Wavefront OBJ into the show's mesh format; describe one.
#include "tools/Commands.h"
#include "tools/mesh/MeshInfo.h"
#include "tools/mesh/ObjImport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char usageText[] =
    "usage: trox-tool mesh import [--scale FACTOR | --fit SIZE] FILE.obj OUT.ob3\n"
    "       trox-tool mesh info FILE.ob3\n"
    "\n"
    "import  reads positions, texture coordinates and polygons (cut into triangles)\n"
    "        and writes the 16-bit mesh format. By default the mesh is scaled so its\n"
    "        largest coordinate becomes 32767; --fit SIZE makes it SIZE instead, and\n"
    "        --scale FACTOR multiplies every coordinate by FACTOR and fits nothing.\n"
    "        The show draws meshes at their own size: the default bar mesh\n"
    "        (nokat.ob3) reaches about 34 units from the origin, so --fit 34 suits\n"
    "        a replacement; the centrepiece (peto.ob3) spans about 40 units around\n"
    "        (22, -27, 0), the point its scene turns it about.\n"
    "info    prints the counts, the bounds and the texture range of a mesh file.\n";

int fail(const std::string& message)
{
    std::fprintf(stderr, "trox-tool mesh: %s\n", message.c_str());
    return 1;
}

bool parseNumber(const char* text, double* out)
{
    char* end = nullptr;
    *out = std::strtod(text, &end);
    return *text && *end == '\0' && *out > 0;
}

int importCommand(int argc, char** argv)
{
    QuantiseOptions options;
    options.fit = true;
    int i = 0;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        double value;
        if (!parseNumber(argv[i + 1], &value))
            return fail(std::string("'") + argv[i + 1] + "' is not a positive number");
        if (!std::strcmp(argv[i], "--scale")) {
            options.fit = false;
            options.scale = value;
        } else if (!std::strcmp(argv[i], "--fit")) {
            options.fit = true;
            options.fitSize = value;
        } else {
            return fail(std::string("unknown option '") + argv[i] + "'");
        }
    }
    if (argc - i != 2) {
        std::fputs(usageText, stderr);
        return 2;
    }
    std::string error;
    FloatMesh mesh;
    Ob3Mesh out;
    std::vector<uint8_t> bytes;
    if (!readObjFile(argv[i], &mesh, &error) || !quantise(mesh, options, &out, &error) ||
        !encodeOb3(out, &bytes, &error) || !writeFile(argv[i + 1], bytes, &error))
        return fail(error);
    std::fprintf(stderr, "wrote %s: %zu vertices, %zu triangles\n", argv[i + 1], out.vertices.size(), out.faces.size());
    return 0;
}

int infoCommand(int argc, char** argv)
{
    if (argc != 1) {
        std::fputs(usageText, stderr);
        return 2;
    }
    Ob3Mesh mesh;
    std::string error;
    if (!readOb3File(argv[0], &mesh, &error))
        return fail(error);
    std::fputs(describeMesh(mesh).c_str(), stdout);
    return 0;
}

} // namespace

int meshCommand(int argc, char** argv)
{
    if (argc >= 1 && (!std::strcmp(argv[0], "--help") || !std::strcmp(argv[0], "-h"))) {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (argc >= 1 && !std::strcmp(argv[0], "import"))
        return importCommand(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "info"))
        return infoCommand(argc - 1, argv + 1);
    std::fputs(usageText, stderr);
    return 2;
}
